#pragma once
// Brings back a player that has gone while its page is shown, without holding the host: the player
// is started, connected and opened in steps on the event loop, so the host keeps answering meanwhile.
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace wox {
class Exception;
}

// Why the player refused to open: its own text, else its result code.
QString openFailureReason(const wox::Exception& refused);

class PlayerRevival : public QObject {
  Q_OBJECT
public:
  using Done = std::function<void()>;
  using Failed = std::function<void(const QString& reason)>;

  PlayerRevival(Done done, Failed failed);

  // Starts over with the player started anew for the source; the proxy keeps the commands given
  // meanwhile until the end.
  void start(const QString& source);
  // Stops where it is; the commands kept meanwhile are forgotten.
  void cancel();
  bool running() const { return m_running; }

private:
  void after(int delayMs, std::function<void()> step);
  void tryConnect();
  void openUnlessOpen();
  void openSource();
  void waitWhileClosed();
  void fail(const QString& reason);

  Done m_done;
  Failed m_failed;
  QString m_source;
  bool m_running = false;
  bool m_launched = false;
  std::uint64_t m_since = 0;
  QTimer m_timer;
  std::function<void()> m_next;
};
