#pragma once
// A capture asked for while the player was gone: it waits for the player to be started again and is
// taken with the first frame the new player sends, or given up when none comes within the wait.
#include <QObject>
#include <QTimer>
#include <functional>

class PendingCapture : public QObject {
  Q_OBJECT
public:
  static constexpr int kFrameWaitMs = 5000;

  // giveUp runs when the player came back but sent no frame within the wait.
  explicit PendingCapture(std::function<void()> giveUp);

  // The player is being started again for the capture.
  void ask() { m_asked = true; }
  // The player is back: the wait for its first frame begins.
  void awaitFrame();
  // A frame came: true when the capture was waiting for it (and is due now).
  bool takeFrame();
  void cancel();
  // The end of the wait (its timer's; tests call it by hand).
  void expire();

private:
  std::function<void()> m_giveUp;
  QTimer m_timer;
  bool m_asked = false;
  bool m_waiting = false;
};
