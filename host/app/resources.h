#pragma once
#include <QString>

// Writes the host's resource pictures (device strip, context bar, cursors) below folder.
bool writeHostResources(const QString& folder);
