/*
 * Plays the player's side of the link on one thread with a message loop, and lets a test script
 * its answers and read back what it was asked. A request passes from the listener to handle, which
 * records it, builds the reply from the settings and may send events before it returns. A test's
 * own notifications take another path: notify queues them and wakes the loop, which sends them.
 * The mutex guards what both threads touch; the sender is left to the player's thread and exists
 * only after an accepted connect.
 */
#include "fakeplayer.h"

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <cstring>
#include <memory>

#include "winsys/window.h"
#include "wox/interproc_listener.h"
#include "wox/interproc_receiver.h"
#include "wox/interproc_sender.h"
#include "wox/memstream.h"

namespace {

constexpr UINT kSendQueued = WM_APP + 40;

// Appends the four bytes in the machine's own order: on a little-endian machine 4 becomes 04 00 00
// 00.
void put32(Bytes& out, std::int32_t value) {
  const char* p = reinterpret_cast<const char*>(&value);
  out.insert(out.end(), p, p + 4);
}

}  // namespace

Bytes wire(std::initializer_list<int> values) {
  Bytes bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// "ok" becomes 02 00 00 00 6F 6B; there is no terminating zero, and an empty text is just the four
// count bytes.
Bytes wireString(const std::string& text) {
  Bytes bytes;
  put32(bytes, static_cast<std::int32_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

struct FakePlayer::Listener : wox::InterProcMsgListener {
  explicit Listener(FakePlayer* player) : player(player) {}
  void onRequest(const std::vector<char>& request, std::vector<char>& reply, unsigned) override {
    player->handle(request, reply);
  }
  FakePlayer* player;
};

FakePlayer::FakePlayer() : FakePlayer(Settings()) {}

FakePlayer::FakePlayer(const Settings& settings) : settings_(settings) {
  std::promise<bool> started;
  std::future<bool> ready = started.get_future();
  thread_ = std::thread([this, &started] { run(&started); });
  ready.get();
}

// WM_QUIT ends the GetMessage loop; the join keeps the members alive until the thread has stopped
// using them.
FakePlayer::~FakePlayer() {
  PostThreadMessageA(static_cast<DWORD>(threadId_), WM_QUIT, 0, 0);
  thread_.join();
}

void FakePlayer::run(std::promise<bool>* started) {
  threadId_ = GetCurrentThreadId();
  Listener listener(this);
  wox::InterProcMsgReceiver receiver("ZamoPlayer", "action", true);
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here on
  // Fulfilled only after the thread id and the queue exist, so a post made once the constructor
  // returns has somewhere to go.
  started->set_value(receiver.start(nullptr, nullptr, &listener));
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // Posted to the thread and not to a window, so it must be handled here: DispatchMessageA would
    // drop it.
    if (msg.message == kSendQueued) {
      std::vector<std::pair<Bytes, std::promise<bool>*>> queued;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Emptied in one swap so that the sends run without the mutex, which handle and configure
        // also need.
        queued.swap(outbox_);
      }
      for (auto& item : queued) item.second->set_value(sendNow(item.first));
      continue;
    }
    DispatchMessageA(&msg);
  }
  delete static_cast<wox::InterProcMsgSender*>(sender_);
  sender_ = nullptr;
}

bool FakePlayer::sendNow(const Bytes& message) {
  auto* sender = static_cast<wox::InterProcMsgSender*>(sender_);
  return sender && sender->send(message, 180000);
}

// Only an event with bit 0x08 carries the state: 0x08 with state 3 goes out as 02 00 08 03 00 00
// 00, 0x01 as three bytes.
void FakePlayer::sendEvent(std::uint8_t event, int state) {
  Bytes message = wire({2, 0, event});
  if (event & 0x08) put32(message, state);
  sendNow(message);
}

// The queue holds a pointer to the promise on this stack, so the method must not return before the
// player's thread has set it. Call it from another thread: on the player's own, the loop below
// would swallow the wake-up and never end.
bool FakePlayer::notify(const Bytes& message, bool throughEventLoop) {
  std::promise<bool> done;
  std::future<bool> result = done.get_future();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outbox_.emplace_back(message, &done);
  }
  PostThreadMessageA(static_cast<DWORD>(threadId_), kSendQueued, 0, 0);
  // The player's send waits until this thread takes the message: serve the queue meanwhile.
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    if (throughEventLoop) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      continue;
    }
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageA(&msg);
    } else {
      result.wait_for(std::chrono::milliseconds(1));
    }
  }
  return result.get();
}

// The change runs under the mutex, so it must not call back into methods that lock it, such as
// requests().
void FakePlayer::configure(const std::function<void(Settings&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  change(settings_);
}

std::vector<Bytes> FakePlayer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// The bytes 01 09 00 give 109 and 03 08 gives 8; connects and requests too short to hold a code
// are left out.
std::vector<int> FakePlayer::codes() const {
  std::vector<int> result;
  for (const Bytes& request : requests()) {
    if (request.size() >= 3 && request[0] == 1) {
      std::int16_t code = 0;
      std::memcpy(&code, request.data() + 1, 2);
      result.push_back(100 + code);
    } else if (request.size() >= 2 && request[0] == 3) {
      result.push_back(static_cast<unsigned char>(request[1]));
    }
  }
  return result;
}

// Compares whole requests, so an action with an argument matches only with the same argument
// bytes.
int FakePlayer::countOf(const Bytes& request) const {
  int count = 0;
  for (const Bytes& seen : requests()) count += seen == request ? 1 : 0;
  return count;
}

void FakePlayer::clearRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
}

int FakePlayer::connects() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connects_;
}

std::string FakePlayer::connectedReceiver() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return receiverPart_;
}

void FakePlayer::handle(const Bytes& request, Bytes& reply) {
  std::unique_lock<std::mutex> lock(mutex_);
  requests_.push_back(request);
  Settings& s = settings_;
  if (request.empty()) return;
  wox::imemstream in(request.data(), static_cast<unsigned>(request.size()));
  std::uint8_t kind = 0;
  wox::readValue(in, kind);
  if (kind == 0) {
    ++connects_;
    // The count runs from construction and includes refused connects: with refuseConnects 2 the
    // third is the first accepted. A refused one keeps the earlier receiver and sender.
    if (connects_ <= s.refuseConnects) return;
    std::string part;
    wox::readString(in, part);
    receiverPart_ = part;
    delete static_cast<wox::InterProcMsgSender*>(sender_);
    sender_ = new wox::InterProcMsgSender("ZamoPlayer", part, 1024);
    put32(reply, 0);
    return;
  }
  if (kind == 3) {
    std::uint8_t code = 0;
    wox::readValue(in, code);
    if (s.truncateQueries) {
      reply = wire({0, 0});
      return;
    }
    switch (code) {
      case 0:
        put32(reply, s.state);
        put32(reply, s.stateResult);
        break;
      case 5:
        put32(reply, s.fillResult == 0 ? s.fillColour : 0);
        put32(reply, s.fillResult);
        break;
      case 6:
        put32(reply, s.mainWindow);
        put32(reply, s.mainWindowResult);
        break;
      case 8:
        for (int value : s.imageRect) put32(reply, value);
        break;
      case 20:
        reply = wireString("@Zamo");
        put32(reply, 0);
        break;
      default:
        put32(reply, 0);
    }
    return;
  }
  if (kind != 1) return;
  std::int16_t code = 0;
  wox::readValue(in, code);
  std::string argument;
  if (code == 0 || code == 9 || code == 25) wox::readString(in, argument);
  int result = 0;
  std::string text;
  // Collected here and sent at the end, once the mutex is free.
  std::vector<std::pair<std::uint8_t, int>> events;
  // Stays silent when the state is already the wanted one: a play in state 4 notifies nothing.
  const auto changeState = [&](int state) {
    if (state != s.state) {
      s.state = state;
      events.emplace_back(0x08, state);
    }
  };
  switch (code) {
    case 0:
      if (s.stillColour.isValid()) {
        QImage still(4, 3, QImage::Format_RGB32);
        still.fill(s.stillColour);
        still.save(QString::fromLocal8Bit(argument.c_str()), "PNG");
      }
      break;
    case 4:
      // With eventsOnActions off the state stays as it was too, not just the notification.
      if (s.eventsOnActions && !s.playFails) changeState(4);
      break;
    case 5:
      if (s.eventsOnActions) changeState(3);
      break;
    case 6:
      if (s.eventsOnActions) {
        // Sent even when the state is already 2, and ahead of the state change.
        events.emplace_back(0x01, 0);
        changeState(2);
      }
      break;
    case 9:
      result = s.openResult;
      text = s.openText;
      if (result == 0 && s.eventsOnActions) {
        changeState(4);
        events.emplace_back(0x02, 0);
      }
      break;
    default:
      break;
  }
  put32(reply, result);
  const Bytes textBytes = wireString(text);
  reply.insert(reply.end(), textBytes.begin(), textBytes.end());
  // A receiver may answer an event with a new request, and handle would then need this mutex. The
  // events go out before handle returns, so they precede the action's own reply.
  lock.unlock();
  for (const auto& event : events) sendEvent(event.first, event.second);
}
