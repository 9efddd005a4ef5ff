#pragma once
// Tells the user when the shown camera page gets no picture: a page that plays but receives no frame
// for about a second shows a note over the picture until frames come again.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QLabel;
class QWidget;

class PictureWatch : public QObject {
  Q_OBJECT
public:
  // changed runs whenever the note comes or goes.
  explicit PictureWatch(std::function<void()> changed);
  ~PictureWatch() override;

  // Watches while the page is shown, the note placed over that widget; stop hides the note.
  void start(QWidget* over);
  void stop();
  // Whether the page asks for a live picture (a paused page expects none).
  void setExpecting(bool expecting);
  void frameArrived();
  // The player's state after a play: playing takes the note away until a quiet second brings it
  // back; not playing (the camera did not start) shows it at once, as for a pulled camera.
  void playAnswered(bool playing);
  bool pictureMissing() const { return m_missing; }

  // The note shows after this many ticks of the event loop without a frame. Time the host spends
  // in one call (a slow camera command) counts as one tick only.
  static constexpr int kTickMs = 250;
  static constexpr int kQuietTicks = 4;
  // One step of the watch (its timer's; tests call it by hand).
  void tick();

private:
  void setMissing(bool missing);
  void placeNote();

  std::function<void()> m_changed;
  QTimer m_timer;
  QPointer<QWidget> m_over;
  QPointer<QLabel> m_note;
  bool m_expecting = false;
  bool m_missing = false;
  int m_quietTicks = 0;
};
