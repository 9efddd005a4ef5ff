#include "side_by_side.h"

namespace ink {

SideBySide::SideBySide(size_t threads) {
  for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
}

SideBySide::~SideBySide() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  tasksWaiting_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void SideBySide::run(size_t count, const std::function<void(size_t)>& job) {
  if (count == 0) return;
  Batch batch{&job, count - 1};
  if (threads_.empty()) {
    for (size_t i = 0; i < count; ++i) job(i);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 1; i < count; ++i) tasks_.push_back({&batch, i});
  }
  if (count > 2) {
    tasksWaiting_.notify_all();
  } else if (count == 2) {
    tasksWaiting_.notify_one();
  }
  job(0);
  std::unique_lock<std::mutex> lock(mutex_);
  batchEnded_.wait(lock, [&] { return batch.unfinished == 0; });
}

void SideBySide::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    tasksWaiting_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping, and nothing left to do
    const Task task = tasks_.front();
    tasks_.pop_front();
    lock.unlock();
    (*task.batch->job)(task.index);
    lock.lock();
    if (--task.batch->unfinished == 0) batchEnded_.notify_all();
  }
}

}  // namespace ink
