/*
 * Shows message boxes, or lets a hook answer in their place. Both CActionUtilities::messageBox and
 * CSimpleMessageBox::exec ask first whether a hook is set; if so, they describe the box in a
 * CMessageBoxRecord and return what the hook returns. Without a hook, a real QMessageBox runs and
 * nothing goes to the journal from here.
 */
#include "velliqor/messagebox.h"

#include <QPushButton>

#include "velliqor/journal.h"

namespace {
CMessageBoxHook::Hook& hook() {
  static CMessageBoxHook::Hook value;
  return value;
}

// A type not listed here gets the warning icon.
QMessageBox::Icon iconOfType(int type) {
  switch (type) {
    case CActionUtilities::MessageBoxInformation: return QMessageBox::Information;
    case CActionUtilities::MessageBoxQuestion: return QMessageBox::Question;
    case CActionUtilities::MessageBoxCritical: return QMessageBox::Critical;
    default: return QMessageBox::Warning;
  }
}
}  // namespace

void CMessageBoxHook::set(Hook value) { hook() = std::move(value); }
void CMessageBoxHook::reset() { hook() = Hook(); }
bool CMessageBoxHook::isSet() { return static_cast<bool>(hook()); }
// Journals the record before the hook runs. With no hook set it still journals and answers 0, the
// value of QMessageBox::NoButton.
int CMessageBoxHook::call(const CMessageBoxRecord& record) {
  CHostJournal::record("messageBox " + record.title + ": " + record.text);
  return hook() ? hook()(record) : 0;
}

int CActionUtilities::messageBox(int type, QWidget* parent, const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
  // Asked before a widget is built, so a hooked call needs no box on screen.
  if (CMessageBoxHook::isSet()) {
    CMessageBoxRecord record{"action", title, text, iconOfType(type), static_cast<int>(buttons), defaultButton, parent};
    return CMessageBoxHook::call(record);
  }
  QMessageBox box(iconOfType(type), title, text, buttons, parent);
  box.setDefaultButton(defaultButton);
  return box.exec();
}

CSimpleMessageBox::CSimpleMessageBox(const QString& title, const QString& text, QMessageBox::Icon icon,
                                     QMessageBox::StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent) {}

CSimpleMessageBox::CSimpleMessageBox(const QString& title, const QString& text, QMessageBox::Icon icon, int button0,
                                     int button1, int button2, QWidget* parent, Qt::WindowFlags flags)
    : QMessageBox(icon, title, text, QMessageBox::NoButton, parent, flags) {
  for (int code : {button0, button1, button2}) {
    // A code may join a standard button with the Default or Escape flag: Ok | Default is 0x500,
    // and masking leaves 0x400, which is Ok. A place left at 0 adds no button.
    const int standard = code & ~(QMessageBox::Default | QMessageBox::Escape);
    if (standard == 0) continue;
    QAbstractButton* button = addButton(static_cast<QMessageBox::StandardButton>(standard));
    if (code & QMessageBox::Default) setDefaultButton(qobject_cast<QPushButton*>(button));
    if (code & QMessageBox::Escape) setEscapeButton(button);
  }
}

int CSimpleMessageBox::exec() {
  if (!CMessageBoxHook::isSet()) return QMessageBox::exec();
  // A box without a default button is recorded with 0 in that field.
  CMessageBoxRecord record{"simple",
                           windowTitle(),
                           text(),
                           icon(),
                           static_cast<int>(standardButtons()),
                           defaultButton() ? static_cast<int>(standardButton(defaultButton())) : 0,
                           parentWidget()};
  return CMessageBoxHook::call(record);
}
