/*
 * Shows a document camera as a page of the host, with the video itself played in the window of a
 * separate player that is driven through the shared VideoPlayerProxy. selectTopic connects and
 * opens the player, and startShowing puts the picture up; when the player goes, m_revival restarts
 * it and comes back to startShowing. m_fillColour tells whether the page paints a coloured
 * rectangle at the picture's place or swaps the player's window with the host's drawing layer.
 * m_shown keeps late notices from acting on a page that has been left.
 */
#include "topiczamoohc.h"

#include <QBrush>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>

#include "contextbarzamoohc.h"
#include "foreground.h"
#include "framehandover.h"
#include "playerprotocol.h"
#include "velliqor/action.h"
#include "velliqor/component.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/document.h"
#include "velliqor/gui.h"
#include "velliqor/log.h"
#include "velliqor/messagebox.h"
#include "velliqor/paper.h"
#include "velliqor/tools.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"
#include "velliqor/workspace.h"
#include "videoplayerproxy.h"
#include "wox/exception.h"
#include "zamoopenaction.h"

namespace {

const char kTrace[] = "topiczamo";
const char kCalibrateAction[] = "settings.calibrate";
// How long a page that ends waits for a player it has just started, to close it.
constexpr std::uint64_t kStartedPlayerWaitMs = 10000;

QRect screenGeometry() { return CVelliqor::getMultiMonitorManager()->getScreenGeometry(-1); }

int screenWidth() {
  const QRect screen = screenGeometry();
  // QRect's right edge is the last column inside it: left 0 and right 1919 make 1920.
  return screen.right() - screen.left() + 1;
}

HWND playerMainWindow() {
  // Stays 0 if the player fills in no window.
  int window = 0;
  VideoPlayerProxy::instance()->getMainWindow(window);
  return hwndFromId(static_cast<DWORD>(window));
}

// The busy cursor over the host's windows while the page waits for the player; sent to the display
// at once, for the GUI thread serves no events until the player answers.
class BusyCursor {
public:
  BusyCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QGuiApplication::sync();
  }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  // Qt stacks override cursors, so each set needs exactly one restore; a copy would restore a
  // second time.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

bool isCalibrate(const CAction* action) {
  return action && action->getInternalName() == QLatin1String(kCalibrateAction);
}

}  // namespace

// The watch's callback uses m_contextBar, which is set near the end of the body. That works
// because nothing in the constructor starts the watch or changes its state.
CTopicZamoOhc::CTopicZamoOhc(const QString& deviceName)
    : QObject(nullptr),
      CTopic(QStringLiteral("Zamo Device")),
      m_deviceName(deviceName),
      m_revival([this] { onPlayerRevived(); }, [this](const QString& reason) { onRevivalFailed(reason); }),
      m_watch([this] { m_contextBar->update(); }),
      m_pendingCapture([] { reportNoPicture(); }),
      m_board([this](bool away) { boardPresenceChanged(away); }) {
  VELLIQOR_TRACE_SCOPE(kTrace, "CTopicZamoOhc::CTopicZamoOhc");
  CPaper* paper = appendNewPaper();
  m_appendAllowed = false;
  const QRect screen = screenGeometry();
  const QSize screenSize(screen.right() - screen.left() + 1, screen.bottom() - screen.top() + 1);
  if (paper) {
    paper->setPropertyValue("fixedsize", QVariant(true));
    paper->setPropertyValue("backgroundbrush", QVariant(QBrush(Qt::transparent, Qt::SolidPattern)));
    paper->setPaperSize(CPaper::toLPSize(screenSize));
    const boost::shared_ptr<CComponent> picture = CComponent::create(QStringLiteral("image"));
    if (picture) {
      // The id is kept rather than the pointer; getZamoOhcImage looks the component up on each use
      // and gives null when the paper is gone.
      m_pictureId = picture->getID();
      paper->insertComponentTo(1, picture, 0.0);
    }
  }
  m_contextBar = new CContextbarZamoOhc(this, CTopLevelWidgetParentHelper::get()->getCurrentParent());
  setIcon(QIcon(QStringLiteral(":images/zamodevice.png")));
  m_frameCounter = 0;
}

CTopicZamoOhc::~CTopicZamoOhc() {
  // Lowered first, so that playerHasGone starts no new revival while the player is being shut down
  // below.
  m_shown = false;
  m_revival.cancel();
  // This can run the watch's callback, which updates the context bar, so the bar has to be deleted
  // later than this.
  m_watch.stop();
  m_pendingCapture.cancel();
  m_board.stop();
  const boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
  // A player started for this page would otherwise come up after it, open the camera and stay.
  proxy->awaitStartingPlayer(kStartedPlayerWaitMs);
  proxy->stop();
  proxy->releaseSource(m_deviceName);
  proxy->closePlayer();
  // An owner other than this page is left in place.
  if (proxy->owner() == this) proxy->setOwner(nullptr);
  delete m_contextBar;
}

QString CTopicZamoOhc::typeName() const { return QStringLiteral("ZAMO OHC"); }

void CTopicZamoOhc::serialize(CXMLSerializeInfo&, QTextStream&) {}

CComponent* CTopicZamoOhc::getZamoOhcImage() const {
  CPaper* paper = getPaperAt(0);
  return paper ? paper->getComponent(m_pictureId) : nullptr;
}

void CTopicZamoOhc::setPicture(const QPixmap& picture) {
  if (CComponent* component = getZamoOhcImage()) component->setPropertyValue("imagepixmap", picture);
}

void CTopicZamoOhc::selectTopic(CTopic*) {
  // The steps below connect and open in one go, so a stepwise revival must not run beside them.
  m_revival.cancel();
  // Becomes null if the page is deleted during one of the waits, which lets closedOrLeft notice it
  // without touching the page.
  const QPointer<CTopicZamoOhc> self(this);
  const BusyCursor busy;
  // Bringing the cursor up serves the host's events, and so does a box that the message layer shows
  // while a request waits: a page closed or left meanwhile goes no further, and its failure is none.
  const auto closedOrLeft = [&self] { return !self || CVelliqor::getWorkspace()->getCurrentTopic() != self; };
  if (closedOrLeft()) return;
  // A local copy, because the page and its m_deviceName may be deleted while open waits.
  const QString device = m_deviceName;
  const boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
  // The host's main window is a window of the toolkit, not of the messaging layer: the receiver has
  // no owner window.
  proxy->connectPlayer(nullptr);
  if (closedOrLeft()) return;
  try {
    proxy->open(device);
  } catch (const wox::Exception& refused) {
    if (closedOrLeft()) return;
    // Reported here and then thrown on, so the caller learns of the failure too. This call has
    // connected no signals and started no watch by then.
    CZamoOhcOpenAction::reportOpenFailure(openFailureReason(refused));
    throw;
  }
  if (closedOrLeft()) return;
  // Must come before the connections below: it sets m_fillColour, which chooses among them.
  startShowing();
  CVelliqorView* view = CVelliqor::getView();
  view->setLiveDesktopMode(true, false);
  CControlSignalSource* signals_ = CControlSignalSource::get();
  // Without a fill colour the live picture is seen in the player's own window, so the page has to
  // follow tool changes and dialogs to know when the host's layer must be shown instead.
  if (!m_fillColour) {
    view->hideLiveDesktop();
    connect(signals_, &CControlSignalSource::signalToolChanged, this, &CTopicZamoOhc::slotToolChanged);
    connect(signals_, &CControlSignalSource::signalDialogDisplayedInLiveDesktopMode, this,
            &CTopicZamoOhc::slotShowLiveDesktopTemporary);
    connect(signals_, &CControlSignalSource::signalDialogHiddenInLiveDesktopMode, this,
            &CTopicZamoOhc::slotHideLiveDesktopOnDemand);
  }
  connect(signals_, &CControlSignalSource::signalPreActionTrigger, this, &CTopicZamoOhc::slotPreActionTrigger);
  connect(signals_, &CControlSignalSource::signalActionTriggered, this, &CTopicZamoOhc::slotActionTriggered);
  m_contextBar->setParent(CTopLevelWidgetParentHelper::get()->getCurrentParent(), CContextbarZamoOhc::kWindowFlags);
  // Shown without the keys: the main window keeps the keyboard focus.
  m_contextBar->show();
  m_contextBar->raise();
  m_contextBar->update();
  // Raised only now, so a player lost during the opening above does not start a revival.
  m_shown = true;
  m_watch.start(view);
  m_board.start(view);
}

// Shared by selectTopic and onPlayerRevived, so a restarted player gets the same window, zoom and
// picture as a newly chosen page.
void CTopicZamoOhc::startShowing() {
  const boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
  playAndTellAFailure();
  if (pictureMayShow()) proxy->showWindow();
  proxy->setOwner(this);
  // Works from the factor stored by the last updateRect, and so must run before the updateRect
  // below measures it anew.
  restoreDisplayZoom();
  if (pictureMayShow()) bringWindowToFront(playerMainWindow());
  int colour = 0;
  // A zero result means the player gave a colour. The value is dropped here, as getPlayingImage
  // asks for it again.
  m_fillColour = proxy->getFillColor(colour) == 0;
  // Without a fill colour this is a null pixmap, which clears an earlier still from the page.
  setPicture(getPlayingImage());
  updateRect();
}

void CTopicZamoOhc::playAndTellAFailure() {
  const boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
  proxy->play();
  // The play's reply carries no result: the state tells. No answer (0) is a gone or held player,
  // which the page's revival and the watch's quiet ticks look after.
  const int state = proxy->getState();
  // Leaves a note that is already showing as it is and starts the quiet count from zero.
  if (state == 0) return m_watch.setExpecting(true);
  const bool playing = state == zamoprotocol::PLAYER_STATE_PLAYING;
  if (!playing)
    CLogSystem::write(QStringLiteral("WARN"), QStringLiteral("The camera did not start playing (player state %1).").arg(state));
  m_watch.playAnswered(playing);
}

void CTopicZamoOhc::playerHasGone() {
  // A second notice during a running revival is ignored; restarting it would begin the time limits
  // again.
  if (m_shown && !m_revival.running()) m_revival.start(m_deviceName);
}

void CTopicZamoOhc::playerStateChanged(int state) {
  if (m_contextBar) m_contextBar->showState(state);
}

void CTopicZamoOhc::boardPresenceChanged(bool away) {
  const boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
  // A gone player is not started for this: the page's own return brings it with its picture.
  if (!m_shown || proxy->reviving() || proxy->lostPlayer()) return;
  // Shown again at the bottom of the window order: the board's program puts it directly beneath the
  // board, and no step shows it over the board.
  away ? proxy->hideWindow() : proxy->showWindow();
}

void CTopicZamoOhc::onPlayerRevived() {
  const boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
  // Ends the keeping of commands first, so that those from startShowing go to the player. The kept
  // ones follow once the picture is up.
  const std::vector<short> given = proxy->endRevival();
  startShowing();
  proxy->carryOut(given);
  m_contextBar->update();
  // Does nothing unless capture asked for a still while the player was gone.
  m_pendingCapture.awaitFrame();
}

void CTopicZamoOhc::onRevivalFailed(const QString& reason) {
  // Forgets an asked capture, so that a later revival does not take it.
  m_pendingCapture.cancel();
  // As when the page is chosen and cannot open: the user is told once, and the whiteboard shown.
  CWorkspace* workspace = CVelliqor::getWorkspace();
  CDocument* document = workspace ? workspace->getCurrentDocument() : nullptr;
  CTopic* whiteboard = document ? document->getWhiteboardTopic() : nullptr;
  if (whiteboard && whiteboard != this) workspace->setCurrentTopicAndPage(whiteboard, -1, -1, true);
  CZamoOhcOpenAction::reportOpenFailure(reason);
}

void CTopicZamoOhc::restoreDisplayZoom() {
  const boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
  if (m_displayFactor > 1) {
    // Counts each step up as a doubling: a factor of 4 takes two steps (1, 2), and a factor of 3
    // takes two as well. A factor below 1 is answered with a single step down.
    for (double reached = 1; reached < m_displayFactor; reached *= 2) proxy->scaleUp();
  } else if (m_displayFactor < 1) {
    proxy->scaleDown();
  }
}

void CTopicZamoOhc::leaveTopic() {
  // Lowered before the player is spoken to, so that finding it gone here does not bring it back
  // for a page being left.
  m_shown = false;
  m_revival.cancel();
  m_watch.stop();
  m_pendingCapture.cancel();
  m_board.stop();
  CControlSignalSource* signals_ = CControlSignalSource::get();
  if (!m_fillColour) {
    disconnect(signals_, &CControlSignalSource::signalToolChanged, this, &CTopicZamoOhc::slotToolChanged);
    disconnect(signals_, &CControlSignalSource::signalDialogDisplayedInLiveDesktopMode, this,
               &CTopicZamoOhc::slotShowLiveDesktopTemporary);
    disconnect(signals_, &CControlSignalSource::signalDialogHiddenInLiveDesktopMode, this,
               &CTopicZamoOhc::slotHideLiveDesktopOnDemand);
  }
  disconnect(signals_, &CControlSignalSource::signalPreActionTrigger, this, &CTopicZamoOhc::slotPreActionTrigger);
  disconnect(signals_, &CControlSignalSource::signalActionTriggered, this, &CTopicZamoOhc::slotActionTriggered);
  m_contextBar->hide();
  // The player is hidden but keeps running with its source; stopping and closing it is left to the
  // destructor.
  VideoPlayerProxy::instance()->hideWindow();
  CVelliqor::getView()->setLiveDesktopMode(false, false);
}

bool CTopicZamoOhc::activeToolDraws() const {
  const CTool* tool = CVelliqor::getToolManager()->getActiveTool();
  // No active tool counts as not drawing. The eraser is recognised by name, apart from the pen
  // test.
  return tool && (tool->isPenTool() || tool->getName() == QLatin1String("eraser"));
}

void CTopicZamoOhc::play() {
  const boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
  const HWND window = playerMainWindow();
  if (pictureMayShow()) bringWindowToFront(window);
  if (m_fillColour) {
    setPicture(getPlayingImage());
  } else {
    // A drawing tool goes with a paused picture, as slotToolChanged has it, so the selection tool
    // takes over before the picture plays.
    if (activeToolDraws()) CVelliqor::getToolManager()->setActiveTool(QStringLiteral("selection"));
    CVelliqor::getView()->hideLiveDesktop();
    // Hidden in either case and shown again only if the picture may show, so otherwise the window
    // stays away.
    proxy->hideWindow();
    if (pictureMayShow()) {
      proxy->showWindow();
      bringWindowToFront(window);
    }
  }
  playAndTellAFailure();
  m_contextBar->update();
}

void CTopicZamoOhc::pause() {
  // Comes before the pause, so that the lack of frames in a paused picture does not raise the
  // note.
  m_watch.setExpecting(false);
  VideoPlayerProxy::instance()->pause();
  // Fetched after the pause request, so the page holds the still picture and can be drawn on or
  // captured.
  setPicture(getImage());
  m_contextBar->update();
}

QPixmap CTopicZamoOhc::getImage() {
  // Serves to reserve a unique name. The player writes to that name with .png added, which the
  // temporary file's own clean-up does not cover, so it is removed by hand below.
  QTemporaryFile file;
  if (!file.open()) return QPixmap();
  const QString path = file.fileName() + QStringLiteral(".png");
  VideoPlayerProxy::instance()->saveImage(path);
  // Loaded before the file is removed. If the player saved nothing readable the pixmap is null,
  // which captureFreshStill checks for.
  const QPixmap picture(path);
  QFile::remove(path);
  return picture;
}

QPixmap CTopicZamoOhc::getPlayingImage() {
  const boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
  int colour = 0;
  if (proxy->getFillColor(colour) != 0) return QPixmap();
  int size[2] = {0, 0};
  RECT rect{0, 0, 0, 0};
  if (proxy->getImageRect(size, rect) != 0) return QPixmap();
  // The right edge lies outside the picture here, unlike in QRect: left 100 and right 740 make 640
  // with nothing added.
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // A rectangle from the player that is empty or turned over gives no picture rather than a bad one.
  if (width <= 0 || height <= 0) return QPixmap();
  QPixmap picture(width, height);
  // Red is in the lowest byte: 0xFF8040 gives red 64, green 128 and blue 255.
  picture.fill(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 255));
  return picture;
}

void CTopicZamoOhc::updateRect() {
  int size[2] = {0, 0};
  RECT rect{0, 0, 0, 0};
  // A failed request or a zero width, which could not be divided by, leaves the factor and the
  // component as they were.
  if (VideoPlayerProxy::instance()->getImageRect(size, rect) != 0 || size[0] == 0) return;
  // An integer division, so the factor is whole: 1280 over 640 gives 2, and 320 over 640 gives 0,
  // which restoreDisplayZoom takes as reduced.
  m_displayFactor = static_cast<double>((rect.right - rect.left) / size[0]);
  // Maps the screen's width to 7000 page units, with the same scale for heights to keep the shape.
  // On a screen 1920 wide, a left edge of 960 becomes 3500.
  const double scale = 7000.0 / screenWidth();
  const int x = static_cast<int>(rect.left * scale);
  const int y = static_cast<int>(rect.top * scale);
  const int w = static_cast<int>((rect.right - rect.left) * scale);
  const int h = static_cast<int>((rect.bottom - rect.top) * scale);
  if (CComponent* component = getZamoOhcImage()) {
    // The position is the rectangle's middle and the bounding rectangle is given relative to it: x
    // 1000 and w 2000 give a middle of 1999 and a left edge of -1000.
    component->setPropertyValue("position", QPoint((x + (x + w - 1)) / 2, (y + (y + h - 1)) / 2));
    component->setPropertyValue("boundingrect", QRect(-(w / 2), -(h / 2), w, h));
  }
  CVelliqor::getView()->updateLiveDesktop(QRectF(0, 0, 0, 0));
}

void CTopicZamoOhc::CallingSlots() {
  m_watch.frameArrived();
  // Put off to the event loop, so this frame's handling is finished before the player is asked to
  // save an image.
  if (m_pendingCapture.takeFrame()) QTimer::singleShot(0, this, &CTopicZamoOhc::captureFreshStill);
  ++m_frameCounter;
  // Draws every second frame while playing: the first leaves the counter at 1 and returns, the
  // second passes and resets it. Frames that come in another state still count, so after two or
  // more of them the next playing frame is drawn at once.
  if (VideoPlayerProxy::instance()->getState() != zamoprotocol::PLAYER_STATE_PLAYING || m_frameCounter <= 1) return;
  m_frameCounter = 0;
  // The picture's component repaints its own rectangle: the rest of the board stays as it is.
  if (getZamoImage() && !m_frame.isNull()) setPicture(m_frame);
}

// True can come with a null m_frame, when the bytes did not decode, so CallingSlots tests both.
bool CTopicZamoOhc::getZamoImage() { return readHandedOverFrame(m_frame, m_pixels); }

void CTopicZamoOhc::capture() {
  const boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
  // A gone player is started again as by the other buttons; the still is taken once it sends a frame.
  if (m_shown && (proxy->reviving() || proxy->lostPlayer())) {
    // Noted before the notice below. If a revival is already running, playerHasGone leaves it
    // alone and it serves this capture too.
    m_pendingCapture.ask();
    playerHasGone();
    return;
  }
  // In a paused picture this is skipped, since pause has already put the still on the page.
  if (proxy->getState() == zamoprotocol::PLAYER_STATE_PLAYING) setPicture(getImage());
  copyToWhiteboard();
}

void CTopicZamoOhc::captureFreshStill() {
  // The page may have been left between the frame and this delayed call.
  if (!m_shown) return;
  const QPixmap still = getImage();
  if (still.isNull()) return reportNoPicture();
  setPicture(still);
  copyToWhiteboard();
}

void CTopicZamoOhc::reportNoPicture() {
  CActionUtilities::messageBox(0, CTopLevelWidgetParentHelper::get()->getCurrentParent(),
                               QStringLiteral("Dravelin Software"),
                               tr("No picture came from the camera. Nothing was captured."), QMessageBox::Ok,
                               QMessageBox::Ok);
}

void CTopicZamoOhc::copyToWhiteboard() {
  CWorkspace* workspace = CVelliqor::getWorkspace();
  CDocument* document = workspace ? workspace->getCurrentDocument() : nullptr;
  CTopic* whiteboard = document ? document->getWhiteboardTopic() : nullptr;
  if (!whiteboard) return;
  // Raised just for this one copyPaper call and lowered again before the result is looked at, so
  // it is down on the early return as well.
  m_copyAllowed = true;
  CPaper* copy = copyPaper(0, whiteboard);
  m_copyAllowed = false;
  if (!copy) return;
  // The copy would otherwise have the transparent background that the constructor gave this page's
  // paper.
  copy->setPropertyValue("backgroundbrush", QVariant(QBrush(Qt::white, Qt::SolidPattern)));
  workspace->setCurrentTopicAndPage(whiteboard, copy->getID(), -1, true);
}

bool CTopicZamoOhc::doCapture() {
  capture();
  // Also true when the capture is still waiting for a restarted player, or when there was no
  // whiteboard to copy to.
  return true;
}

void CTopicZamoOhc::slotToolChanged() {
  if (activeToolDraws()) {
    // Paused first, so the still is on the page before the host's layer is shown for drawing.
    pause();
    CVelliqor::getView()->showLiveDesktop();
    CVelliqor::getView()->updateLiveDesktop(QRectF(0, 0, 0, 0));
  } else {
    play();
  }
}

void CTopicZamoOhc::slotShowLiveDesktopTemporary() { CVelliqor::getView()->showLiveDesktop(); }

// Goes by the active tool again: with a pen or eraser the layer stays up over a paused picture,
// with another tool play hides it.
void CTopicZamoOhc::slotHideLiveDesktopOnDemand() { slotToolChanged(); }

void CTopicZamoOhc::slotPreActionTrigger(const CAction* action) {
  // Brings the host's layer up before the action runs; slotActionTriggered then sets layer and
  // player by the active tool.
  if (!m_fillColour) CVelliqor::getView()->showLiveDesktop();
  if (isCalibrate(action)) m_contextBar->hide();
}

void CTopicZamoOhc::slotActionTriggered(const CAction* action) {
  if (isCalibrate(action)) {
    // Undoes the hiding in slotPreActionTrigger, which keeps the bar off the screen during
    // calibration.
    m_contextBar->show();
    m_contextBar->raise();
  }
  if (!m_fillColour) slotToolChanged();
}
