// The receiver window procedure: takes messages out of the sender's section and hands them to the
// window's listener.
#include <algorithm>
#include <cstring>

#include "interproc_internal.h"
#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/message_box.h"
#include "winsys/section.h"
#include "wox/exception.h"
#include "wox/interproc_messages.h"

namespace wox::interproc {
namespace {

// The sender's section, opened only when it exists; every access stays inside its real size.
class SenderSection {
public:
  explicit SenderSection(const std::string& name) {
    mapping_ = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    if (!mapping_)
      throw FatalException(WOX_LOCATED("OpenFileMapping failure:" + std::to_string(GetLastError()) +
                                       ", name = " + name));
    view_ = static_cast<char*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!view_) {
      const DWORD error = GetLastError();
      CloseHandle(mapping_);
      throw FatalException(WOX_LOCATED("MapViewOfFile failure:" + std::to_string(error)));
    }
    size_ = std::min(winsys::viewSize(view_), winsys::sectionSize(mapping_));
  }
  ~SenderSection() {
    UnmapViewOfFile(view_);
    CloseHandle(mapping_);
  }
  SenderSection(const SenderSection&) = delete;
  SenderSection& operator=(const SenderSection&) = delete;

  // The size the sender gave, checked against the section's real size.
  unsigned checkedSize(WPARAM claimed) const {
    if (claimed < 4 || claimed > size_)
      throw LogicError(WOX_LOCATED("invalid buffSize:" + std::to_string(claimed)));
    return static_cast<unsigned>(claimed);
  }
  // The message, its count checked against the size.
  std::vector<char> message(unsigned size) const {
    std::uint32_t count = 0;
    std::memcpy(&count, view_, sizeof count);
    if (count > size - 4)
      throw LogicError(WOX_LOCATED("invalid data buffSize = " + std::to_string(size) +
                                   ", messageSize = " + std::to_string(count)));
    return std::vector<char>(view_ + 4, view_ + 4 + count);
  }
  void clearReply() {
    const std::uint32_t none = 0;
    std::memcpy(view_, &none, sizeof none);
  }
  void writeReply(const char* bytes, std::size_t length, unsigned size) {
    const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(length, size - 4));
    std::memcpy(view_, &count, sizeof count);
    if (count != 0) std::memcpy(view_ + 4, bytes, count);
  }

private:
  HANDLE mapping_ = nullptr;
  char* view_ = nullptr;
  std::size_t size_ = 0;
};

LRESULT onDataMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::vector<char> bytes;
  {
    SenderSection section(sectionName(window, static_cast<DWORD>(lParam)));
    bytes = section.message(section.checkedSize(wParam));
  }
  const unsigned id = lifecycle::storeMessage(std::move(bytes));
  PostMessageA(window, WM_INTERPROC_DELIVER, message == WM_INTERPROC_DATA ? 1 : 0, static_cast<LPARAM>(id));
  return 0;
}

LRESULT onDeliverMessage(HWND window, WPARAM wParam, LPARAM lParam) {
  const std::vector<char> bytes = lifecycle::takeMessage(static_cast<unsigned>(lParam));
  InterProcMsgListener* listener = lifecycle::listenerOf(window);
  if (!listener) return 0;
  if (wParam == 1)
    listener->onData(bytes);
  else
    listener->onText(std::string(bytes.begin(), bytes.end()));
  return 0;
}

// resultOnThrow becomes 0 once an empty reply stands in the section: a listener that throws then
// answers empty instead of handing the sender its own request back.
LRESULT onRequestMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& resultOnThrow) {
  InterProcMsgListener* listener = lifecycle::listenerOf(window);
  if (!listener) return -1;
  SenderSection section(sectionName(window, static_cast<DWORD>(lParam)));
  const unsigned size = section.checkedSize(wParam);
  const std::vector<char> request = section.message(size);
  section.clearReply();
  resultOnThrow = 0;
  if (message == WM_INTERPROC_REQUEST_DATA) {
    std::vector<char> reply;
    listener->onRequest(request, reply, size - 4);
    section.writeReply(reply.data(), reply.size(), size);
  } else {
    const std::string reply = listener->onTextRequest(std::string(request.begin(), request.end()), size - 4);
    section.writeReply(reply.data(), reply.size(), size);
  }
  return 0;
}

LRESULT onPostMessage(HWND window, WPARAM wParam, LPARAM lParam) {
  InterProcMsgListener* listener = lifecycle::listenerOf(window);
  if (!listener) return -1;
  listener->onPost(wParam, lParam);
  return 0;
}

// A box is modal: while it shows, its event loop serves the next messages. A peer that keeps sending
// messages that fail (or a listener that keeps failing) would stack one box and one nested loop per
// message until the stack runs out; so a thread shows one such box at a time, and what fails
// meanwhile is only refused.
thread_local bool errorBoxShown = false;

void showError(const char* text) {
  if (errorBoxShown) return;
  struct Showing {
    Showing() { errorBoxShown = true; }
    ~Showing() { errorBoxShown = false; }
  } showing;
  MessageBoxA(nullptr, text, "ERROR", MB_OK);
}

}  // namespace

LRESULT receiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A message that fails its checks is refused, so that its sender sees the failure.
  LRESULT resultOnThrow = -1;
  try {
    switch (message) {
      case WM_INTERPROC_POST: return onPostMessage(window, wParam, lParam);
      case WM_INTERPROC_DATA:
      case WM_INTERPROC_TEXT: return onDataMessage(window, message, wParam, lParam);
      case WM_INTERPROC_DELIVER: return onDeliverMessage(window, wParam, lParam);
      case WM_INTERPROC_REQUEST_DATA:
      case WM_INTERPROC_REQUEST_TEXT: return onRequestMessage(window, message, wParam, lParam, resultOnThrow);
      default: return DefWindowProcA(window, message, wParam, lParam);
    }
  } catch (const Throwable& error) {
    showError(error.message().c_str());
  } catch (...) {
    showError("Caught unexpected exception in receiverProc");
  }
  return resultOnThrow;
}

}  // namespace wox::interproc
