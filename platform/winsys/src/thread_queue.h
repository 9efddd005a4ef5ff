#pragma once
// A thread's message queue: posted messages, messages sent to the thread's windows, completion
// callbacks of the thread's own sends, and the sockets of its windows and of its connections to
// windows of other processes. Other threads of the process push into it; only the owning thread
// reads sockets, runs window procedures and runs callbacks, and only inside a peek.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "window_wire.h"
#include "winsys/unique_fd.h"
#include "winsys/window.h"

namespace winsys::detail {

// A message sent to a window of this thread. reply runs with the procedure's result, or with -1 when
// the window is gone before the message is served; it may be empty.
struct SentMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::function<void(LRESULT)> reply;
};

struct Completion {
  SENDASYNCPROC callback;
  HWND window;
  UINT message;
  ULONG_PTR data;
  LRESULT result;
};

class ThreadQueue {
public:
  ThreadQueue();
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  // The calling thread's queue, created on first use.
  static std::shared_ptr<ThreadQueue> current();
  // The queue of a thread of this process; null when that thread has none.
  static std::shared_ptr<ThreadQueue> ofThread(DWORD threadId);

  DWORD threadId() const { return thread_; }
  int fd() const { return epoll_.get(); }

  // Any thread.
  void post(const MSG& msg);
  void postQuit(int exitCode);
  void pushSent(SentMessage message);
  void pushCompletion(const Completion& completion);
  void wake();

  // Owning thread only.
  bool peek(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove);
  void wait(int timeoutMs);
  bool pending();
  // Makes this thread serve a window's listening socket.
  void addWindowSocket(DWORD windowId, UniqueFd listener);
  // Stops serving a window: closes its listening socket and the connections made to it.
  void removeWindowSocket(DWORD windowId);
  // Posts or sends to a window of another process over this thread's connection to it. With a
  // callback, the reply comes back to this queue.
  bool sendToOtherProcess(HWND window, wire::FrameKind kind, UINT message, WPARAM wParam, LPARAM lParam,
                          SENDASYNCPROC callback, ULONG_PTR data);
  // Ends the thread's use of windows: destroys its windows (without calling their procedures),
  // answers what waits with -1 and closes every socket.
  void shutdown();

private:
  enum class ChannelKind { kListener, kAccepted, kOutgoing };
  struct PendingReply {
    SENDASYNCPROC callback;
    UINT message;
    ULONG_PTR data;
  };
  struct Channel {
    ChannelKind kind;
    DWORD window;  // ours for listeners and accepted connections, the target's for outgoing ones
    UniqueFd fd;
    std::map<std::uint64_t, PendingReply> pending;
  };

  void drainWake();
  void enqueuePosted(const MSG& msg);
  void enqueueCompletion(const Completion& completion);
  void readSockets();
  void acceptConnections(std::uint64_t channelId);
  void readFrames(std::uint64_t channelId);
  bool handleFrame(std::uint64_t channelId, const wire::Frame& frame);
  std::uint64_t addChannel(ChannelKind kind, DWORD window, UniqueFd fd);
  void closeChannel(std::uint64_t channelId);
  std::uint64_t outgoingChannel(DWORD window);
  void serveSentMessages();
  void runCompletions();
  bool takePosted(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove);

  const DWORD thread_;
  const unsigned generation_;  // the process that made the queue (see forkGeneration)
  UniqueFd wakeFd_;
  UniqueFd epoll_;

  std::mutex mutex_;  // guards what other threads push
  std::deque<MSG> posted_;
  std::deque<SentMessage> sent_;
  std::deque<Completion> completions_;
  bool quit_ = false;
  int quitCode_ = 0;

  // Owning thread only.
  std::map<std::uint64_t, Channel> channels_;
  std::map<DWORD, std::uint64_t> outgoing_;
  std::uint64_t nextChannelId_ = 1;
  std::uint64_t nextSequence_ = 1;
  bool shutDown_ = false;
};

// A connection to the socket of a window, of this process or another; closed when nobody listens.
// Non-blocking: a window that is gone, or whose thread has stopped accepting, fails at once.
UniqueFd connectToWindow(DWORD window);

}  // namespace winsys::detail
