/*
 * Performs reads, writes and driver requests on a device's message sockets with Windows overlapped
 * semantics. An accepted call becomes an operation: with an empty queue it is tried at once
 * without blocking, and what cannot finish joins a queue that one lazily started worker serves in
 * order. Results travel through the OVERLAPPED structure, whose status word changes from pending
 * to the final error. One mutex guards the queue, the stop and cancel flags and the socket
 * attempts, while the worker polls without it so that other threads can submit, cancel or close.
 */
#include "device_file.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "camdriver/wire.h"
#include "winsys/errors.h"
#include "winsys/sync.h"

namespace camdriver {
namespace {

// Lies outside the range of a DWORD where ULONG_PTR is 64 bits wide, so no final error code can be
// mistaken for it.
constexpr ULONG_PTR kPending = ~ULONG_PTR(0);
constexpr int kHelloTimeoutMs = 5000;

// The acquire load pairs with the release store in complete(): whoever sees a final status also
// sees the byte count written before it.
ULONG_PTR loadStatus(const OVERLAPPED* overlapped) { return __atomic_load_n(&overlapped->Internal, __ATOMIC_ACQUIRE); }

DWORD socketError(int error) {
  switch (error) {
    case EPIPE:
    case ECONNRESET:
    case ENOTCONN:
    case ESHUTDOWN:
      return ERROR_DEVICE_NOT_CONNECTED;
    case EMSGSIZE:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_GEN_FAILURE;
  }
}

DWORD readU32(const unsigned char* p) {
  DWORD value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace

DeviceFile::DeviceFile(UniqueFd endpoint, std::string controlPath, bool isControl, DWORD access, bool overlapped)
    : endpoint_(std::move(endpoint)),
      controlPath_(std::move(controlPath)),
      isControl_(isControl),
      access_(access),
      overlapped_(overlapped),
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

DeviceFile::~DeviceFile() { onClose(); }

UniqueFd DeviceFile::connectEndpoint(const std::string& socketPath, DWORD* error) {
  UniqueFd fd = connectSeqPacket(socketPath, error);
  if (!fd) return fd;
  pollfd p{fd.get(), POLLIN, 0};
  int ready;
  while ((ready = ::poll(&p, 1, kHelloTimeoutMs)) < 0 && errno == EINTR) {
  }
  if (ready <= 0) {
    *error = ERROR_TIMEOUT;
    return UniqueFd();
  }
  // The spare byte exposes an overlong hello: recv would cut it to the buffer size, and an
  // exact-size buffer would make it look valid.
  unsigned char hello[wire::kHelloSize + 1];
  const ssize_t n = ::recv(fd.get(), hello, sizeof hello, MSG_DONTWAIT);
  if (n <= 0) {
    *error = ERROR_ACCESS_DENIED;  // the device closed on us: it refused this peer
    return UniqueFd();
  }
  if (static_cast<std::size_t>(n) != wire::kHelloSize || hello[0] != wire::kHello) {
    *error = ERROR_GEN_FAILURE;
    return UniqueFd();
  }
  const DWORD status = readU32(hello + 1);
  if (status != ERROR_SUCCESS) {
    *error = status;
    return UniqueFd();
  }
  *error = ERROR_SUCCESS;
  return fd;
}

// Runs with mutex_ held, so two first requests cannot both connect. A failed connect leaves
// control_ empty and the next request tries again; a missing socket is reported as a disconnected
// device, because the data endpoint had already been opened.
DWORD DeviceFile::ensureControl() {
  if (isControl_ || control_) return ERROR_SUCCESS;
  DWORD error = ERROR_SUCCESS;
  control_ = connectEndpoint(controlPath_, &error);
  if (!control_) return error == ERROR_FILE_NOT_FOUND ? ERROR_DEVICE_NOT_CONNECTED : error;
  return ERROR_SUCCESS;
}

int DeviceFile::fdFor(const Operation& op) const {
  return op.kind == Kind::Ioctl && !isControl_ ? control_.get() : endpoint_.get();
}

BOOL DeviceFile::read(void* buffer, DWORD length, DWORD* bytesRead, OVERLAPPED* overlapped) {
  if (isControl_) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  if (!(access_ & GENERIC_READ) || (!buffer && length > 0)) {
    SetLastError(!buffer ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Operation op;
  op.kind = Kind::Read;
  op.buffer = buffer;
  op.length = length;
  op.overlapped = overlapped;
  return submit(std::move(op), bytesRead);
}

BOOL DeviceFile::write(const void* buffer, DWORD length, DWORD* bytesWritten, OVERLAPPED* overlapped) {
  if (isControl_) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  if (!(access_ & GENERIC_WRITE) || (!buffer && length > 0) || length > wire::kMaxMessage) {
    SetLastError(!(access_ & GENERIC_WRITE) ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Operation op;
  op.kind = Kind::Write;
  op.length = length;
  // The type byte and payload must go out as one message. The copy frees the caller's buffer when
  // this call returns, whereas a pending read keeps using its buffer.
  op.message.resize(1 + length);
  op.message[0] = wire::kData;
  if (length) std::memcpy(op.message.data() + 1, buffer, length);
  op.overlapped = overlapped;
  return submit(std::move(op), bytesWritten);
}

BOOL DeviceFile::ioctl(DWORD code, const void* input, DWORD inputSize, void* output, DWORD outputSize,
                       DWORD* bytesReturned, OVERLAPPED* overlapped) {
  if ((!input && inputSize > 0) || (!output && outputSize > 0) || inputSize > wire::kMaxMessage ||
      outputSize > wire::kMaxMessage) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (const DWORD error = ensureControl(); error != ERROR_SUCCESS) {
      SetLastError(error);
      return FALSE;
    }
  }
  Operation op;
  op.kind = Kind::Ioctl;
  op.buffer = output;
  op.length = outputSize;
  op.message.resize(wire::kRequestHeader + inputSize);
  op.message[0] = wire::kRequest;
  std::memcpy(op.message.data() + 1, &code, 4);
  std::memcpy(op.message.data() + 5, &outputSize, 4);
  if (inputSize) std::memcpy(op.message.data() + wire::kRequestHeader, input, inputSize);
  op.overlapped = overlapped;
  return submit(std::move(op), bytesReturned);
}

BOOL DeviceFile::submit(Operation op, DWORD* bytes) {
  OVERLAPPED own{};
  // Only a handle opened as overlapped and given a structure runs asynchronously. Otherwise the
  // local structure is used, and it may live on the stack because the call waits for the final
  // status before returning.
  const bool asynchronous = overlapped_ && op.overlapped;
  if (!asynchronous) {
    own.hEvent = nullptr;
    op.overlapped = &own;
  }
  OVERLAPPED* overlapped = op.overlapped;
  overlapped->InternalHigh = 0;
  __atomic_store_n(&overlapped->Internal, kPending, __ATOMIC_RELEASE);
  if (overlapped->hEvent) ResetEvent(overlapped->hEvent);

  std::unique_lock<std::mutex> lock(mutex_);
  if (stopping_) {
    SetLastError(ERROR_OPERATION_ABORTED);
    return FALSE;
  }
  // Going straight to the socket is allowed only when nothing is queued; otherwise this operation
  // would overtake earlier ones. A pending read therefore also holds back a later write.
  if (queue_.empty()) {
    Outcome outcome;
    if (attempt(op, outcome) == Step::Done) {
      lock.unlock();
      complete(overlapped, outcome);
      if (bytes) *bytes = outcome.bytes;
      if (outcome.error != ERROR_SUCCESS) {
        SetLastError(outcome.error);
        return FALSE;
      }
      return TRUE;
    }
  }
  queue_.push_back(std::move(op));
  if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
  changed_.notify_all();
  lock.unlock();
  if (asynchronous) {
    if (bytes) *bytes = 0;
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
  }
  return overlappedResult(overlapped, bytes, TRUE);
}

DeviceFile::Step DeviceFile::attempt(Operation& op, Outcome& outcome) {
  switch (op.kind) {
    case Kind::Read:
      return attemptRead(op, outcome);
    case Kind::Write:
      return attemptSend(endpoint_.get(), op, outcome);
    case Kind::Ioctl:
      // A request is sent once and its answer awaited separately. The sent flag survives in the
      // queued operation, so a retry after NotReady does not repeat the request.
      if (!op.sent) {
        if (attemptSend(fdFor(op), op, outcome) == Step::NotReady) return Step::NotReady;
        if (outcome.error != ERROR_SUCCESS) return Step::Done;
        op.sent = true;
      }
      return attemptAnswer(op, outcome);
  }
  return Step::Done;
}

DeviceFile::Step DeviceFile::attemptRead(Operation& op, Outcome& outcome) {
  unsigned char type = 0;
  // Scattering puts the type byte aside and the payload directly into the caller's buffer. With a
  // 4-byte buffer and a 10-byte payload, n is 5, 4 bytes are reported with ERROR_MORE_DATA, and
  // the rest of the message is lost.
  iovec parts[2] = {{&type, 1}, {op.buffer, op.length}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = 2;
  const ssize_t n = ::recvmsg(endpoint_.get(), &message, MSG_DONTWAIT);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Step::NotReady;
    outcome.error = socketError(errno);
    return Step::Done;
  }
  if (n == 0) {
    outcome.error = ERROR_DEVICE_NOT_CONNECTED;  // the device went away
    return Step::Done;
  }
  if (type != wire::kData) {
    outcome.error = ERROR_GEN_FAILURE;
    return Step::Done;
  }
  outcome.bytes = static_cast<DWORD>(n - 1);
  // A message longer than the buffer is a failure; the part that fitted is reported.
  if (message.msg_flags & MSG_TRUNC) outcome.error = ERROR_MORE_DATA;
  return Step::Done;
}

DeviceFile::Step DeviceFile::attemptSend(int fd, Operation& op, Outcome& outcome) {
  const ssize_t n = ::send(fd, op.message.data(), op.message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Step::NotReady;
    outcome.error = socketError(errno);
    return Step::Done;
  }
  if (op.kind == Kind::Write) outcome.bytes = op.length;
  return Step::Done;
}

DeviceFile::Step DeviceFile::attemptAnswer(Operation& op, Outcome& outcome) {
  // One byte more than the caller's buffer shows an answer that is longer than asked.
  std::vector<unsigned char> answer(wire::kAnswerHeader + op.length + 1);
  const ssize_t n = ::recv(fdFor(op), answer.data(), answer.size(), MSG_DONTWAIT);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Step::NotReady;
    outcome.error = socketError(errno);
    return Step::Done;
  }
  if (n == 0) {
    outcome.error = ERROR_DEVICE_NOT_CONNECTED;
    return Step::Done;
  }
  if (static_cast<std::size_t>(n) < wire::kAnswerHeader || answer[0] != wire::kAnswer) {
    outcome.error = ERROR_GEN_FAILURE;
    return Step::Done;
  }
  const std::size_t returned = static_cast<std::size_t>(n) - wire::kAnswerHeader;
  // For a length of 8 and an answer carrying 12 bytes, the receive buffer limits returned to 9; 8
  // bytes are copied and ERROR_MORE_DATA replaces the device's own status.
  const std::size_t copied = returned > op.length ? op.length : returned;
  if (copied) std::memcpy(op.buffer, answer.data() + wire::kAnswerHeader, copied);
  outcome.bytes = static_cast<DWORD>(copied);
  outcome.error = readU32(answer.data() + 1);
  if (returned > op.length) outcome.error = ERROR_MORE_DATA;
  return Step::Done;
}

void DeviceFile::complete(OVERLAPPED* overlapped, const Outcome& outcome) {
  const HANDLE event = overlapped->hEvent;  // read before the caller may reuse the structure
  // The count must be stored before the status, because a waiter may read it as soon as the status
  // is no longer pending.
  overlapped->InternalHigh = outcome.bytes;
  __atomic_store_n(&overlapped->Internal, static_cast<ULONG_PTR>(outcome.error), __ATOMIC_RELEASE);
  if (event) SetEvent(event);
}

void DeviceFile::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(wakeFd_.get(), &one, sizeof one);
}

// Runs one queued operation until it is done; false when it was cancelled.
bool DeviceFile::performBlocking(Operation& op, Outcome& outcome) {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (cancelRequested_ || stopping_) return false;
      if (attempt(op, outcome) == Step::Done) return true;
    }
    // An unsent request waits for room to send, a sent one for its answer. Socket errors also end
    // the poll, and the next attempt turns them into an outcome.
    const bool sending = op.kind == Kind::Write || (op.kind == Kind::Ioctl && !op.sent);
    pollfd p[2] = {{fdFor(op), static_cast<short>(sending ? POLLOUT : POLLIN), 0}, {wakeFd_.get(), POLLIN, 0}};
    if (::poll(p, 2, -1) < 0 && errno != EINTR) {
      outcome.error = ERROR_GEN_FAILURE;
      return true;
    }
    // Draining the counter keeps the next poll from returning at once. A wake sent before the poll
    // is not lost, since the eventfd stays readable until it is read.
    if (p[1].revents & POLLIN) {
      std::uint64_t count;
      [[maybe_unused]] const ssize_t ignored = ::read(wakeFd_.get(), &count, sizeof count);
    }
  }
}

void DeviceFile::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping
    // The reference stays valid while unlocked: appending to a deque leaves references intact, and
    // only this thread removes entries.
    Operation& op = queue_.front();
    lock.unlock();
    Outcome outcome;
    const bool done = performBlocking(op, outcome);
    lock.lock();
    if (done) {
      complete(op.overlapped, outcome);
      queue_.pop_front();
    } else {
      // Cancelling ends every operation of the handle.
      for (Operation& aborted : queue_) complete(aborted.overlapped, Outcome{ERROR_OPERATION_ABORTED, 0});
      queue_.clear();
    }
    // While entries remain, the flag stays set: if the front operation finished just as cancel()
    // was called, the following ones are still aborted.
    if (queue_.empty()) cancelRequested_ = false;
    changed_.notify_all();
  }
}

BOOL DeviceFile::overlappedResult(OVERLAPPED* overlapped, DWORD* bytesTransferred, BOOL wait) {
  if (!overlapped) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (loadStatus(overlapped) == kPending) {
    if (!wait) {
      SetLastError(ERROR_IO_INCOMPLETE);
      return FALSE;
    }
    // The worker completes and notifies under this mutex, so its status change cannot slip between
    // the test and the wait.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [overlapped] { return loadStatus(overlapped) != kPending; });
  }
  const DWORD status = static_cast<DWORD>(loadStatus(overlapped));
  if (bytesTransferred) *bytesTransferred = static_cast<DWORD>(overlapped->InternalHigh);
  if (status != ERROR_SUCCESS) {
    SetLastError(status);
    return FALSE;
  }
  return TRUE;
}

BOOL DeviceFile::cancel() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (queue_.empty()) return TRUE;
  cancelRequested_ = true;
  wake();
  // Waits for the worker to empty the queue, so it no longer uses the aborted operations' buffers
  // and structures when the caller regains control.
  changed_.wait(lock, [this] { return queue_.empty(); });
  return TRUE;
}

int DeviceFile::pendingCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(queue_.size());
}

void DeviceFile::onClose() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    wake();
    changed_.notify_all();
  }
  // Joined after the lock is released, because the worker needs the mutex to abort what is queued.
  // A close from the worker thread itself skips the join, which would deadlock.
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

}  // namespace camdriver
