/*
 * Lays out nine buttons on a floating bar and turns their clicks into calls on the topic or on the
 * shared VideoPlayerProxy. Capture, play and pause go to the topic; the other buttons go through
 * runCommand, which calls the player and then refreshes the page and the play/pause picture. The
 * constructor must fill m_buttons before setToolTips runs, as that method uses each entry.
 * Dragging is a small state machine kept in m_dragAnchor and shared by the two mouse handlers.
 */
#include "contextbarzamoohc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include "playerprotocol.h"
#include "topiczamoohc.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/gui.h"
#include "velliqor/log.h"
#include "velliqor/velliqor.h"
#include "videoplayerproxy.h"

namespace {

const char kTrace[] = "contextbarzamo";
// Stands in m_dragAnchor for "no drag in progress"; both mouse handlers compare against it.
const QPoint kNoDrag(-1, -1);
const QSize kButtonSize(26, 26);
const QSize kBarSize(86, 30);

// Indexes into m_buttons, in the order the constructor adds the buttons to the layout. A new entry
// also needs a larger kButtonCount, which sizes the array and bounds button().
enum Position { Capture, PlayPause, ScaleUp, ScaleDown, AutoFocus, Darker, Brighter, ZoomIn, ZoomOut };

// A page that gets no picture counts as stopped, whatever the player says: the button shows play,
// and a click on it plays.
bool pagePlays(const CTopicZamoOhc* topic, int playerState) {
  // Without a topic the player's state alone decides. With one, a playing player and a missing
  // picture still give false.
  return playerState == zamoprotocol::PLAYER_STATE_PLAYING && !(topic && topic->pictureMissing());
}

// Asks the player for its state; the overload above works on a state already known.
bool pagePlays(const CTopicZamoOhc* topic) { return pagePlays(topic, VideoPlayerProxy::instance()->getState()); }

// The picture shows what the next click will do: pause while the page plays, play otherwise.
QPixmap playPausePicture(const CTopicZamoOhc* topic, int playerState) {
  const bool playing = pagePlays(topic, playerState);
  return QPixmap(CVelliqor::getResourceFilePath(playing ? QStringLiteral("contextbar/pausemovie.png")
                                                        : QStringLiteral("contextbar/playmovie.png")));
}

}  // namespace

// The topic is kept as a plain pointer and not owned. The click slots use it without a null test,
// so it must be valid for as long as the bar can be clicked.
CContextbarZamoOhc::CContextbarZamoOhc(CTopicZamoOhc* topic, QWidget* parent)
    : QFrame(parent, Qt::WindowFlags()), m_topic(topic), m_dragAnchor(kNoDrag) {
  VELLIQOR_TRACE_SCOPE(kTrace, "CContextbarZamoOhc::CContextbarZamoOhc");
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(2);
  // Qt::Dialog makes the bar a window of its own although it has a parent; without it the bar
  // would be drawn inside that parent.
  setWindowFlags(kWindowFlags);
  // Showing the bar must not take activation away from the window the user is working in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(4);
  setAutoFillBackground(true);
  QPixmap strip(15, 30);
  strip.fill(QColor(100, 150, 225, 255));
  auto* stripLabel = new QLabel;
  stripLabel->setPixmap(strip);
  layout->addWidget(stripLabel);
  m_buttons[Capture] = createButton(QStringLiteral("contextbar/insertscreenshotmovie.png"), kButtonSize, layout,
                                    SLOT(slotButtonCaptureClicked(bool)));
  m_buttons[PlayPause] = createButton(QStringLiteral("contextbar/playmovie.png"), kButtonSize, layout,
                                      SLOT(slotButtonPlayPauseClicked(bool)));
  m_buttons[ScaleUp] = createButton(QStringLiteral("contextbar/zoominmovie.png"), kButtonSize, layout,
                                    SLOT(slotButtonZoomInClicked(bool)));
  m_buttons[ScaleDown] = createButton(QStringLiteral("contextbar/zoomoutmovie.png"), kButtonSize, layout,
                                      SLOT(slotButtonZoomOutClicked(bool)));
  // From here on the pictures are Qt resource paths (":/"), loaded as they stand rather than
  // looked up with getResourceFilePath.
  m_buttons[AutoFocus] = createButtonWithRes(QStringLiteral(":/OxiscanFocus_up.PNG"), kButtonSize, layout,
                                             SLOT(slotButtonAutoFocusClicked(bool)));
  m_buttons[Darker] = createButtonWithRes(QStringLiteral(":/OxiscanDarkness_up.PNG"), kButtonSize, layout,
                                          SLOT(slotButtonDarkerClicked(bool)));
  m_buttons[Brighter] = createButtonWithRes(QStringLiteral(":/OxiscanBrightness_up.PNG"), kButtonSize, layout,
                                            SLOT(slotButtonBrighterClicked(bool)));
  m_buttons[ZoomIn] = createButtonWithRes(QStringLiteral(":/OxiscanZoomIn_up.PNG"), kButtonSize, layout,
                                          SLOT(slotButtonTZoom_inClicked(bool)));
  m_buttons[ZoomOut] = createButtonWithRes(QStringLiteral(":/OxiscanZoomOut_up.PNG"), kButtonSize, layout,
                                           SLOT(slotButtonTZoom_outClicked(bool)));
  // Takes up spare width at the end of the row, so the buttons stay together on the left.
  layout->addStretch(0);
  setLayout(layout);
  resize(kBarSize);
  // Placed from the screen's size alone: its origin is not added.
  const QRect screen = CVelliqor::getMultiMonitorManager()->getScreenGeometry(-1);
  // Centred, with 100 pixels left below the bar. A 1920 x 1080 screen gives x = 960 - 43 = 917 and
  // y = 1080 - 30 - 100 = 950.
  move(screen.width() / 2 - kBarSize.width() / 2, screen.height() - kBarSize.height() - 100);
  // The tool tips are the bar's only translated texts, so they are all that a language change has
  // to redo.
  connect(CControlSignalSource::get(), &CControlSignalSource::signalLanguageChanged, this,
          &CContextbarZamoOhc::slotLanguageChanged);
  setToolTips();
}

// Valid positions are 0 to 8; anything else, such as -1 or 9, gives null instead of reading past
// the array.
CIconButton* CContextbarZamoOhc::button(int position) const {
  return position >= 0 && position < kButtonCount ? m_buttons[position] : nullptr;
}

// member must come from SLOT() and name a slot taking a bool. This form of connect is matched by
// name at run time, so a misspelt slot still compiles and the button then does nothing. The bar is
// the button's parent and deletes it.
CIconButton* CContextbarZamoOhc::addButton(const QPixmap& picture, const QSize& size, QLayout* layout,
                                           const char* member) {
  auto* button = new CIconButton(picture, this);
  button->resize(size);
  layout->addWidget(button);
  connect(button, SIGNAL(clicked(bool)), this, member);
  return button;
}

CIconButton* CContextbarZamoOhc::createButton(const QString& name, const QSize& size, QLayout* layout,
                                              const char* member) {
  VELLIQOR_TRACE_SCOPE(kTrace, "CContextbarZamoOhc::createButton");
  return addButton(QPixmap(CVelliqor::getResourceFilePath(name)), size, layout, member);
}

CIconButton* CContextbarZamoOhc::createButtonWithRes(const QString& path, const QSize& size, QLayout* layout,
                                                     const char* member) {
  VELLIQOR_TRACE_SCOPE(kTrace, "CContextbarZamoOhc::createButtonWithRes");
  return addButton(QPixmap(path), size, layout, member);
}

// tr() looks the texts up at each call, so running this again after a language change is enough to
// switch them.
void CContextbarZamoOhc::setToolTips() {
  m_buttons[Capture]->setToolTip(tr("Screenshot"));
  m_buttons[PlayPause]->setToolTip(tr("Play/Pause"));
  m_buttons[ScaleUp]->setToolTip(tr("Scale Up"));
  m_buttons[ScaleDown]->setToolTip(tr("Scale Down"));
  m_buttons[AutoFocus]->setToolTip(tr("Auto Focus"));
  m_buttons[Darker]->setToolTip(tr("Brightness(Darken)"));
  m_buttons[Brighter]->setToolTip(tr("Brightness(Brighten)"));
  m_buttons[ZoomIn]->setToolTip(tr("Zoom IN"));
  m_buttons[ZoomOut]->setToolTip(tr("Zoom OUT"));
}

void CContextbarZamoOhc::slotLanguageChanged() { setToolTips(); }

// Hides QWidget::update(), which is not virtual: a call on the bar's own type comes here and
// queries the player, while a call through a QWidget pointer only schedules a repaint.
void CContextbarZamoOhc::update() {
  VELLIQOR_TRACE_SCOPE(kTrace, "CContextbarZamoOhc::update");
  showState(VideoPlayerProxy::instance()->getState());
}

// The topic still has a say: a playing state shows the play picture while the page's picture is
// missing.
void CContextbarZamoOhc::showState(int playerState) {
  m_buttons[PlayPause]->setUpIconsFromPixmap(playPausePicture(m_topic, playerState));
}

void CContextbarZamoOhc::slotButtonCaptureClicked(bool) {
  VELLIQOR_TRACE_SCOPE(kTrace, "CContextbarZamoOhc::slotButtonCaptureClicked");
  m_topic->capture();
}

void CContextbarZamoOhc::slotButtonPlayPauseClicked(bool) {
  VELLIQOR_TRACE_SCOPE(kTrace, "CContextbarZamoOhc::slotButtonPlayPauseClicked");
  // The same test chooses the button's picture, so the click does what the button shows. A player
  // that reports playing for a page without a picture gets play(), not pause().
  if (pagePlays(m_topic)) {
    m_topic->pause();
  } else {
    m_topic->play();
  }
  // Takes the picture from the state the player reports now rather than assuming that the call
  // above succeeded.
  update();
}

// Command is a pointer to a VideoPlayerProxy member function that takes no arguments; whatever it
// returns is dropped.
template <class Command>
void CContextbarZamoOhc::runCommand(Command command) {
  // The local shared pointer keeps the proxy alive until the command has returned.
  const boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
  ((*proxy).*command)();
  m_topic->updateRect();
  update();
}

// Serves the Scale Up button, which changes the size of the display; the camera's own zoom is in
// slotButtonTZoom_inClicked.
void CContextbarZamoOhc::slotButtonZoomInClicked(bool) {
  VELLIQOR_TRACE_SCOPE(kTrace, "CContextbarZamoOhc::slotButtonZoomInClicked");
  runCommand(&VideoPlayerProxy::scaleUp);
}

void CContextbarZamoOhc::slotButtonZoomOutClicked(bool) {
  VELLIQOR_TRACE_SCOPE(kTrace, "CContextbarZamoOhc::slotButtonZoomOutClicked");
  runCommand(&VideoPlayerProxy::scaleDown);
}

void CContextbarZamoOhc::slotButtonAutoFocusClicked(bool) {
  VELLIQOR_TRACE_SCOPE(kTrace, "CContextbarZamoOhc::slotButtonAutoFocusClicked");
  runCommand(&VideoPlayerProxy::autoFocus);
}

void CContextbarZamoOhc::slotButtonDarkerClicked(bool) {
  VELLIQOR_TRACE_SCOPE(kTrace, "CContextbarZamoOhc::slotButtonDarkerClicked");
  runCommand(&VideoPlayerProxy::darken);
}

void CContextbarZamoOhc::slotButtonBrighterClicked(bool) {
  VELLIQOR_TRACE_SCOPE(kTrace, "CContextbarZamoOhc::slotButtonBrighterClicked");
  runCommand(&VideoPlayerProxy::brighten);
}

// Serves the Zoom IN button, the camera's optical zoom, and not the display scale.
void CContextbarZamoOhc::slotButtonTZoom_inClicked(bool) {
  VELLIQOR_TRACE_SCOPE(kTrace, "CContextbarZamoOhc::slotButtonTZoom_inClicked");
  runCommand(&VideoPlayerProxy::zoomIn);
}

void CContextbarZamoOhc::slotButtonTZoom_outClicked(bool) {
  VELLIQOR_TRACE_SCOPE(kTrace, "CContextbarZamoOhc::slotButtonTZoom_outClicked");
  runCommand(&VideoPlayerProxy::zoomOut);
}

// The first move with a button held only records the anchor; later moves shift the bar by the
// distance from it. With the anchor at (500, 900) and the pointer now at (510, 895), the bar moves
// by (10, -5).
void CContextbarZamoOhc::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() != Qt::NoButton) {
    if (m_dragAnchor == kNoDrag) {
      // A drag starts only on the bar's bare surface; over a button or the coloured strip childAt
      // finds a child and nothing begins.
      if (!childAt(event->pos())) {
        m_dragAnchor = event->globalPos();
        // With the mouse grabbed, moves keep arriving when the pointer gets ahead of the bar.
        // mouseReleaseEvent has to give the grab back.
        grabMouse(QCursor(Qt::ClosedHandCursor));
      }
    } else {
      setGeometry(geometry().translated(event->globalPos() - m_dragAnchor));
      // The anchor follows the pointer; left at the start, it would add the whole distance again
      // on each move.
      m_dragAnchor = event->globalPos();
    }
  }
  QWidget::mouseMoveEvent(event);
}

void CContextbarZamoOhc::mouseReleaseEvent(QMouseEvent* event) {
  // A release without a drag skips this, so releaseMouse is called only for a grab made in
  // mouseMoveEvent.
  if (m_dragAnchor != kNoDrag) {
    releaseMouse();
    m_dragAnchor = kNoDrag;
  }
  QWidget::mouseReleaseEvent(event);
}
