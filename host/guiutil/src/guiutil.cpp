#include "wox/guiutil.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <cstdio>
#include <mutex>

namespace wox {
namespace {
struct State {
  std::mutex lock;
  std::map<unsigned int, std::u16string> strings;
  MessageBoxSink sink;
};
State& state() {
  static State value;
  return value;
}

QString toQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<int>(text.size()));
}

int showWithQt(const QString& text, const QString& caption, int type) {
  if (type < 0) type = MB_OK;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  switch (type & 0xF) {
    case MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MB_YESNOCANCEL: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; break;
    default: break;
  }
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (type & 0xF0) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
  }
  QMessageBox box(icon, caption, text, buttons);
  switch (box.exec()) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;
  }
}
}  // namespace

int messageBox(void* window, const std::u16string& text, const std::u16string& caption, int type) {
  MessageBoxSink sink;
  {
    std::lock_guard<std::mutex> guard(state().lock);
    sink = state().sink;
  }
  if (sink) return sink(window, text, caption, type);
  const bool gui = qobject_cast<QApplication*>(QCoreApplication::instance()) &&
                   QThread::currentThread() == QCoreApplication::instance()->thread();
  if (gui) return showWithQt(toQString(text), toQString(caption), type);
  std::fprintf(stderr, "%s: %s\n", qPrintable(toQString(caption)), qPrintable(toQString(text)));
  return IDOK;
}

int loadString(std::u16string& text, unsigned int id) {
  std::lock_guard<std::mutex> guard(state().lock);
  auto it = state().strings.find(id);
  if (it == state().strings.end()) {
    text.clear();
    return 0;
  }
  text = it->second;
  return static_cast<int>(text.size());
}

void registerStringTable(const std::map<unsigned int, std::u16string>& table) {
  std::lock_guard<std::mutex> guard(state().lock);
  for (const auto& entry : table) state().strings[entry.first] = entry.second;
}

void setMessageBoxSink(MessageBoxSink sink) {
  std::lock_guard<std::mutex> guard(state().lock);
  state().sink = std::move(sink);
}

}  // namespace wox
