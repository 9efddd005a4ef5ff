/*
 * Gives each thread a message queue driven by one epoll set. Threads of the process append to
 * deques under a mutex and then write to an eventfd in that set; other processes connect to window
 * sockets in the same set, and their frames become entries in the same deques. A peek on the
 * owning thread reads the sockets, serves sent messages, runs completions and then takes one
 * posted message. The channel maps have no lock and rely on being used by that thread alone. A
 * registry of weak pointers finds queues by thread id, and a fork generation tells a child which
 * queues it merely inherited.
 */
#include "thread_queue.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "process_identity.h"
#include "window_table.h"
#include "winsys/clock.h"
#include "winsys/errors.h"

namespace winsys::detail {
namespace {

// Channel ids start at 1, which leaves 0 to mark the eventfd in epoll data and to report failure
// from addChannel.
constexpr std::uint64_t kWakeChannel = 0;
// Bounds of one peek, so that one busy peer cannot hold a thread inside a peek for ever; what is
// left stays readable and is taken by the next peek.
constexpr int kEventsPerPass = 32;
// With 32 events a pass, one peek handles at most 8 * 32 = 256 events, each worth up to 64 frames
// or 16 accepted connections.
constexpr int kPassesPerPeek = 8;
constexpr int kFramesPerRead = 64;
constexpr int kAcceptsPerRead = 16;

// Weak pointers keep the registry from prolonging a queue's life. The generation tells which
// process filled the map.
struct QueueRegistry {
  std::mutex mutex;
  unsigned generation = forkGeneration();
  std::map<DWORD, std::weak_ptr<ThreadQueue>> queues;
};

QueueRegistry* registryInstance = nullptr;
// Holding the mutex across fork gives the child a map that no other thread was changing, and a
// mutex its only thread can release.
void lockRegistryForFork() { registryInstance->mutex.lock(); }
void unlockRegistryAfterFork() { registryInstance->mutex.unlock(); }

QueueRegistry& registry() {
  // The static initialiser runs once, so the fork handlers are registered once; a second
  // registration would lock the mutex twice in one fork. The pointer is set first because the
  // handlers use it.
  static QueueRegistry* instance = [] {
    registryInstance = new QueueRegistry;  // outlives the thread-local queues of the main thread
    pthread_atfork(lockRegistryForFork, unlockRegistryAfterFork, unlockRegistryAfterFork);
    return registryInstance;
  }();
  return *instance;
}

// Locks the registry and forgets the queues of a parent process.
std::unique_lock<std::mutex> lockRegistry() {
  QueueRegistry& r = registry();
  std::unique_lock<std::mutex> lock(r.mutex);
  if (r.generation != forkGeneration()) {
    r.queues.clear();
    r.generation = forkGeneration();
  }
  // The lock passes to the caller, who keeps it while using the map.
  return lock;
}

// The thread's queue; shut down on the owning thread when the thread ends.
// Both plain values: they stay usable while the thread's other thread-locals are destroyed, and on
// the main thread during static destruction, which comes after its thread-locals.
thread_local bool threadEnding = false;
thread_local std::shared_ptr<ThreadQueue>* lateQueue = nullptr;

struct CurrentQueue {
  std::shared_ptr<ThreadQueue> queue;
  ~CurrentQueue() {
    if (queue) queue->shutdown();
    // From here on current() turns to the late queue instead of the member that is about to be
    // destroyed.
    threadEnding = true;
  }
};
thread_local CurrentQueue currentQueue;

// The queue of a thread that uses windows after its thread-locals are gone (static destructors of
// the main thread); it lives until the process ends.
std::shared_ptr<ThreadQueue>& queueOfEndingThread() {
  if (!lateQueue) lateQueue = new std::shared_ptr<ThreadQueue>();
  return *lateQueue;
}

std::system_error systemError(const char* what) { return std::system_error(errno, std::generic_category(), what); }

// Compares the user id the kernel recorded for the peer with our effective one; a failed query
// counts as a different user.
bool peerIsSameUser(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == geteuid();
}

}  // namespace

UniqueFd connectToWindow(DWORD window) {
  const std::string path = windowSocketPath(window);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The comparison leaves room for the terminating zero copied below: with a 108-byte sun_path,
  // 107 characters fit and 108 are refused.
  if (path.size() >= sizeof address.sun_path) return UniqueFd();
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) return fd;
  // Non-blocking: a window that is gone, or whose thread has stopped accepting, fails at once.
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return UniqueFd();
  return fd;
}

ThreadQueue::ThreadQueue()
    : thread_(currentThreadId()),
      generation_(forkGeneration()),
      wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
  if (!wakeFd_ || !epoll_) throw systemError("message queue");
  // Level-triggered, so a wake-up stays visible to wait() until a peek drains the counter.
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kWakeChannel;
  if (epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, wakeFd_.get(), &event) != 0) throw systemError("message queue");
}

// Does nothing more when the thread's end has already shut the queue down.
ThreadQueue::~ThreadQueue() { shutdown(); }

std::shared_ptr<ThreadQueue> ThreadQueue::current() {
  std::shared_ptr<ThreadQueue>& queue = threadEnding ? queueOfEndingThread() : currentQueue.queue;
  if (queue && queue->generation_ != forkGeneration()) {
    // Inherited through fork: the parent's windows and connections are not ours.
    queue->shutdown();
    queue.reset();
  }
  if (!queue) {
    // Built before it is registered, so ofThread cannot meet a half-made queue. The assignment
    // below replaces an entry already there for this id.
    queue = std::make_shared<ThreadQueue>();
    auto lock = lockRegistry();
    registry().queues[queue->thread_] = queue;
  }
  return queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::ofThread(DWORD threadId) {
  auto lock = lockRegistry();
  auto it = registry().queues.find(threadId);
  // An expired entry gives null. The returned pointer keeps the queue alive even if its thread
  // ends meanwhile; pushSent then answers with -1.
  return it == registry().queues.end() ? nullptr : it->second.lock();
}

void ThreadQueue::wake() {
  const std::uint64_t one = 1;
  ssize_t ignored = ::write(wakeFd_.get(), &one, sizeof one);
  (void)ignored;  // a full counter is awake already
}

void ThreadQueue::post(const MSG& msg) {
  // Queue first, then wake: the other way round, the owner could drain the wake-up, find nothing
  // and sleep with the message waiting.
  enqueuePosted(msg);
  wake();
}

// The enqueue functions leave the wake-up out: the owning thread calls them inside a peek, which
// goes on to take what they queue.
void ThreadQueue::enqueuePosted(const MSG& msg) {
  std::lock_guard<std::mutex> lock(mutex_);
  posted_.push_back(msg);
}

void ThreadQueue::enqueueCompletion(const Completion& completion) {
  std::lock_guard<std::mutex> lock(mutex_);
  completions_.push_back(completion);
}

void ThreadQueue::postQuit(int exitCode) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A flag rather than a queue entry: takePosted turns it into WM_QUIT once no posted message
    // matches. A second call before that replaces the exit code and still yields one WM_QUIT.
    quit_ = true;
    quitCode_ = exitCode;
  }
  wake();
}

void ThreadQueue::pushSent(SentMessage message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked under the mutex that shutdown() holds while it takes sent_, so no message can slip
    // in after that and wait for ever.
    if (!shutDown_) {
      sent_.push_back(std::move(message));
      // A moved-from function has no specified content; clearing it marks the message as accepted,
      // so the refusal below does not run.
      message.reply = nullptr;
    }
  }
  if (message.reply) message.reply(-1);  // the thread has ended
  wake();
}

void ThreadQueue::pushCompletion(const Completion& completion) {
  enqueueCompletion(completion);
  wake();
}

// Looks at the deques and the quit flag only; frames still unread in a socket show up through
// wait() instead.
bool ThreadQueue::pending() {
  std::lock_guard<std::mutex> lock(mutex_);
  return quit_ || !posted_.empty() || !sent_.empty() || !completions_.empty();
}

void ThreadQueue::drainWake() {
  // One read takes the whole count: after three wakes it returns 3 and leaves 0, so wake-ups
  // merge.
  std::uint64_t count = 0;
  ssize_t ignored = ::read(wakeFd_.get(), &count, sizeof count);
  (void)ignored;  // EAGAIN: nothing was pending
}

void ThreadQueue::wait(int timeoutMs) {
  // Room for one event is enough, as its content is dropped: readiness stays set and the next peek
  // finds it again.
  epoll_event event{};
  int n;
  do {
    n = epoll_wait(epoll_.get(), &event, 1, timeoutMs);
  } while (n < 0 && errno == EINTR);
}

// The filters and remove concern posted messages only. Sent messages and callbacks run on every
// call, even one that returns false, and they may peek again from inside.
bool ThreadQueue::peek(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
  readSockets();  // drains the wake-up counter too when it is set
  serveSentMessages();
  runCompletions();
  return takePosted(msg, window, filterMin, filterMax, remove);
}

void ThreadQueue::readSockets() {
  epoll_event events[kEventsPerPass];
  for (int pass = 0; pass < kPassesPerPeek; ++pass) {
    const int n = epoll_wait(epoll_.get(), events, kEventsPerPass, 0);
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) {
      const std::uint64_t id = events[i].data.u64;
      if (id == kWakeChannel) {
        drainWake();
        continue;
      }
      auto it = channels_.find(id);
      if (it == channels_.end()) continue;  // closed earlier in this pass
      if (it->second.kind == ChannelKind::kListener)
        acceptConnections(id);
      else
        readFrames(id);
    }
    // A batch that is not full means nothing more was ready, so another pass is not needed.
    if (n < kEventsPerPass) return;
  }
}

void ThreadQueue::acceptConnections(std::uint64_t channelId) {
  const Channel& listener = channels_.at(channelId);
  const int listenFd = listener.fd.get();
  const DWORD window = listener.window;
  for (int i = 0; i < kAcceptsPerRead; ++i) {
    UniqueFd fd(::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) return;
    if (!peerIsSameUser(fd.get())) continue;  // refused: the connection closes here
    // The connection takes over the listener's window, against which handleFrame checks each
    // frame.
    addChannel(ChannelKind::kAccepted, window, std::move(fd));
  }
}

void ThreadQueue::readFrames(std::uint64_t channelId) {
  for (int i = 0; i < kFramesPerRead; ++i) {
    auto it = channels_.find(channelId);
    if (it == channels_.end()) return;
    wire::Frame frame{};
    const wire::ReadResult result = wire::readFrame(it->second.fd.get(), frame);
    if (result == wire::ReadResult::kNothing) return;
    // Nothing to read leaves the connection open; an end of connection or a refused frame closes
    // it, and no further frame is read.
    if (result == wire::ReadResult::kClosed || !handleFrame(channelId, frame)) {
      closeChannel(channelId);
      return;
    }
  }
}

// False when the peer broke the protocol; the caller then drops the connection.
bool ThreadQueue::handleFrame(std::uint64_t channelId, const wire::Frame& frame) {
  Channel& channel = channels_.at(channelId);
  if (channel.kind == ChannelKind::kOutgoing) {
    // Our own connections carry only replies back. A reply with an unknown sequence, or a second
    // one for the same send, ends the connection.
    if (frame.kind != wire::kReply) return false;
    auto it = channel.pending.find(frame.sequence);
    if (it == channel.pending.end()) return false;
    // Copied before the erase that destroys the entry; erasing it keeps the callback from running
    // twice.
    const PendingReply pending = it->second;
    channel.pending.erase(it);
    // Queued rather than called, because a callback could send or peek and so change the channels
    // while readFrames is at work on them.
    enqueueCompletion({pending.callback, hwndFromId(channel.window), pending.message, pending.data,
                       static_cast<LRESULT>(frame.lParam)});
    return true;
  }
  // A connection made to one of our windows: it carries messages for that window only.
  if (frame.window != channel.window) return false;
  const HWND window = hwndFromId(frame.window);
  const auto wParam = static_cast<WPARAM>(frame.wParam);
  const auto lParam = static_cast<LPARAM>(frame.lParam);
  if (frame.kind == wire::kPost) {
    // The time is that of arrival here, not of sending.
    enqueuePosted(MSG{window, frame.message, wParam, lParam, GetTickCount(), {0, 0}});
    return true;
  }
  if (frame.kind != wire::kSend) return false;
  std::function<void(LRESULT)> reply;
  // Sequence 0 means the sender wants no answer, and reply stays empty.
  if (frame.sequence != 0) {
    const std::uint64_t sequence = frame.sequence;
    // Captures the id, not the channel, since the connection may close before the message is
    // served.
    reply = [this, channelId, sequence](LRESULT result) {
      auto it = channels_.find(channelId);
      if (it == channels_.end()) return;  // the sender sees the connection close instead
      wire::Frame answer{wire::kReply, it->second.window, 0, thread_, 0, static_cast<std::int64_t>(result), sequence};
      if (!wire::writeFrame(it->second.fd.get(), answer)) closeChannel(channelId);
    };
  }
  std::lock_guard<std::mutex> lock(mutex_);
  sent_.push_back({window, frame.message, wParam, lParam, std::move(reply)});
  return true;
}

std::uint64_t ThreadQueue::addChannel(ChannelKind kind, DWORD window, UniqueFd fd) {
  // Ids count up and are not reused as descriptors are, so a late event or reply for a closed
  // channel finds nothing instead of a newer channel.
  const std::uint64_t id = nextChannelId_++;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = id;
  // Registered before it enters the map: on failure no entry is left behind, and the descriptor
  // closes with the parameter.
  if (epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd.get(), &event) != 0) return 0;
  channels_.emplace(id, Channel{kind, window, std::move(fd), {}});
  if (kind == ChannelKind::kOutgoing) outgoing_[window] = id;
  return id;
}

void ThreadQueue::closeChannel(std::uint64_t channelId) {
  auto it = channels_.find(channelId);
  if (it == channels_.end()) return;
  // Moved out first, so the descriptor is still open for the epoll removal and closes when this
  // function returns. An unknown id is ignored, so closing twice has no effect.
  Channel channel = std::move(it->second);
  channels_.erase(it);
  epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, channel.fd.get(), nullptr);
  if (channel.kind == ChannelKind::kOutgoing) {
    outgoing_.erase(channel.window);
    // The window went away before answering: its senders learn it now rather than by a time-out.
    for (const auto& [sequence, pending] : channel.pending)
      enqueueCompletion({pending.callback, hwndFromId(channel.window), pending.message, pending.data, -1});
  }
}

std::uint64_t ThreadQueue::outgoingChannel(DWORD window) {
  auto it = outgoing_.find(window);
  // A cached connection is not tested here; a dead one shows up when sendToOtherProcess writes to
  // it.
  if (it != outgoing_.end()) return it->second;
  UniqueFd fd = connectToWindow(window);
  if (!fd) return 0;
  return addChannel(ChannelKind::kOutgoing, window, std::move(fd));
}

bool ThreadQueue::sendToOtherProcess(HWND window, wire::FrameKind kind, UINT message, WPARAM wParam, LPARAM lParam,
                                     SENDASYNCPROC callback, ULONG_PTR data) {
  const DWORD target = hwndId(window);
  // A cached connection may belong to a window that has gone since; then one fresh connection tells.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::uint64_t channelId = outgoingChannel(target);
    if (channelId == 0) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    Channel& channel = channels_.at(channelId);
    // Numbering starts at 1, so 0 can stand for no reply wanted: posts, and sends without a
    // callback.
    const std::uint64_t sequence = (kind == wire::kSend && callback) ? nextSequence_++ : 0;
    const wire::Frame frame{kind,       target, message, thread_, static_cast<std::uint64_t>(wParam),
                            static_cast<std::int64_t>(lParam), sequence};
    if (wire::writeFrame(channel.fd.get(), frame)) {
      // Recording after the write cannot miss the reply, as this same thread reads it in a later
      // peek.
      if (sequence != 0) channel.pending[sequence] = {callback, message, data};
      return true;
    }
    // The connection itself still works, so it is kept, and only this message is refused.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      SetLastError(ERROR_NOT_ENOUGH_QUOTA);  // the peer is not reading
      return false;
    }
    // Also drops the cache entry, so the second attempt connects anew. Earlier sends still waiting
    // on this connection complete with -1.
    closeChannel(channelId);
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return false;
}

void ThreadQueue::addWindowSocket(DWORD windowId, UniqueFd listener) {
  if (addChannel(ChannelKind::kListener, windowId, std::move(listener)) == 0) throw systemError("window socket");
}

void ThreadQueue::removeWindowSocket(DWORD windowId) {
  // Ids are gathered first because closeChannel erases from the map being walked. Outgoing
  // channels are skipped: their window is the target, not one being served here.
  std::vector<std::uint64_t> doomed;
  for (const auto& [id, channel] : channels_)
    if (channel.kind != ChannelKind::kOutgoing && channel.window == windowId) doomed.push_back(id);
  for (std::uint64_t id : doomed) closeChannel(id);
  ::unlink(windowSocketPath(windowId).c_str());
  withdrawNativeWindow(windowId);
}

void ThreadQueue::serveSentMessages() {
  for (;;) {
    SentMessage message;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (sent_.empty()) return;
      // Taken out under the lock but served without it, so the window procedure can post to this
      // queue or peek again; the mutex is not recursive. A nested peek finds this message already
      // gone.
      message = std::move(sent_.front());
      sent_.pop_front();
    }
    const std::optional<LRESULT> result =
        callWindowProc(message.window, message.message, message.wParam, message.lParam);
    if (message.reply) message.reply(result.value_or(-1));
  }
}

void ThreadQueue::runCompletions() {
  for (;;) {
    Completion completion;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (completions_.empty()) return;
      // Popped before the call for the same reason: a callback that peeks does not run itself
      // again.
      completion = completions_.front();
      completions_.pop_front();
    }
    if (completion.callback)
      completion.callback(completion.window, completion.message, completion.data, completion.result);
  }
}

bool ThreadQueue::takePosted(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
  // The handle value -1 selects messages posted to the thread with no window; a null window
  // selects everything.
  const HWND threadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
  const bool allMessages = filterMin == 0 && filterMax == 0;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    const bool windowMatches =
        window == nullptr || it->hwnd == window || (window == threadOnly && it->hwnd == nullptr);
    // A range of 0 to 0 means no filter, and a posted WM_QUIT passes any range. With 0x100 to
    // 0x108, a queued 0x200 is skipped and keeps its place.
    const bool messageMatches =
        allMessages || it->message == WM_QUIT || (it->message >= filterMin && it->message <= filterMax);
    if (!windowMatches || !messageMatches) continue;
    if (msg) *msg = *it;
    if (remove) posted_.erase(it);
    return true;
  }
  // Reached only when no posted message matched, so quitting comes last, and neither filter holds
  // it back. A peek without remove leaves the flag set, and WM_QUIT is seen again.
  if (!quit_) return false;
  if (msg) *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode_), 0, GetTickCount(), {0, 0}};
  if (remove) quit_ = false;
  return true;
}

void ThreadQueue::shutdown() {
  // In a forked child the windows and socket files belong to the parent, so the block below must
  // not remove them.
  const bool inherited = generation_ != forkGeneration();
  std::deque<SentMessage> unanswered;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shutDown_) return;
    shutDown_ = true;
    // Taken out under the lock so that the replies can run without it.
    unanswered.swap(sent_);
  }
  if (!inherited) {
    for (DWORD window : windowsOfThread(thread_)) {
      eraseWindow(window);
      removeWindowSocket(window);
    }
    for (SentMessage& message : unanswered)
      if (message.reply) message.reply(-1);
    auto lock = lockRegistry();
    auto it = registry().queues.find(thread_);
    // When the destructor calls this, the weak pointer has already expired. Otherwise the
    // comparison protects a newer queue registered under the same id.
    if (it != registry().queues.end() && (it->second.expired() || it->second.lock().get() == this))
      registry().queues.erase(it);
  }
  // Closes the descriptors without removing them from epoll: a forked child shares the epoll set
  // with its parent, and a removal would cut off the parent's sockets.
  channels_.clear();
  outgoing_.clear();
}

}  // namespace winsys::detail
