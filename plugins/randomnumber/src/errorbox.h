#pragma once
// The modal error box of the random-number tool: critical icon, fixed-size dialog, no parent.
#include <QString>

void showErrorBox(const QString& title, const QString& text);
