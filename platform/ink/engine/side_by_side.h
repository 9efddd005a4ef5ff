#pragma once
// A few threads, started once, that run the jobs of a batch side by side with the caller.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ink {

class SideBySide {
 public:
  explicit SideBySide(size_t threads);
  ~SideBySide();
  SideBySide(const SideBySide&) = delete;
  SideBySide& operator=(const SideBySide&) = delete;

  // Runs job(0) .. job(count - 1), job(0) and those that no thread has taken by then on the calling
  // thread, and returns when all have ended.
  // Several threads may run batches at once. A job that throws ends only itself: once every job has
  // ended, the first exception caught is thrown again here, on the caller's thread.
  void run(size_t count, const std::function<void(size_t)>& job);

 private:
  struct Batch {
    const std::function<void(size_t)>* job;
    size_t unfinished;
    std::exception_ptr failure;  // the first job's that threw
  };
  struct Task {
    Batch* batch;
    size_t index;
  };

  void serve();
  void finish(Batch& batch, std::exception_ptr failure);

  std::mutex mutex_;
  std::condition_variable tasksWaiting_;
  std::condition_variable batchEnded_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Threads for a few cores that the whole engine shares, started at first use.
SideBySide& sharedWorkers();

}  // namespace ink
