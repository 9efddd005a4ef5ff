// A window of another program for the foreground tests: a Qt window published under a window handle.
// Prints "<window id> <native id>" once the window is on the screen; reads commands from stdin
// ("minimize"); ends when stdin closes. With a seventh argument "watch" it also prints "covered" and
// "uncovered" when other windows come to cover it whole or no longer do; with "keys" it prints
// "key <text>" for every key typed into it.
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <memory>
#include <string>

#include "qtglue/message_pump.h"
#include "qtglue/native_windows.h"
#include "qtglue/window_visibility.h"

namespace {

class Window : public QWidget {
public:
  bool echoKeys = false;

protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (!echoKeys || event->text().isEmpty()) return;
    std::printf("key %s\n", event->text().toUtf8().constData());
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) return 2;
  QApplication application(argc, argv);
  qtglue::MessagePump pump;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "NativeWindowProgram";
  RegisterClassExA(&windowClass);
  HWND window = CreateWindowExA(0, "NativeWindowProgram", argv[1], 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!window) return 1;

  Window widget;
  widget.echoKeys = argc == 7 && std::string(argv[6]) == "keys";
  widget.setWindowTitle(QString::fromUtf8(argv[1]));
  widget.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  widget.show();
  qtglue::publishNativeWindow(window, &widget);
  std::unique_ptr<qtglue::WindowVisibility> visibility;
  if (argc == 7 && std::string(argv[6]) == "watch") {
    visibility = std::make_unique<qtglue::WindowVisibility>(&widget);
    QObject::connect(visibility.get(), &qtglue::WindowVisibility::coveredChanged, [](bool covered) {
      std::printf("%s\n", covered ? "covered" : "uncovered");
      std::fflush(stdout);
    });
  }

  QTimer announce;
  QObject::connect(&announce, &QTimer::timeout, [&] {
    if (!widget.windowHandle() || !widget.windowHandle()->isExposed()) return;
    announce.stop();
    std::printf("%u %llu\n", hwndId(window), static_cast<unsigned long long>(widget.winId()));
    std::fflush(stdout);
  });
  announce.start(10);

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[64];
    const ssize_t length = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (length <= 0) {
      input.setEnabled(false);
      QApplication::quit();
      return;
    }
    if (std::string(buffer, static_cast<std::size_t>(length)).find("minimize") != std::string::npos)
      widget.showMinimized();
  });
  const int code = application.exec();
  DestroyWindow(window);
  return code;
}
