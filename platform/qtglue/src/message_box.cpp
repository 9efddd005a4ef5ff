/*
 * Answers a Win32 message box request with a modal QMessageBox. The type bits choose its buttons
 * and icon, and the button that closes it is translated back to a Win32 ID. The call blocks in a
 * nested event loop until then; on another thread, or without a QApplication, the request goes to
 * the stderr sink.
 */
#include "qtglue/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace qtglue {
namespace {

QMessageBox::StandardButtons buttonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_ABORTRETRYIGNORE: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MB_YESNOCANCEL: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
    case MB_RETRYCANCEL: return QMessageBox::Retry | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

QMessageBox::Icon iconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int answerOf(int button) {
  switch (button) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;
  }
}

// The cast fails for a missing application and for one that is not a QApplication, which cannot
// show widgets. It comes first because the thread comparison dereferences the instance.
bool onGuiThread() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

int QtMessageBoxSink::show(const winsys::MessageBoxRequest& request) {
  if (!onGuiThread()) return winsys::StderrMessageBoxSink().show(request);
  QMessageBox box(iconOf(request.type), QString::fromUtf8(request.caption.c_str()),
                  QString::fromUtf8(request.text.c_str()), buttonsOf(request.type));
  const int button = box.exec();
  return answerOf(button);
}

void installQtMessageBoxSink() {
  // Static because only its address is registered: it must outlive this call. Calling again
  // registers the same object.
  static QtMessageBoxSink sink;
  winsys::setMessageBoxSink(&sink);
}

}  // namespace qtglue
