#include "qtglue/message_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include "winsys/window.h"

namespace qtglue {
namespace {

// Bound of one activation, so that a flood of messages cannot starve the Qt events.
constexpr int kMessagesPerActivation = 256;

void quitEventLoop(int code) {
  QThread* thread = QThread::currentThread();
  QCoreApplication* application = QCoreApplication::instance();
  if (application && thread == application->thread())
    QCoreApplication::exit(code);
  else
    thread->exit(code);
}

}  // namespace

MessagePump::MessagePump()
    : notifier_(std::make_unique<QSocketNotifier>(winsys::messageQueueFd(), QSocketNotifier::Read)) {
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { pump(); });
  // A peek with a filter (the wait of a synchronous request) may leave messages behind without
  // keeping the queue readable; before the loop sleeps, make it readable again.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    aboutToBlock_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
      if (winsys::messageQueuePending()) winsys::wakeMessageQueue();
    });
  }
}

MessagePump::~MessagePump() { QObject::disconnect(aboutToBlock_); }

void MessagePump::pump() {
  MSG msg;
  for (int i = 0; i < kMessagesPerActivation; ++i) {
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return;
    if (msg.message == WM_QUIT) {
      quitEventLoop(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  winsys::wakeMessageQueue();  // more is waiting: come back after the Qt events
}

}  // namespace qtglue
