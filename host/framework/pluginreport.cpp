/*
 * Joins the plug-in load errors into one text and delivers it once, as a warning box in an
 * interactive run or on stderr otherwise; an empty list produces no output at all.
 */
#include "velliqor/pluginreport.h"

#include <cstdio>

#include "velliqor/hosttext.h"
#include "velliqor/messagebox.h"

void reportPluginErrors(const QStringList& errors, QWidget* parent, bool interactive) {
  if (errors.isEmpty()) return;
  const QString text = velliqor::hostText(QStringLiteral("These plug-ins could not be loaded:")) + "\n\n" + errors.join('\n');
  if (interactive) {
    CActionUtilities::messageBox(CActionUtilities::MessageBoxWarning, parent, QStringLiteral("Dravelin Software"), text,
                                 QMessageBox::Ok, QMessageBox::Ok);
    return;
  }
  std::fprintf(stderr, "%s\n", qPrintable(text));
  std::fflush(stderr);
}
