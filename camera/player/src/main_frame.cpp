#include "main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

#include "about_dialog.h"
#include "com/hresult.h"
#include "device_watcher.h"
#include "frame_window.h"
#include "memo_doc.h"
#include "memo_logic.h"
#include "movie_view.h"
#include "picture_saver.h"
#include "player_protocol.h"
#include "player_strings.h"
#include "qtglue/native_windows.h"
#include "qtglue/picture_window.h"
#include "qtglue/window_visibility.h"
#include "root_manager.h"

namespace memo {

MainFrame::MainFrame(bool popup) : popup_(popup), view_(nullptr), document_(new MemoDoc), devices_(nullptr) {
  RootManager::instance().addFrameContext(this);
  if (popup_) {
    // A picture under the page's board: it never takes the keyboard from the board. No window manager
    // places it (one would map it on top and raise it at will, over the board): the board's program
    // puts it directly under the board in one request.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::X11BypassWindowManagerHint);
    resize(400, 400);
    // Maximised means covering the screen's work area, also where no window manager applies it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
  } else {
    buildMenus();
  }
  setWindowTitle(QString::fromStdString(loadText(IDS_MAIN_TITLE)));
  view_ = new MovieView(this);
  setCentralWidget(view_);
  setWindow(createFrameWindow(this));
  // The page brings this frame to the front by its handle: other processes learn its X window.
  qtglue::publishNativeWindow(window(), this);
  if (popup_) qtglue::markPictureWindow(this);
  auto* visibility = new qtglue::WindowVisibility(this);
  connect(visibility, &qtglue::WindowVisibility::coveredChanged, view_, &MovieView::setCovered);
  // Top-level windows hear of devices that come and go.
  devices_ = new DeviceWatcher(window(), QString());
  devices_->setParent(this);
  RootManager::instance().selectFrame(this);
  RootManager::instance().attachView(this, view_);
}

MainFrame::~MainFrame() {
  delete devices_;
  destroyFrameWindow(window());
  setWindow(nullptr);
  RootManager::instance().removeFrameContext(this);
  delete view_;  // the view and its camera source go before the document they show
  view_ = nullptr;
  delete document_;
}

void MainFrame::buildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
  QAction* open = file->addAction(QStringLiteral("開く(&O)..."), this, [this] { openCommand(); });
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  open->setData(ID_FILE_OPEN);
  file->addAction(QStringLiteral("保存(&S)..."), this, [this] { saveCommand(); })->setData(ID_FILE_SAVE_PICTURE);
  file->addSeparator();
  file->addAction(QStringLiteral("バージョン情報(&A)..."), this, [this] { aboutCommand(); })->setData(ID_APP_ABOUT);
  file->addSeparator();
  file->addAction(QStringLiteral("終了(&X)"), this, [this] { close(); })->setData(ID_APP_EXIT);
  QMenu* play = menuBar()->addMenu(QStringLiteral("再生(&P)"));
  play->addAction(QStringLiteral("再生/一時停止(&P)"), this, [this] { playPauseCommand(); })->setData(ID_PLAY_PAUSE);
  play->addAction(QStringLiteral("停止(&S)"), this, [this] { stopCommand(); })->setData(ID_STOP);
}

void MainFrame::showNoActivate() {
  if (popup_) {
    qtglue::showUnderOthers(this);
    return;
  }
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  show();
  setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void MainFrame::showFirst() {
  if (!popup_) {
    showMaximized();
    return;
  }
  setWindowState(windowState() | Qt::WindowMaximized);
  qtglue::showUnderOthers(this);
}

void MainFrame::postRestore() { PostMessageA(window(), WM_SYSCOMMAND, SC_RESTORE, 0); }

LRESULT MainFrame::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  int handled = 0;
  const LRESULT result = dispatch(message, wParam, lParam, &handled);
  if (handled) return result;
  switch (message) {
    case WM_CLOSE:
      close();
      return 0;
    case WM_ENDSESSION:
      onEndSession(wParam != 0);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_RESTORE) showNormal();
      return 0;
    default:
      return DefWindowProcA(window(), message, wParam, lParam);
  }
}

void MainFrame::onEndSession(bool ending) {
  if (ending) {
    if (MemoLogic* logic = RootManager::instance().logic()) logic->stop();
  }
}

void MainFrame::closeEvent(QCloseEvent* event) {
  if (MemoLogic* logic = RootManager::instance().logic()) logic->stop();
  event->accept();
  // Closing the main frame ends the program, also while it is hidden.
  QCoreApplication::quit();
}

void MainFrame::openCommand() {
  if (MemoLogic* logic = RootManager::instance().logic()) logic->open(std::string());
}

int MainFrame::saveCommand() {
  try {
    QFileDialog dialog(nullptr, QString::fromStdString(loadText(IDS_SAVE_TITLE)), QString(),
                       QStringLiteral("Png File (*.png)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
    return savePicture(RootManager::instance().findContextOfView(view_),
                       dialog.selectedFiles().first().toUtf8().constData());
  } catch (...) {
    return E_FAIL;
  }
}

void MainFrame::aboutCommand() {
  CAboutDlg dialog(this);
  dialog.exec();
}

void MainFrame::playPauseCommand() {
  switch (view_->getState()) {
    case PLAYER_STATE_CLOSED:
      break;
    case PLAYER_STATE_STOPPED:
    case PLAYER_STATE_PAUSED:
      view_->play();
      break;
    default:
      view_->pauseOrStop();
      break;
  }
}

void MainFrame::stopCommand() { view_->stop(); }

}  // namespace memo
