#pragma once
// A stand-in for the log receiver program: a receiver "<process>.WoxLibLogReceiver" served on a thread
// of its own, recording every text request and answering the level query with a given text.
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "winsys/window.h"
#include "wox/interproc_listener.h"
#include "wox/interproc_receiver.h"
#include "wox/logger.h"

namespace logtest {

class LogReceiver : private wox::InterProcMsgListener {
public:
  LogReceiver(const std::string& process, const std::string& levelAnswer) : levelAnswer_(levelAnswer) {
    std::promise<bool> started;
    std::future<bool> ready = started.get_future();
    thread_ = std::thread([this, process, &started] {
      threadId_ = GetCurrentThreadId();
      wox::InterProcMsgReceiver receiver(process, wox::kLogReceiverName, true);
      const bool ok = receiver.start(nullptr, nullptr, this);
      started.set_value(ok);
      if (!ok) return;
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    });
    started_ = ready.get();  // also orders the thread's id before every later read
  }
  ~LogReceiver() {
    if (started_) PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  LogReceiver(const LogReceiver&) = delete;
  LogReceiver& operator=(const LogReceiver&) = delete;

  bool started() const { return started_; }
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

private:
  std::string onTextRequest(const std::string& request, unsigned) override {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    return request == "L" ? levelAnswer_ : std::string();
  }

  const std::string levelAnswer_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
  DWORD threadId_ = 0;
  bool started_ = false;
};

}  // namespace logtest
