/*
 * Brings the player back as a chain of steps run by one single-shot timer: connect, launch once if
 * the first try fails, retry, open the source unless it is open, then poll until the player is no
 * longer closed. The run ends in m_done or in fail. m_since first times the connecting and is set
 * anew for the opening.
 */
#include "playerrevival.h"

#include "playerprotocol.h"
#include "videoplayerproxy.h"
#include "wox/exception.h"

namespace {

// As long as the page's own start-up would wait.
constexpr int kConnectRetryMs = 500;
constexpr std::uint64_t kConnectLimitMs = 60000;
constexpr int kSettleAfterStartMs = 300;
constexpr int kOpenPollMs = 100;
constexpr std::uint64_t kOpenLimitMs = 30000;

}  // namespace

QString openFailureReason(const wox::Exception& refused) {
  if (!refused.message().empty()) return QString::fromLocal8Bit(refused.message().c_str());
  // The unsigned cast gives a negative code its plain hex digits: -2147467259 becomes 80004005.
  const QString code = QString::number(static_cast<quint32>(refused.code()), 16).rightJustified(8, QLatin1Char('0'));
  return QStringLiteral("the player answered 0x") + code;
}

PlayerRevival::PlayerRevival(Done done, Failed failed) : m_done(std::move(done)), m_failed(std::move(failed)) {
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, [this] {
    if (m_running && m_next) m_next();
  });
}

void PlayerRevival::start(const QString& source) {
  m_source = source;
  m_running = true;
  m_launched = false;
  m_since = VideoPlayerProxy::nowMs();
  VideoPlayerProxy::instance()->beginRevival();
  after(0, [this] { tryConnect(); });
}

void PlayerRevival::cancel() {
  m_timer.stop();
  // Cancelling an idle revival leaves the proxy alone.
  if (!m_running) return;
  m_running = false;
  VideoPlayerProxy::instance()->endRevival();
}

void PlayerRevival::after(int delayMs, std::function<void()> step) {
  m_next = std::move(step);
  m_timer.start(delayMs);
}

void PlayerRevival::tryConnect() {
  const boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
  if (proxy->connectOnce(nullptr) == 0) {
    // A player launched in this run gets 300 ms before its first state request; one that was
    // already there is asked on the next pass of the event loop.
    after(m_launched ? kSettleAfterStartMs : 0, [this] { openUnlessOpen(); });
    return;
  }
  if (!m_launched) {
    m_launched = true;
    if (!proxy->launchPlayer()) return fail(QStringLiteral("the player could not be started"));
  } else if (VideoPlayerProxy::nowMs() - m_since > kConnectLimitMs) {
    return fail(QStringLiteral("the player did not answer"));
  }
  after(kConnectRetryMs, [this] { tryConnect(); });
}

void PlayerRevival::openUnlessOpen() {
  m_since = VideoPlayerProxy::nowMs();
  // A player started anew opens the camera by itself; opening it again would hold the host as long.
  const int state = VideoPlayerProxy::instance()->getState();
  // State 0 counts as closed here and in waitWhileClosed.
  if (state != 0 && state != zamoprotocol::PLAYER_STATE_CLOSED) return waitWhileClosed();
  openSource();
}

void PlayerRevival::openSource() {
  try {
    VideoPlayerProxy::instance()->openSource(m_source);
  } catch (const wox::Exception& refused) {
    return fail(openFailureReason(refused));
  }
  after(0, [this] { waitWhileClosed(); });
}

void PlayerRevival::waitWhileClosed() {
  const boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
  const int state = proxy->getState();
  if (state == 0 || state == zamoprotocol::PLAYER_STATE_CLOSED) {
    if (VideoPlayerProxy::nowMs() - m_since > kOpenLimitMs) return fail(QStringLiteral("the camera did not open"));
    return after(kOpenPollMs, [this] { waitWhileClosed(); });
  }
  proxy->refreshState();
  // The proxy's revival is left open here, unlike in cancel: the page's done callback calls
  // endRevival itself to collect the kept commands.
  m_running = false;
  m_done();
}

void PlayerRevival::fail(const QString& reason) {
  // Cancelled first, so running() is already false when the failure callback runs.
  cancel();
  m_failed(reason);
}
