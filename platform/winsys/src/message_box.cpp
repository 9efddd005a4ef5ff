/*
 * Routes message boxes to a replaceable sink instead of a screen. MessageBoxA and MessageBoxW both
 * build a UTF-8 or byte-string request and hand it to the current sink, whose return value becomes
 * the button pressed. Without a replacement, boxes go to standard error and get a fixed answer;
 * the recording sink keeps them for later inspection.
 */
#include "winsys/message_box.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "winsys/utf16.h"

namespace winsys {
namespace {

// Null selects the default sink. The pointer is not owned: a replacement must outlive its
// installation and any show() still running on it.
std::atomic<MessageBoxSink*> current{nullptr};

MessageBoxSink& defaultSink() {
  static StderrMessageBoxSink* instance = new StderrMessageBoxSink;  // usable from static destructors
  return *instance;
}

MessageBoxSink& sink() {
  MessageBoxSink* s = current.load(std::memory_order_acquire);
  return s ? *s : defaultSink();
}

}  // namespace

int StderrMessageBoxSink::show(const MessageBoxRequest& request) {
  std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
  // The mask drops icon and other flag bits, leaving the button set. Sets not listed, such as
  // OK/Cancel, answer IDOK.
  switch (request.type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

struct RecordingMessageBoxSink::State {
  mutable std::mutex mutex;
  std::vector<MessageBoxRequest> boxes;
  int answer;
};

RecordingMessageBoxSink::RecordingMessageBoxSink(int answer) : state_(new State) { state_->answer = answer; }
RecordingMessageBoxSink::~RecordingMessageBoxSink() = default;

int RecordingMessageBoxSink::show(const MessageBoxRequest& request) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->boxes.push_back(request);
  return state_->answer;
}

// Returns a copy made under the lock, so the caller can read it while other threads add boxes.
std::vector<MessageBoxRequest> RecordingMessageBoxSink::boxes() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->boxes;
}

void setMessageBoxSink(MessageBoxSink* replacement) { current.store(replacement, std::memory_order_release); }

// Remembers the sink it displaces and puts it back on destruction, so nested scopes must end in
// reverse order.
ScopedMessageBoxSink::ScopedMessageBoxSink(MessageBoxSink& replacement) : previous_(current.exchange(&replacement)) {}
ScopedMessageBoxSink::~ScopedMessageBoxSink() { current.store(previous_); }

}  // namespace winsys

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return winsys::sink().show({owner, text ? text : "", caption ? caption : "Error", type});
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  const std::string narrowText = text ? winsys::utf16ToUtf8(text) : std::string();
  const std::string narrowCaption = caption ? winsys::utf16ToUtf8(caption) : std::string("Error");
  return winsys::sink().show({owner, narrowText, narrowCaption, type});
}
