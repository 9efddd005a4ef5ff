#pragma once
// The player's main frame: the window that the page shows, hides, queries and closes. By default a
// borderless, menu-less popup covering the screen; with the option "window" a framed window with the
// File and Play menus. Every message to its window is offered to the registered delegators first.
#include <QMainWindow>

#include "winsys/types.h"
#include "winsys/window.h"
#include "wox/message_provider.h"

namespace memo {

class DeviceWatcher;
class MemoDoc;
class MovieView;

constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr WPARAM SC_RESTORE = 0xF120;

// Menu item ids.
enum : int {
  ID_FILE_OPEN = 57601,
  ID_FILE_SAVE_PICTURE = 32785,
  ID_APP_ABOUT = 57664,
  ID_APP_EXIT = 57665,
  ID_PLAY_PAUSE = 32783,
  ID_STOP = 32784,
};

class MainFrame : public QMainWindow, public wox::MessageProvider {
  Q_OBJECT
public:
  // popup: the menu-less, borderless frame; otherwise the framed window with menus.
  explicit MainFrame(bool popup);
  ~MainFrame() override;

  // The frame's window in the message system (what the page gets as the main window).
  HWND window() const { return getWindow(); }
  MovieView* view() const { return view_; }
  bool isPopup() const { return popup_; }

  // Shows the frame without activating it.
  void showNoActivate();
  // The start-up show: maximised; the popup frame comes up under the other windows and without the
  // keys, for the page's board goes above it (a framed player comes to the front like any program).
  void showFirst();
  // Asks the frame to restore itself from the minimised state (through its own message queue).
  void postRestore();

  // The frame's window procedure: delegators first, then the frame's own handling.
  LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam);
  void onEndSession(bool ending);

  // Menu commands.
  void openCommand();
  int saveCommand();
  void aboutCommand();
  void playPauseCommand();
  void stopCommand();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void buildMenus();

  bool popup_;
  MovieView* view_;
  MemoDoc* document_;
  DeviceWatcher* devices_;
};

}  // namespace memo
