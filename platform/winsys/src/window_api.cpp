// The window and message functions over the thread queues and the window table.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "named_object_file.h"
#include "process_identity.h"
#include "thread_queue.h"
#include "window_table.h"
#include "winsys/clock.h"
#include "winsys/errors.h"
#include "winsys/runtime.h"
#include "winsys/window.h"

using winsys::UniqueFd;
using winsys::detail::ThreadQueue;

namespace {

// Ids stay below 2^31 so that they survive a trip through a signed 32-bit field.
constexpr DWORD kFirstWindowId = 0x10000;
constexpr DWORD kLastWindowId = 0x7FFFFFFF;
// Only an id that is already taken uses up another attempt; other socket failures end the loop at
// once.
constexpr int kIdAttempts = 1000;

// Each thread has its own generator, so drawing needs no lock. A forked child inherits the
// generator's state and may draw the same ids as its parent; the bind in listenAtFreshId settles
// such a clash.
DWORD randomWindowId() {
  thread_local std::mt19937 generator(std::random_device{}() ^ GetCurrentThreadId());
  return std::uniform_int_distribution<DWORD>(kFirstWindowId, kLastWindowId)(generator);
}

// Binds a listening socket at a fresh id; the file's existence reserves the id among all processes.
// Binding and listening happen under the folder lock of window sockets, so that the clean-up of the
// runtime folder never takes a socket that is not listening yet for one left by a dead process.
UniqueFd listenAtFreshId(DWORD& id) {
  const winsys::detail::FolderLock creating(winsys::runtimeDirectory(), winsys::detail::kWindowSocketKind);
  if (!creating.held()) {
    creating.report("creating", "a window socket in " + winsys::runtimeDirectory());
    SetLastError(creating.error());
    return UniqueFd();
  }
  for (int attempt = 0; attempt < kIdAttempts; ++attempt) {
    id = randomWindowId();
    const std::string path = winsys::windowSocketPath(id);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating null must fit too: with Linux's 108-byte sun_path the longest usable path
    // has 107 characters.
    if (path.size() >= sizeof address.sun_path) {
      SetLastError(ERROR_BAD_PATHNAME);
      return UniqueFd();
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // SOCK_SEQPACKET keeps packet boundaries, which the one-frame-per-packet protocol needs.
    // Close-on-exec keeps the listener out of a program started later, where it would make the
    // window look alive.
    UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) break;
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      // Another socket file has this id, so draw a new one; the unbound socket closes as fd leaves
      // scope.
      if (errno == EADDRINUSE) continue;
      break;
    }
    ::chmod(path.c_str(), 0600);
    // A file that nobody listens on would keep the id taken, so it is removed before giving up.
    if (::listen(fd.get(), SOMAXCONN) != 0) {
      ::unlink(path.c_str());
      break;
    }
    return fd;
  }
  // Reached after a failed system call as well as after a run of taken ids; the caller sees one
  // error for both.
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return UniqueFd();
}

bool isOwnThread(const winsys::detail::WindowRecord& record) { return record.thread == GetCurrentThreadId(); }

}  // namespace

namespace winsys {

// The name is the id in lower-case hex without padding, so 0x10000 gives "10000". The id alone is
// enough to find the socket.
std::string windowSocketPath(DWORD windowId) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", windowId);
  return runtimeObjectPath(detail::kWindowSocketKind, hex);
}

int messageQueueFd() { return ThreadQueue::current()->fd(); }
bool messageQueuePending() { return ThreadQueue::current()->pending(); }
void wakeMessageQueue() { ThreadQueue::current()->wake(); }

void waitMessageQueue(DWORD timeoutMs) {
  // Clocks are compared by address. With a replaced clock the wait is left to that clock's
  // sleepMs, and the queue is not watched meanwhile.
  if (&clock() != &systemClock()) {
    clock().sleepMs(timeoutMs);
    return;
  }
  // INFINITE becomes -1, the value GetMessageA also passes to wait without a limit; 250 stays 250.
  ThreadQueue::current()->wait(timeoutMs == INFINITE ? -1 : static_cast<int>(timeoutMs));
}

}  // namespace winsys

DWORD GetCurrentThreadId() { return winsys::detail::currentThreadId(); }

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  // The name is checked before the table entry is built, because a std::string must not be made
  // from a null pointer.
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The entry holds its own copy of the name, so the caller's buffer may go afterwards. A name
  // that differs only in case from a registered one is refused.
  if (!winsys::detail::registerWindowClass({windowClass->lpszClassName, windowClass->lpfnWndProc,
                                            windowClass->hInstance})) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  static ATOM nextAtom = 0xC000;
  return nextAtom++;
}

// Existing windows of the class keep working, because each window record has its own copy of the
// procedure. The instance is not compared.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  if (className && winsys::detail::unregisterWindowClass(className)) return TRUE;
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // This is a copy, so another thread may unregister the class while the window is being made.
  const std::optional<winsys::detail::WindowClass> windowClass =
      className ? winsys::detail::findWindowClass(className) : std::nullopt;
  if (!windowClass) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  winsys::removeStaleRuntimeObjectsNowAndThen();
  std::shared_ptr<ThreadQueue> queue = ThreadQueue::current();
  DWORD id = 0;
  UniqueFd listener = listenAtFreshId(id);
  if (!listener) return nullptr;
  // The record goes in before WM_CREATE is sent, so that the procedure can already use its own
  // handle, for example to store user data with SetWindowLongPtrA.
  winsys::detail::insertWindow({id, queue->threadId(), queue, windowClass->proc, instance, parent, 0});
  queue->addWindowSocket(id, std::move(listener));

  const HWND window = hwndFromId(id);
  // The values follow the field order of the structure, nearly the reverse of the parameters:
  // height before width, y before x. The two name pointers are the caller's own.
  CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                       windowName, className, exStyle};
  // A result of -1 refuses the window. DestroyWindow then sends WM_DESTROY, so a procedure that
  // refuses still gets that message. The last error is set after it, so that nothing in the
  // destruction overwrites it.
  if (windowClass->proc(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return window;
}

BOOL DestroyWindow(HWND window) {
  // The record is a copy, so record->id stays usable after eraseWindow. Windows of other processes
  // are not in the table and fail here.
  const std::optional<winsys::detail::WindowRecord> record = winsys::detail::findWindow(hwndId(window));
  if (!record) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The socket is removed from the calling thread's queue below, so only the owning thread may go
  // on.
  if (!isOwnThread(*record)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // WM_DESTROY comes first, while the record still exists, so that the procedure can read its
  // window data and free what it points to.
  winsys::detail::callWindowProc(window, WM_DESTROY, 0, 0);
  winsys::detail::eraseWindow(record->id);
  ThreadQueue::current()->removeWindowSocket(record->id);
  return TRUE;
}

BOOL IsWindow(HWND window) {
  const DWORD id = hwndId(window);
  if (id == 0) return FALSE;
  if (winsys::detail::findWindow(id)) return TRUE;
  // A window of another process counts as existing when its socket accepts a connection; the
  // temporary connection closes at once.
  return static_cast<bool>(winsys::detail::connectToWindow(id));
}

// Writes *processId only when an owner is found. A caller that presets it to 0 can thus tell a
// window of another process from an unknown one, as both return 0.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  const DWORD id = hwndId(window);
  if (const std::optional<winsys::detail::WindowRecord> record = winsys::detail::findWindow(id)) {
    if (processId) *processId = static_cast<DWORD>(getpid());
    return record->thread;
  }
  // A window of another process: the process that listens on its socket. Its thread is not known
  // here, so the result stays 0.
  ucred owner{};
  socklen_t length = sizeof owner;
  const UniqueFd fd = id == 0 ? UniqueFd() : winsys::detail::connectToWindow(id);
  // On a connected Unix socket SO_PEERCRED gives the credentials recorded when the other side
  // called listen, hence the process that created the window.
  if (fd && getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &owner, &length) == 0 && owner.pid > 0 && processId)
    *processId = static_cast<DWORD>(owner.pid);
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

// A stored value may itself be 0, and success leaves the last error alone. To tell that 0 from an
// unknown window, clear the last error before the call.
LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  const std::optional<LONG_PTR> value = winsys::detail::windowLong(hwndId(window), index);
  if (!value) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return value.value_or(0);
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  const std::optional<LONG_PTR> old = winsys::detail::setWindowLong(hwndId(window), index, value);
  if (!old) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return old.value_or(0);
}

// The answer 0 lets WM_CREATE succeed, since only -1 refuses a window.
LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }

// There are three routes: without a window the message goes to the caller's own queue, for a
// window of this process to its owner's queue, and for another handle through sendToOtherProcess.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) {
    ThreadQueue::current()->post(MSG{nullptr, message, wParam, lParam, GetTickCount(), {0, 0}});
    return TRUE;
  }
  const std::optional<winsys::detail::WindowRecord> record = winsys::detail::findWindow(hwndId(window));
  if (!record)
    return ThreadQueue::current()->sendToOtherProcess(window, winsys::wire::kPost, message, wParam, lParam, nullptr,
                                                      0);
  // The record holds the queue weakly, so the queue may be gone while the record is still there.
  std::shared_ptr<ThreadQueue> owner = record->queue.lock();
  if (!owner) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  owner->post(MSG{window, message, wParam, lParam, GetTickCount(), {0, 0}});
  return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> queue = ThreadQueue::ofThread(threadId);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  // The message carries no window, so DispatchMessageA ignores it; the receiving loop must handle
  // it itself.
  queue->post(MSG{nullptr, message, wParam, lParam, GetTickCount(), {0, 0}});
  return TRUE;
}

void PostQuitMessage(int exitCode) { ThreadQueue::current()->postQuit(exitCode); }

BOOL SendMessageCallbackA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, SENDASYNCPROC callback,
                          ULONG_PTR data) {
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const std::optional<winsys::detail::WindowRecord> record = winsys::detail::findWindow(hwndId(window));
  if (!record)
    return ThreadQueue::current()->sendToOtherProcess(window, winsys::wire::kSend, message, wParam, lParam, callback,
                                                      data);
  // On the owning thread the procedure and the callback both run before this function returns. The
  // other routes return without the result.
  if (isOwnThread(*record)) {
    const LRESULT result = winsys::detail::callWindowProc(window, message, wParam, lParam).value_or(-1);
    if (callback) callback(window, message, data, result);
    return TRUE;
  }
  std::shared_ptr<ThreadQueue> owner = record->queue.lock();
  if (!owner) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Stays empty without a callback, so no completion is queued for the sender.
  std::function<void(LRESULT)> reply;
  if (callback) {
    // The sender's queue may be gone before the reply comes; the weak pointer does not prolong its
    // life, and the result is then dropped.
    std::weak_ptr<ThreadQueue> sender = ThreadQueue::current();
    // Everything is captured by value because the reply outlives this call. It queues the callback
    // at the sender instead of calling it directly.
    reply = [sender, callback, window, message, data](LRESULT result) {
      if (std::shared_ptr<ThreadQueue> queue = sender.lock()) queue->pushCompletion({callback, window, message, data, result});
    };
  }
  owner->pushSent({window, message, wParam, lParam, std::move(reply)});
  return TRUE;
}

// Without PM_REMOVE the message is asked for but not taken, so a later call can find it again.
BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeOptions) {
  return ThreadQueue::current()->peek(msg, window, filterMin, filterMax, (removeOptions & PM_REMOVE) != 0) ? TRUE
                                                                                                           : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  std::shared_ptr<ThreadQueue> queue = ThreadQueue::current();
  MSG local{};
  // A null msg still needs a target, because the message kind is read after the loop.
  LPMSG out = msg ? msg : &local;
  while (!queue->peek(out, window, filterMin, filterMax, true)) queue->wait(-1);
  // WM_QUIT gives FALSE and so ends a loop of the form while (GetMessageA(...)).
  return out->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
  ThreadQueue::current()->wait(-1);
  return TRUE;
}

// FALSE tells the caller that no character message was produced.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  // A window destroyed after its message was queued gives 0 here, not an error.
  return winsys::detail::callWindowProc(msg->hwnd, msg->message, msg->wParam, msg->lParam).value_or(0);
}
