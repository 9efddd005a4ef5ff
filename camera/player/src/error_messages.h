#pragma once
// Numbered error messages: choosing the message of a result code, formatting it, and showing each
// text at most once at a time.
#include <string>
#include <vector>

#include "winsys/types.h"
#include "winsys/window.h"
#include "wox/lockable.h"

namespace memo {

// Result codes of the player's own start-up and source failures.
constexpr HRESULT kStartUpFailed = static_cast<HRESULT>(0xE8020001u);
constexpr HRESULT kVideoStartFailed = static_cast<HRESULT>(0xE8020005u);
constexpr HRESULT kDeviceNotFound = static_cast<HRESULT>(0xE8020006u);
constexpr HRESULT kPictureFailed = static_cast<HRESULT>(0xE8020008u);
constexpr HRESULT kEndProgram = static_cast<HRESULT>(0x68020000);

// The message id for a failed open: isFile when the source was a file, else a device.
void hresultToMessageId(bool isFile, HRESULT result, int* id);

// out = text when given and not empty, else the table text of id, or, for id -1, the start-up
// message chosen by result. Results other than 0 and -1 append "-(<result as 8 hex digits>)".
void formatResultMessage(std::string& out, HRESULT result, int id, const char* text);

// The texts now shown in message boxes, shared by every thread of the process.
class ErrorList : public wox::LockableObject {
public:
  static ErrorList& instance();
  // Adds text unless it is listed already; false then.
  bool addIfAbsent(const std::string& text);
  void remove(const std::string& text);
  bool contains(const std::string& text);

private:
  ErrorList() = default;
  std::vector<std::string> texts_;
};

// Shows text in a message box (caption may be null; type -1 is passed on) unless the same text is on
// screen already. Returns 0.
int showMessageOnce(HWND owner, const char* text, const char* caption, int type);
// formatResultMessage, then showMessageOnce.
int showMessageText(HWND owner, const char* caption, int type, HRESULT result, int id, const char* text);
// Caption from the string table (captionId -1: none); the text as formatResultMessage chooses it.
int showMessageById(HWND owner, int captionId, int type, HRESULT result, int id);

}  // namespace memo
