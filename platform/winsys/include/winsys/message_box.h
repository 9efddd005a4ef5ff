#pragma once
// Message boxes go to a replaceable sink: stderr by default, a Qt message box once a GUI program has
// installed one (platform/qtglue), a recorder in tests.
#include <memory>
#include <string>
#include <vector>

#include "winsys/types.h"
#include "winsys/window.h"

// Buttons.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
// Icons.
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_ICONMASK = 0x000000F0;
// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

namespace winsys {

// One message box; texts in UTF-8.
struct MessageBoxRequest {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};

class MessageBoxSink {
public:
  virtual ~MessageBoxSink() = default;
  // Shows the box and returns the answer (IDOK ...).
  virtual int show(const MessageBoxRequest& request) = 0;
};

// Writes "caption: text" to stderr and answers the first button of the type (IDOK, IDABORT, IDYES,
// IDRETRY).
class StderrMessageBoxSink : public MessageBoxSink {
public:
  int show(const MessageBoxRequest& request) override;
};

// Keeps every box and answers a fixed value (IDOK unless told). Safe to use from any thread.
class RecordingMessageBoxSink : public MessageBoxSink {
public:
  explicit RecordingMessageBoxSink(int answer = IDOK);
  ~RecordingMessageBoxSink() override;
  int show(const MessageBoxRequest& request) override;
  std::vector<MessageBoxRequest> boxes() const;

private:
  struct State;
  std::unique_ptr<State> state_;
};

// The sink of the process for good (null puts back stderr). The sink must outlive its use.
void setMessageBoxSink(MessageBoxSink* sink);

// Replaces the sink while alive; restores the previous one when destroyed.
class ScopedMessageBoxSink {
public:
  explicit ScopedMessageBoxSink(MessageBoxSink& replacement);
  ~ScopedMessageBoxSink();
  ScopedMessageBoxSink(const ScopedMessageBoxSink&) = delete;
  ScopedMessageBoxSink& operator=(const ScopedMessageBoxSink&) = delete;

private:
  MessageBoxSink* previous_;
};

}  // namespace winsys
