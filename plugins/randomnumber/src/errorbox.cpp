/*
 * Blocks the caller until the box is closed; given NoButton, Qt supplies an OK button itself.
 */
#include "errorbox.h"

#include <QMessageBox>

void showErrorBox(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::NoButton, nullptr,
                  Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  box.exec();
}
