// The request side of the player logic: connect, actions and queries.
#include <QPoint>
#include <cctype>
#include <cstdlib>

#include "com/hresult.h"
#include "error_messages.h"
#include "main_frame.h"
#include "memo_logic.h"
#include "movie_ctl.h"
#include "movie_view.h"
#include "picture_saver.h"
#include "player_protocol.h"
#include "player_strings.h"
#include "root_manager.h"
#include "wox/interproc_sender.h"
#include "wox/memstream.h"

namespace memo {

namespace {
// Receiver parts are letters, digits and '_' (as the transport names them).
bool isValidReceiverPart(const std::string& name) {
  // An empty name has to be turned away here, because the loop below would find nothing wrong with
  // it.
  if (name.empty()) return false;
  // The loop variable is unsigned char because isalnum is defined only for unsigned char values
  // and EOF; a plain char can be negative for bytes above 127.
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_') return false;
  return true;
}

// Used twice: onRequest reads a string after these codes, and runAction reports a thrown exception
// as E_FAIL for them alone. Adding a code here changes both the request layout and the failure
// answer.
bool actionHasArgument(std::int16_t code) {
  return code == ACTION_SAVE_IMAGE || code == ACTION_OPEN_SOURCE || code == ACTION_RELEASE_SOURCE;
}

void writeInt(std::ostream& out, std::int32_t value) { wox::writeValue(out, value); }

// The process of the page behind a receiver; 0 when it cannot be told.
winsys::ProcessIdentity processOfReceiver(wox::InterProcMsgSender& sender) {
  try {
    sender.refresh();
    DWORD process = 0;
    GetWindowThreadProcessId(sender.getWindow(), &process);
    return winsys::processIdentityOf(process);
  } catch (...) {
    return 0;
  }
}

// detach hands the buffer to this function, which copies it and frees it with std::free. A reply
// longer than maxReply is cut, not refused: 300 bytes with a limit of 256 leave the first 256.
void handOver(wox::omemstream& out, std::vector<char>& reply, unsigned maxReply) {
  unsigned size = 0;
  char* bytes = out.detach(size);
  if (size > maxReply) size = maxReply;
  reply.assign(bytes, bytes + size);
  std::free(bytes);
}
}  // namespace

int MemoLogic::open(const std::string& sourceName, std::string* text) {
  MainFrame* mainFrame = frame();
  if (mainFrame && mainFrame->isMinimized()) mainFrame->postRestore();
  MovieView* v = view();
  // This failure stands when there is no view, so the caller then gets an error text as well.
  int result = E_FAIL;
  if (v) {
    try {
      result = v->open(sourceName);
    } catch (...) {
      result = E_FAIL;
    }
    // The layout runs only for a source that opened, and an exception from it turns the successful
    // open into a failure.
    if (result == 0) {
      try {
        v->layout(0, true);
      } catch (...) {
        result = E_FAIL;
      }
    }
  }
  // Both zoom values go back to 1.0 whether or not the source opened.
  zoom_ = 1.0;
  previousZoom_ = 1.0;
  if (result != 0 && text) {
    int id = 0;
    // The first argument is true for a name such as "clip.avi" and false for an empty one or one
    // starting with '@', so the same result code can lead to different messages. On success the
    // caller's text stays untouched.
    hresultToMessageId(!sourceName.empty() && sourceName[0] != '@', result, &id);
    *text = loadText(static_cast<unsigned>(id));
  }
  return result;
}

void MemoLogic::runAction(std::int16_t code, const std::string& argument, int& result, std::string& text) {
  result = 0;
  MainFrame* mainFrame = frame();
  MovieView* v = view();
  MovieCtl* source = v ? v->source() : nullptr;
  try {
    // The exception must not reach onRequest, whose own handler would clear the reply; caught
    // here, the requester still gets a result and a text.
    perform(code, argument, result, text, mainFrame, v, source);
  } catch (...) {
    // An operation that throws ends there; only the codes that report a result report the failure.
    if (actionHasArgument(code)) result = E_FAIL;
  }
}

// A missing frame, view or source makes its action do nothing, and result keeps the 0 set by
// runAction: play without a view still answers 0. Only saving and opening set result, and only
// opening can fill text.
void MemoLogic::perform(std::int16_t code, const std::string& argument, int& result, std::string& text,
                        MainFrame* mainFrame, MovieView* v, MovieCtl* source) {
  switch (code) {
    case ACTION_SAVE_IMAGE:
      result = savePicture(context(), argument.c_str());
      break;
    case ACTION_SHOW_WINDOW:
      if (mainFrame) mainFrame->showNoActivate();
      break;
    case ACTION_HIDE_WINDOW:
      if (mainFrame) mainFrame->hide();
      break;
    case ACTION_CLOSE_PLAYER:
      closeMainFrame();
      break;
    case ACTION_PLAY:
      if (v) v->play();
      break;
    case ACTION_PAUSE:
      if (v) v->pauseOrStop();
      break;
    case ACTION_STOP:
      if (v) v->stop();
      break;
    case ACTION_OPEN_SOURCE:
      result = open(argument, &text);
      break;
    case ACTION_SCALE_UP:
      scaleUp();
      break;
    case ACTION_SCALE_DOWN:
      scaleDown();
      break;
    case ACTION_BRIGHTEN:
      if (source) source->brightness(+1);
      break;
    case ACTION_DARKEN:
      if (source) source->brightness(-1);
      break;
    case ACTION_AUTO_FOCUS:
      if (source) source->focus(0);
      break;
    case ACTION_CAMERA_ZOOM_IN:
      // With MovieCtlZamoOCX this returns after the whole move, 1100 ms of pauses included (50 +
      // 1000 + 50), and the reply is written only then.
      if (source) source->zoom(+1);
      break;
    case ACTION_CAMERA_ZOOM_OUT:
      if (source) source->zoom(-1);
      break;
    default:
      break;
  }
}

// A request is one kind byte followed by that kind's fields. Early returns leave reply as it was
// passed in, so the caller has to supply it empty.
void MemoLogic::onRequest(const std::vector<char>& request, std::vector<char>& reply, unsigned maxReply) {
  // Every reply is handed over only at the end: a request that cannot be read gets an empty reply
  // and changes nothing.
  try {
    wox::imemstream in(request.data(), static_cast<unsigned>(request.size()));
    wox::omemstream out(kMessageBufferSize);
    std::uint8_t kind = 0;
    wox::readValue(in, kind);
    if (!in) return;
    if (kind == MSG_KIND_CONNECT) {
      std::string receiverPart;
      wox::readString(in, receiverPart);
      // The name is checked before sender_ is touched, so a malformed connect keeps the existing
      // connection.
      if (!in || !isValidReceiverPart(receiverPart)) return;
      sender_ = std::make_shared<wox::InterProcMsgSender>(kPlayerProcessName, receiverPart, kMessageBufferSize);
      hostWatch_.watch(processOfReceiver(*sender_));
      writeInt(out, 0);
    } else if (kind == MSG_KIND_ACTION) {
      std::int16_t code = 0;
      wox::readValue(in, code);
      std::string argument;
      // The argument is read before anything is performed, so a request cut short inside it has no
      // effect. Bytes after a code that takes no argument are ignored.
      if (in && actionHasArgument(code)) wox::readString(in, argument);
      if (!in) return;
      int result = 0;
      std::string text;
      runAction(code, argument, result, text);
      writeInt(out, result);
      wox::writeString(out, text);
    } else if (kind == MSG_KIND_QUERY) {
      // A query code is one byte, whereas an action code takes two.
      std::uint8_t code = 0;
      wox::readValue(in, code);
      std::int32_t reserved[4];
      // This query must bring 16 more bytes (four 32-bit values). They are only consumed; with 15
      // the read fails and no reply is made.
      if (in && code == QUERY_RESERVED_18) in.read(reinterpret_cast<char*>(reserved), sizeof reserved);
      if (!in) return;
      MovieView* v = view();
      // For queries the result follows the values, while an action's reply starts with it.
      int result = 0;
      switch (code) {
        case QUERY_STATE:
          writeInt(out, v ? v->getState() : PLAYER_STATE_CLOSED);
          break;
        case QUERY_CAPABILITIES: {
          int flags = 0;
          result = v ? v->getCapabilities(&flags) : E_FAIL;
          writeInt(out, flags);
          break;
        }
        case QUERY_FILL_COLOR: {
          int colour = 0;
          result = v ? v->getFillColour(&colour) : E_FAIL;
          // A failed query still sends a value, 0, so the result stays at the same offset in the
          // reply.
          writeInt(out, result == 0 ? colour : 0);
          break;
        }
        case QUERY_MAIN_WINDOW:
          writeInt(out, frame() ? static_cast<std::int32_t>(hwndId(frame()->window())) : 0);
          break;
        case QUERY_IMAGE_RECT: {
          int size[2] = {0, 0};
          RECT shown{};
          if (v) {
            v->getImageInfo(size, &shown);
            const QPoint origin = v->mapToGlobal(QPoint(0, 0));
            // The rectangle is moved from view to screen coordinates: with the view's origin at
            // (100, 50), left 0, top 10, right 320, bottom 250 become 100, 60, 420, 300. Without a
            // view all six values are 0.
            shown = RECT{shown.left + origin.x(), shown.top + origin.y(), shown.right + origin.x(),
                         shown.bottom + origin.y()};
          }
          for (std::int32_t value : {size[0], size[1], shown.left, shown.top, shown.right, shown.bottom})
            writeInt(out, value);
          break;
        }
        case QUERY_SOURCE_NAME:
          wox::writeString(out, v ? v->getSourceName() : std::string(kCameraSourceName));
          break;
        // An unknown query code is answered with the result 0 alone.
        default:
          break;
      }
      writeInt(out, result);
    } else {
      return;
    }
    // A reply that did not fit the output stream is dropped whole.
    if (!out) return;
    handOver(out, reply, maxReply);
  } catch (...) {
    reply.clear();
  }
}

}  // namespace memo
