#include "side_by_side.h"

#include <algorithm>
#include <thread>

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

namespace {
std::exception_ptr failureOf(const std::function<void(size_t)>& job, size_t index) {
  try {
    job(index);
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}
}  // namespace

void SideBySide::run(size_t count, const std::function<void(size_t)>& job) {
  if (count == 0) return;
  Batch batch{&job, count - 1, nullptr};
  if (threads_.empty()) {
    for (size_t i = 0; i < count; ++i) job(i);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      for (size_t i = 1; i < count; ++i) tasks_.push_back({&batch, i});
    } catch (...) {  // no task may be left pointing at the batch
      tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [&](const Task& task) { return task.batch == &batch; }), tasks_.end());
      throw;
    }
  }
  if (count > 2) {
    tasksWaiting_.notify_all();
  } else if (count == 2) {
    tasksWaiting_.notify_one();
  }
  // The batch lives on this stack: whatever job(0) does, the others must end before it goes.
  const std::exception_ptr own = failureOf(job, 0);
  std::unique_lock<std::mutex> lock(mutex_);
  // Then the caller takes on the jobs of its batch that no thread has taken yet.
  for (;;) {
    const auto waiting = std::find_if(tasks_.begin(), tasks_.end(), [&](const Task& task) { return task.batch == &batch; });
    if (waiting == tasks_.end()) break;
    const size_t index = waiting->index;
    tasks_.erase(waiting);
    lock.unlock();
    const std::exception_ptr failure = failureOf(job, index);
    lock.lock();
    if (failure && !batch.failure) batch.failure = failure;
    --batch.unfinished;
  }
  batchEnded_.wait(lock, [&] { return batch.unfinished == 0; });
  if (own) std::rethrow_exception(own);
  if (batch.failure) std::rethrow_exception(batch.failure);
}

void SideBySide::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    tasksWaiting_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping, and nothing left to do
    const Task task = tasks_.front();
    tasks_.pop_front();
    lock.unlock();
    const std::exception_ptr failure = failureOf(*task.batch->job, task.index);
    lock.lock();
    if (failure && !task.batch->failure) task.batch->failure = failure;
    if (--task.batch->unfinished == 0) batchEnded_.notify_all();
  }
}

SideBySide& sharedWorkers() {
  // The caller takes a job of each batch itself.
  static SideBySide workers(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4) - 1);
  return workers;
}

}  // namespace ink
