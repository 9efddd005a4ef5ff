#pragma once
// The host's own texts in the user's language. The code writes each text in English; its Japanese
// stands in one table, looked up when the text is shown, so that a switch of the language shows
// every text anew.
#include <QString>

namespace velliqor {

// The host setting "locale" says "ja".
bool japaneseInterface();
// The text as the user reads it: its Japanese in a Japanese interface, else the English itself.
// A text without a Japanese (a product name, a plug-in's own name) stays as it is.
QString hostText(const QString& english);
// Edit's entries for the step that undo or redo would take: a step name from the page's history
// (English, as the commands name themselves), or empty when there is none.
QString undoLabel(const QString& step);
QString redoLabel(const QString& step);

}  // namespace velliqor
