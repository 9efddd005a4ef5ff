#pragma once
// The board's top-level window against the rest of the desktop, on X11: whether a compositing
// manager runs (then the live desktop can show through a translucent board), and the window order
// between the board and the live pictures beneath it.
//
// A picture window (a player's frame, marked on its X window) belongs directly under the board: when
// one comes up or is raised above the board, the board and the program's other windows are put
// directly above it; when the board is brought back over other programs, the picture follows it
// beneath. Where a window manager frames the board but not the picture, the picture itself is put
// directly under the board's frame, in one request that never shows it over the board. Nothing else: other programs come and go above the board as the user and the window
// manager decide, and no window is kept on top. The order is kept on a thread and a display
// connection of its own, so it holds while the GUI thread waits (a page that opens a player). On
// other platforms (offscreen tests) all of it does nothing.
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

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  class Keeper;
  // Tells the keeper the board's and the program's other shown top-level windows.
  void publishWindows();

  QPointer<QWidget> board_;
  std::unique_ptr<Keeper> keeper_;
};
