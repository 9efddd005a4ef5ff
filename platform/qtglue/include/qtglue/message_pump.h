#pragma once
// Serves the calling thread's window-message queue from the thread's Qt event loop: sent messages,
// posted messages and completion callbacks are handled as soon as they arrive, without polling.
// A WM_QUIT ends the thread's event loop with its code (the application's on the main thread).
// Nested event loops (modal dialogs opened by a window procedure) keep serving the queue.
#include <QMetaObject>
#include <memory>

class QSocketNotifier;

namespace qtglue {

class MessagePump {
public:
  // Create on the thread to serve, after its Qt event dispatcher exists (a QCoreApplication on the
  // main thread, or inside QThread::run); destroy it on that thread before the dispatcher goes.
  MessagePump();
  ~MessagePump();
  MessagePump(const MessagePump&) = delete;
  MessagePump& operator=(const MessagePump&) = delete;

  // Handles what waits in the queue now (the notifier calls it).
  void pump();

private:
  std::unique_ptr<QSocketNotifier> notifier_;
  QMetaObject::Connection aboutToBlock_;
};

}  // namespace qtglue
