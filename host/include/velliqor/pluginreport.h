#pragma once
// The plug-ins that could not be loaded or started, reported once when the host starts.
#include <QStringList>

class QWidget;

// Nothing when errors is empty. With a person at the host (interactive), one warning box lists
// every line (each names the library and the loader's reason); without one (script mode) the same
// text goes to standard error.
void reportPluginErrors(const QStringList& errors, QWidget* parent, bool interactive);
