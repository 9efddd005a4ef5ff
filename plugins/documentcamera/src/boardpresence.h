#pragma once
// Tells when the board leaves the screen and when it comes back: its top-level window stops being
// viewable when a window manager minimizes it, another program unmaps it or the host hides it.
// A request to minimize that nobody answers (no window manager runs) leaves the board on the screen,
// so only the window's being mapped counts, not the state the toolkit was asked for.
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class QWindow;

class BoardPresence : public QObject {
  Q_OBJECT
public:
  // changed(true) when the board has left the screen, changed(false) when it is back.
  explicit BoardPresence(std::function<void(bool away)> changed);
  ~BoardPresence() override;

  // Watches the top-level window of the widget; what it is now counts as the start, not as a change.
  void start(QWidget* board);
  void stop();
  // True between a leaving seen while watched and the return.
  bool away() const { return m_away; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void watchNativeWindow();
  bool boardViewable() const;
  void check();

  std::function<void(bool)> m_changed;
  QPointer<QWidget> m_board;
  QPointer<QWindow> m_window;
  bool m_viewable = false;
  bool m_away = false;
};
