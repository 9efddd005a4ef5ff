/*
 * Drives the separate player program through synchronous requests and takes its events back
 * through a receiver made here. A connect tells the player the receiver's name; events then arrive
 * in onData, and onEvent updates the stored state and calls the owner page. Commands without an
 * argument go through sendAction, which can hold them back while the page restarts a player that
 * has gone; commands with a string and queries simply fail in that case. Once a connected player
 * is found gone, its receiver is dropped and lost_ stays set until a connect succeeds or
 * closePlayer clears it.
 */
#include "videoplayerproxy.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "packagepaths.h"
#include "playerprotocol.h"
#include "qtglue/message_pump.h"
#include "topiczamoohc.h"
#include "winsys/clock.h"
#include "winsys/handles.h"
#include "winsys/process.h"
#include "winsys/process_liveness.h"
#include "wox/exception.h"
#include "wox/interproc_receiver.h"
#include "wox/interproc_sender.h"
#include "wox/memstream.h"

using namespace zamoprotocol;

namespace {

constexpr DWORD kConnectRetryMs = 500;
constexpr std::uint64_t kConnectLimitMs = 60000;
constexpr DWORD kSettleAfterStartMs = 300;
constexpr DWORD kOpenPollMs = 100;
constexpr int kOpenLimitMs = 30000;

// The program's own path goes first, as argv[0]. Closing the handle only gives up this side's hold
// on the process; the player runs on.
bool startDetached(const QString& program, const QStringList& arguments) {
  std::vector<std::string> argv{program.toLocal8Bit().toStdString()};
  for (const QString& argument : arguments) argv.push_back(argument.toLocal8Bit().toStdString());
  HANDLE process = winsys::startProcess(argv);
  if (!process) return false;
  CloseHandle(process);
  return true;
}

VideoPlayerProxy::Launcher& launcher() {
  static VideoPlayerProxy::Launcher current = startDetached;
  return current;
}

// Returned by reference so that setClock can replace the pointer. The clock is not owned: it must
// live until another one, or null, is set.
winsys::Clock*& waitClock() {
  static winsys::Clock* clock = nullptr;
  return clock;
}

winsys::Clock& proxyClock() { return waitClock() ? *waitClock() : winsys::clock(); }

boost::shared_ptr<VideoPlayerProxy>& processProxy() {
  static boost::shared_ptr<VideoPlayerProxy> proxy;
  return proxy;
}

// The detached buffer belongs to the caller, so it is freed here once its bytes have been copied.
std::vector<char> detachBytes(wox::omemstream& out) {
  unsigned size = 0;
  char* buffer = out.detach(size);
  std::vector<char> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// Reads count int32 values from the start of reply; false when the reply is shorter.
bool readInts(const std::vector<char>& reply, int count, std::int32_t* values) {
  // Two values need 8 bytes, seven need 28; bytes beyond that are ignored. An empty reply, which
  // is how query reports a failure, is refused here too.
  if (reply.size() < static_cast<std::size_t>(count) * 4) return false;
  std::memcpy(values, reply.data(), static_cast<std::size_t>(count) * 4);
  return true;
}

// The distance is taken in either direction, because a plain unsigned subtraction would wrap to a
// huge number if the clock stepped back slightly, and the wait would end at once.
std::uint64_t ticksApart(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

}  // namespace

boost::shared_ptr<VideoPlayerProxy> VideoPlayerProxy::instance() {
  boost::shared_ptr<VideoPlayerProxy>& proxy = processProxy();
  if (!proxy) proxy.reset(new VideoPlayerProxy);
  return proxy;
}

// Gives up only this reference. The proxy is destroyed, and the player told to close, when the
// last shared pointer to it goes.
void VideoPlayerProxy::releaseInstance() { processProxy().reset(); }

void VideoPlayerProxy::setClock(winsys::Clock* replacement) { waitClock() = replacement; }

std::uint64_t VideoPlayerProxy::nowMs() { return proxyClock().nowMs(); }

// Calling an empty std::function throws, so an empty replacement is turned into the real start.
void VideoPlayerProxy::setLauncher(Launcher replacement) {
  launcher() = replacement ? std::move(replacement) : Launcher(startDetached);
}

VideoPlayerProxy::VideoPlayerProxy()
    : sender_(new wox::InterProcMsgSender(kPlayerProcess, kPlayerReceiver, kMessageInitialSize)),
      state_(PLAYER_STATE_CLOSED) {
  // A player stopped while a request waits for it would hold the host until the request's time-out.
  sender_->setGiveUpWhen([this] { return winsys::processStopped(playerProcess_); });
}

// The close command can still call the owner page when the player turns out to be lost, so a page
// must take itself out with setOwner before it is destroyed.
VideoPlayerProxy::~VideoPlayerProxy() {
  closePlayer();
  dropReceiver();
}

std::string VideoPlayerProxy::receiverName() const { return receiver_ ? receiver_->getReceiverName() : std::string(); }

// The reply holds the player's result, then a text. Anything that goes wrong on the way,
// exceptions included, comes back as E_FAIL, so callers can't tell it from an E_FAIL sent by the
// player.
int VideoPlayerProxy::request(const char* bytes, unsigned length, std::string* text) {
  if (!sender_ || playerIsStopped()) return E_FAIL;
  try {
    const std::vector<char> message(bytes, bytes + length);
    std::vector<char> reply;
    sender_->request(message, reply, kRequestTimeoutMs);
    if (reply.size() < 4) return E_FAIL;
    wox::imemstream in(reply.data(), static_cast<unsigned>(reply.size()));
    std::int32_t result = 0;
    wox::readValue(in, result);
    if (text) wox::readString(in, *text);
    return result;
  } catch (...) {
    return E_FAIL;
  }
}

// Has three outcomes: sent, queued for a player being brought back, or refused. The flag reviving_
// is tested again after playerHasGone because the page may have called beginRevival in that call.
int VideoPlayerProxy::sendAction(short code, std::string* text) {
  // A command for a player that has gone has its page start it again; the command waits for it.
  if (!reviving_ && lostPlayer() && owner_) owner_->playerHasGone();
  // E_FAIL here means "not carried out yet": the code stays in deferred_ until endRevival hands it
  // over.
  if (reviving_) {
    deferred_.push_back(code);
    return E_FAIL;
  }
  if (lost_) return E_FAIL;
  wox::omemstream out(kMessageInitialSize);
  wox::writeValue(out, static_cast<std::uint8_t>(MSG_KIND_ACTION));
  wox::writeValue(out, static_cast<std::int16_t>(code));
  const std::vector<char> bytes = detachBytes(out);
  return request(bytes.data(), static_cast<unsigned>(bytes.size()), text);
}

// Never queued, since deferred_ keeps codes only and the argument would be lost. A lost player is
// not reported to the page from here either.
int VideoPlayerProxy::sendActionWithString(short code, const QString& argument, std::string* text) {
  if (lostPlayer()) return E_FAIL;
  wox::omemstream out(kMessageInitialSize);
  wox::writeValue(out, static_cast<std::uint8_t>(MSG_KIND_ACTION));
  wox::writeValue(out, static_cast<std::int16_t>(code));
  wox::writeString(out, argument.toLocal8Bit().toStdString());
  const std::vector<char> bytes = detachBytes(out);
  return request(bytes.data(), static_cast<unsigned>(bytes.size()), text);
}

// An empty reply is the only sign of failure, which is why it is cleared before the request and
// again after one that failed.
void VideoPlayerProxy::query(char code, std::vector<char>& reply) {
  reply.clear();
  if (!sender_ || lostPlayer() || playerIsStopped()) return;
  try {
    const std::vector<char> message{static_cast<char>(MSG_KIND_QUERY), code};
    if (!sender_->request(message, reply, kRequestTimeoutMs)) reply.clear();
  } catch (...) {
    reply.clear();
  }
}

// Needs the receiver from makeReceiver. It calls request directly, because sendAction would queue
// or refuse the very connect that ends a revival or a lost state.
int VideoPlayerProxy::sendConnect() {
  wox::omemstream out(kMessageInitialSize);
  wox::writeValue(out, static_cast<std::uint8_t>(MSG_KIND_CONNECT));
  wox::writeString(out, receiver_->getReceiverName());
  const std::vector<char> bytes = detachBytes(out);
  return request(bytes.data(), static_cast<unsigned>(bytes.size()), nullptr);
}

bool VideoPlayerProxy::playerIsThere() {
  try {
    return sender_ && sender_->refresh() && IsWindow(sender_->getWindow());
  } catch (...) {
    return false;
  }
}

bool VideoPlayerProxy::playerIsStopped() {
  try {
    if (!sender_->getWindow()) sender_->refresh();
    DWORD process = 0;
    GetWindowThreadProcessId(sender_->getWindow(), &process);
    // Kept for the sender's give-up test, which reads it while a request is waiting. Each request
    // and query passes through here first, so the test looks at the current player.
    playerProcess_ = process;
    return winsys::processStopped(process);
  } catch (...) {
    return false;
  }
}

// Without a receiver there is no connection to lose, so before the first connect this is false and
// requests are still tried. After a loss the receiver is gone, and later calls return the kept
// flag without looking for the player again.
bool VideoPlayerProxy::lostPlayer() {
  if (receiver_ && !playerIsThere()) {
    dropReceiver();
    lost_ = true;
  }
  return lost_;
}

int VideoPlayerProxy::connectPlayer(HWND parent) {
  // A receiver kept for a player that has gone (exited, crashed, killed) would only answer every
  // later request with a failure: it is dropped, and the player is found or started anew.
  if (receiver_ && playerIsThere()) return 0;
  return connectWithReceiver(parent, true);
}

int VideoPlayerProxy::connectOnce(HWND parent) { return connectWithReceiver(parent, false); }

// A failed attempt leaves starting_ set, so a later call can try again.
int VideoPlayerProxy::awaitStartingPlayer(std::uint64_t limitMs) {
  return starting_ ? connectWithReceiver(nullptr, false, limitMs) : 0;
}

// The new receiver is started before the connect is sent, since the connect carries its name. With
// retryMs at 0 one connect is sent; only after it fails may the player be started.
int VideoPlayerProxy::connectWithReceiver(HWND parent, bool startWhenAbsent, std::uint64_t retryMs) {
  if (receiver_) dropReceiver();
  int result = E_FAIL;
  try {
    makeReceiver(parent);
    result = retryMs > 0 ? retryConnect(retryMs) : sendConnect();
    // A stopped player still holds its single instance: a new one could not start.
    if (result != 0 && startWhenAbsent && !playerIsStopped()) result = startAndRetryConnect();
  } catch (...) {
    result = E_FAIL;
  }
  // A receiver is kept only for a connection that succeeded; lostPlayer and connectPlayer rely on
  // this.
  if (result != 0 && receiver_) dropReceiver();
  // A failed connect changes neither flag, so a lost player stays lost and its commands stay
  // refused.
  if (result == 0) lost_ = starting_ = false;
  return result;
}

void VideoPlayerProxy::makeReceiver(HWND parent) {
  receiver_.reset(new wox::InterProcMsgReceiver);
  receiver_->setAutoName(kPlayerProcess);
  // The pump works from the Qt event loop, so it is made only on the application's thread. It is
  // made once and kept through later reconnects.
  if (!pump_ && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
    pump_.reset(new qtglue::MessagePump);
  receiver_->start(nullptr, parent, this);
}

bool VideoPlayerProxy::launchPlayer() {
  const QString program = zamopaths::findPlayerProgram();
  // The one empty argument makes the player open the camera at once.
  if (program.isEmpty() || !launcher()(program, QStringList{QString()})) return false;
  starting_ = true;
  return true;
}

// The flag goes down first, so that commands passed to carryOut are sent and not queued again. The
// swap leaves deferred_ empty for the next revival.
std::vector<short> VideoPlayerProxy::endRevival() {
  reviving_ = false;
  std::vector<short> due;
  due.swap(deferred_);
  return due;
}

// Runs the commands in the order they were given and ignores their results. If the player is lost
// again and a new revival begins, the remaining ones go back into the queue.
void VideoPlayerProxy::carryOut(const std::vector<short>& commands) {
  std::string text;
  for (short code : commands) sendAction(code, &text);
}

// The settling pause follows only a start made here; a player that was already running is used
// without it.
int VideoPlayerProxy::startAndRetryConnect() {
  if (!launchPlayer()) return E_FAIL;
  const int result = retryConnect(kConnectLimitMs);
  if (result == 0) proxyClock().sleepMs(kSettleAfterStartMs);
  return result;
}

// The time is checked before the pause, so the last attempt may fall past the limit: with 60000
// ms, a failure at 59800 still sleeps 500 and tries once more at about 60300.
int VideoPlayerProxy::retryConnect(std::uint64_t limitMs) {
  const std::uint64_t started = proxyClock().nowMs();
  int result = sendConnect();
  while (result != 0 && ticksApart(proxyClock().nowMs(), started) <= limitMs) {
    proxyClock().sleepMs(kConnectRetryMs);
    result = sendConnect();
  }
  return result;
}

// A refused source throws before the wait begins. The state is read at the end because onEvent
// passes frames on only while state_ says playing.
int VideoPlayerProxy::open(const QString& source) {
  openSource(source);
  if (waitWhileClosed(kOpenLimitMs) != 0) return E_FAIL;
  state_ = getState();
  return 0;
}

int VideoPlayerProxy::openSource(const QString& source) {
  std::string text;
  const int result = sendActionWithString(ACTION_OPEN_SOURCE, source, &text);
  if (result == 0) return 0;
  if (!text.empty()) throw wox::UserRetryException(text);
  throw wox::UserRetryException(result);
}

// getState also gives 0 for a failed query, so a player that does not answer counts as still
// closed and is asked again until the time-out.
int VideoPlayerProxy::waitWhileClosed(int timeoutMs) {
  const std::uint64_t started = proxyClock().nowMs();
  for (int state = getState(); state == 0 || state == PLAYER_STATE_CLOSED; state = getState()) {
    if (ticksApart(proxyClock().nowMs(), started) > static_cast<std::uint64_t>(timeoutMs)) return E_FAIL;
    proxyClock().sleepMs(kOpenPollMs);
  }
  return 0;
}

int VideoPlayerProxy::releaseSource(const QString& name) {
  std::string text;
  return sendActionWithString(ACTION_RELEASE_SOURCE, name, &text);
}

int VideoPlayerProxy::saveImage(const QString& path) {
  std::string text;
  return sendActionWithString(ACTION_SAVE_IMAGE, path, &text);
}

int VideoPlayerProxy::play() {
  std::string text;
  return sendAction(ACTION_PLAY, &text);
}

int VideoPlayerProxy::pause() {
  std::string text;
  return sendAction(ACTION_PAUSE, &text);
}

int VideoPlayerProxy::stop() {
  std::string text;
  return sendAction(ACTION_STOP, &text);
}

// The result is ignored: 0 comes back even when the command was queued or refused.
int VideoPlayerProxy::showWindow() {
  std::string text;
  sendAction(ACTION_SHOW_WINDOW, &text);
  return 0;
}

int VideoPlayerProxy::hideWindow() {
  std::string text;
  sendAction(ACTION_HIDE_WINDOW, &text);
  return 0;
}

// Clearing lost_ makes the proxy look never connected, so a later command does not have the page
// start the player that was just closed.
int VideoPlayerProxy::closePlayer() {
  std::string text;
  sendAction(ACTION_CLOSE_PLAYER, &text);
  dropReceiver();
  lost_ = false;
  return 0;
}

int VideoPlayerProxy::scaleUp() {
  std::string text;
  return sendAction(ACTION_SCALE_UP, &text);
}

int VideoPlayerProxy::scaleDown() {
  std::string text;
  return sendAction(ACTION_SCALE_DOWN, &text);
}

int VideoPlayerProxy::brighten() {
  std::string text;
  return sendAction(ACTION_BRIGHTEN, &text);
}

int VideoPlayerProxy::darken() {
  std::string text;
  return sendAction(ACTION_DARKEN, &text);
}

int VideoPlayerProxy::autoFocus() {
  std::string text;
  return sendAction(ACTION_AUTO_FOCUS, &text);
}

int VideoPlayerProxy::zoomIn() {
  std::string text;
  return sendAction(ACTION_CAMERA_ZOOM_IN, &text);
}

int VideoPlayerProxy::zoomOut() {
  std::string text;
  return sendAction(ACTION_CAMERA_ZOOM_OUT, &text);
}

// The reply is the value followed by a result code: {2, 0} gives 2, while {2, 5} gives 0. The fill
// colour and main window replies have the same layout.
int VideoPlayerProxy::getState() {
  std::vector<char> reply;
  query(QUERY_STATE, reply);
  std::int32_t values[2];
  if (!readInts(reply, 2, values)) return 0;
  return values[1] == 0 ? values[0] : 0;
}

int VideoPlayerProxy::getFillColor(int& colour) {
  colour = 0;
  std::vector<char> reply;
  query(QUERY_FILL_COLOR, reply);
  std::int32_t values[2];
  if (!readInts(reply, 2, values)) return E_FAIL;
  if (values[1] == 0) colour = values[0];
  return values[1];
}

// The result code comes last, after two sizes and four edges. Both outputs are filled even when
// that code is not 0, and left untouched when the reply is too short.
int VideoPlayerProxy::getImageRect(int size[2], RECT& rect) {
  std::vector<char> reply;
  query(QUERY_IMAGE_RECT, reply);
  std::int32_t values[7];
  if (!readInts(reply, 7, values)) return E_FAIL;
  size[0] = values[0];
  size[1] = values[1];
  rect = RECT{values[2], values[3], values[4], values[5]};
  return values[6];
}

int VideoPlayerProxy::getMainWindow(int& window) {
  window = 0;
  std::vector<char> reply;
  query(QUERY_MAIN_WINDOW, reply);
  std::int32_t values[2];
  if (!readInts(reply, 2, values)) return E_FAIL;
  if (values[1] == 0) window = values[0];
  return values[1];
}

// Leaves lost_ and starting_ alone; each caller sets what the drop means.
int VideoPlayerProxy::dropReceiver() {
  receiver_.reset();
  return 0;
}

// A message is a kind byte, a zero byte, an event byte and the event's data. Malformed ones are
// ignored, and no exception gets out into the receiver that calls this.
void VideoPlayerProxy::onData(const std::vector<char>& message) {
  if (message.empty()) return;
  try {
    wox::imemstream in(message.data(), static_cast<unsigned>(message.size()));
    std::uint8_t kind = 0xFF;
    std::uint8_t zero = 0xFF;
    wox::readValue(in, kind);
    if (!in || kind != MSG_KIND_EVENT) return;
    wox::readValue(in, zero);
    if (!in || zero != 0) return;
    onEvent(in);
  } catch (...) {
  }
}

void VideoPlayerProxy::onEvent(std::istream& in) {
  std::uint8_t event = 0;
  wox::readValue(in, event);
  if (!in || event < 1 || event > 16) return;
  switch (event) {
    case EVENT_OPENED:
      state_ = getState();
      break;
    case EVENT_STATE_CHANGED: {
      std::int32_t state = 0;
      wox::readValue(in, state);
      if (!in) break;
      // Stored before the page is told, so that a page asking for storedState in that call sees
      // the new state.
      state_ = state;
      if (owner_) owner_->playerStateChanged(state);
      break;
    }
    case EVENT_NEW_FRAME:
      // Frames that arrive while the stored state is anything but playing, such as a late one
      // after a pause, don't reach the page.
      if (state_ == PLAYER_STATE_PLAYING && owner_) owner_->CallingSlots();
      break;
    default:
      break;
  }
}
