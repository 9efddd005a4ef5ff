/*
 * Turns result codes into numbered messages and shows them in boxes, one box per text at a time.
 * showMessageText and showMessageById both build the text with formatResultMessage and hand it to
 * showMessageOnce, which keeps the text in the process-wide ErrorList while its box is open. The
 * result suffix is part of the listed text, so the same message with two different codes counts as
 * two texts.
 */
#include "error_messages.h"

#include <QString>
#include <algorithm>
#include <cstdio>

#include "com/hresult.h"
#include "player_strings.h"
#include "wox/guiutil.h"

namespace memo {

void hresultToMessageId(bool isFile, HRESULT result, int* id) {
  switch (static_cast<unsigned>(result)) {
    case 0x80040154u:
    case 0x8007007Eu:
      *id = IDS_VIDEO_START_FAILED;
      return;
    case 0x80040200u:
    case 0x80040201u:
    case 0x80040255u:
    case 0x80040265u:
      *id = isFile ? IDS_MOVIE_UNSUPPORTED : IDS_DEVICE_UNSUPPORTED;
      return;
    case 0xE8020006u:
      *id = IDS_DEVICE_NOT_FOUND;
      return;
    default:
      *id = isFile ? IDS_MOVIE_UNSUPPORTED : IDS_DEVICE_INIT_FAILED;
      return;
  }
}

namespace {
// This system has no catalogue of texts for result codes, so the generic message stands alone.
int startUpMessageId(HRESULT result) {
  switch (static_cast<unsigned>(result)) {
    case 0x80004005u: return IDS_PROCESS_FAILED;
    case 0x80040275u: return IDS_DEVICE_INIT_FAILED;
    case 0xE8020001u: return IDS_START_FAILED;
    case 0xE8020005u: return IDS_VIDEO_START_FAILED;
    case 0xE8020008u: return IDS_PICTURE_FAILED;
    default: return IDS_PROCESS_FAILED;
  }
}
}  // namespace

void formatResultMessage(std::string& out, HRESULT result, int id, const char* text) {
  if (text && *text) {
    out = text;
  } else {
    out = loadText(static_cast<unsigned>(id == -1 ? startUpMessageId(result) : id));
  }
  if (result != 0 && result != -1) {
    // 0x80040154 gives "-(80040154)": 11 characters and the terminator, which fit in 16.
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-(%08x)", static_cast<unsigned>(result));
    out += suffix;
  }
}

ErrorList& ErrorList::instance() {
  static ErrorList list;
  return list;
}

bool ErrorList::addIfAbsent(const std::string& text) {
  wox::ScopedLock guard(this);
  // One lock covers both the search and the insertion, so of two threads bringing the same text
  // only one gets true.
  if (std::find(texts_.begin(), texts_.end(), text) != texts_.end()) return false;
  texts_.push_back(text);
  return true;
}

void ErrorList::remove(const std::string& text) {
  wox::ScopedLock guard(this);
  auto it = std::find(texts_.begin(), texts_.end(), text);
  if (it != texts_.end()) texts_.erase(it);
}

bool ErrorList::contains(const std::string& text) {
  wox::ScopedLock guard(this);
  return std::find(texts_.begin(), texts_.end(), text) != texts_.end();
}

namespace {
std::u16string toUtf16(const char* text) {
  return text ? QString::fromUtf8(text).toStdU16String() : std::u16string();
}
}  // namespace

int showMessageOnce(HWND owner, const char* text, const char* caption, int type) {
  // A Qt message box is application-modal, so other windows take no input while it is shown.
  const std::string key = text ? text : "";
  // Null and empty text share the key "", so they also block each other.
  if (!ErrorList::instance().addIfAbsent(key)) return 0;
  // Takes the text off the list on every way out, including an exception from the box; a text left
  // listed would never be shown again. It refers to key, which is declared earlier and so outlives
  // it.
  struct Unlist {
    const std::string& key;
    ~Unlist() { ErrorList::instance().remove(key); }
  } unlist{key};
  wox::messageBox(owner, toUtf16(text), toUtf16(caption), type);
  return 0;
}

int showMessageText(HWND owner, const char* caption, int type, HRESULT result, int id, const char* text) {
  std::string message;
  formatResultMessage(message, result, id, text);
  return showMessageOnce(owner, message.c_str(), caption, type);
}

int showMessageById(HWND owner, int captionId, int type, HRESULT result, int id) {
  const std::string caption = captionId == -1 ? std::string() : loadText(static_cast<unsigned>(captionId));
  std::string message;
  formatResultMessage(message, result, id, nullptr);
  // Without a caption id the box gets a null caption, not an empty string.
  return showMessageOnce(owner, message.c_str(), captionId == -1 ? nullptr : caption.c_str(), type);
}

}  // namespace memo
