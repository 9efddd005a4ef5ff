#pragma once
// The board's top-level window against the rest of the desktop, on X11: whether a compositing
// manager runs (then the live desktop can show through a translucent board), and keeping the board
// above the windows that come up over it while live-desktop mode is on. Without a window manager
// nobody else keeps a window on top, so the board watches the stacking order itself and raises its
// own windows again, in their order, when another window comes above it. The program's other
// windows (a tool's window, a message box without a parent) are kept above as long as the board is,
// or a window manager would leave them under it, out of sight. On other platforms (offscreen tests)
// all of it does nothing.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class CDesktopStacking : public QObject {
  Q_OBJECT
public:
  // True on X11 when the screen's compositing-manager selection (_NET_WM_CM_S<screen>) has an owner.
  static bool compositorRunning();
  // Where a compositor runs, makes the top-level window translucent where nothing is painted and
  // has its bars and docks paint their own background; call before the window is first shown.
  static void prepareTranslucentBoard(QWidget* topLevel);

  explicit CDesktopStacking(QWidget* board);
  ~CDesktopStacking() override;

  void setKeptAbove(bool on);
  bool isKeptAbove() const { return keptAbove_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Display;
  // Gives a window of this program the board's hint (it stays above with the board).
  void lift(QWidget* window);
  void lowerLifted();
  // Takes the pending events (reading the connection, or only what was read already); true when one
  // tells of a change in the window order.
  bool takeEvents(bool fromSocket);
  void serveEvents();
  void restack();

  QPointer<QWidget> board_;
  bool keptAbove_ = false;
  QList<QPointer<QWidget>> lifted_;  // windows that have the hint from us, not from their makers
  std::unique_ptr<Display> display_;
};
