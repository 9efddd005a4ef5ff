// The camera context bar: placement, what each button sends, play/pause, dragging, tooltips.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "contextbarzamoohc.h"
#include "doccamfixture.h"
#include "fakeplayer.h"
#include "topiczamoohc.h"
#include "velliqor/gui.h"
#include "velliqor/log.h"
#include "velliqor/velliqor.h"
#include "zamoopenaction.h"

namespace {

class ContextBarTest : public DocCamTest {
protected:
  // The link to the fake player must stand before the page is made. Requests sent while the page
  // is built and its bar shown are cleared last, so a test counts only what it causes itself.
  void SetUp() override {
    ASSERT_EQ(VideoPlayerProxy::instance()->connectPlayer(nullptr), 0);
    topic.reset(new CTopicZamoOhc("@Zamo"));
    bar = topic->contextBar();
    bar->show();
    player.clearRequests();
  }
  // The page goes while the fake player still exists; bar must not be used after this.
  void TearDown() override { topic.reset(); }
  void click(int position) { QTest::mouseClick(bar->button(position), Qt::LeftButton); }
  void move(const QPoint& local, Qt::MouseButtons buttons) {
    QMouseEvent event(QEvent::MouseMove, local, bar->mapToGlobal(local), Qt::NoButton, buttons, Qt::NoModifier);
    // The event goes straight to the bar, without Qt's search for the child under the pointer, so
    // even a point over a button reaches the bar's own handler.
    QApplication::sendEvent(bar, &event);
  }
  void moveGlobal(const QPoint& global) {
    // The local point is worked out anew for each call, because the bar itself moves during a
    // drag.
    QMouseEvent event(QEvent::MouseMove, bar->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &event);
  }
  void release() {
    QMouseEvent event(QEvent::MouseButtonRelease, QPoint(1, 1), bar->mapToGlobal(QPoint(1, 1)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &event);
  }
  QImage playPausePicture() const {
    // QImage's comparison fails when the formats differ, so both this picture and the resource are
    // converted to ARGB32.
    return bar->button(1)->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  }
  static QImage resource(const char* name) {
    return QImage(CVelliqor::getResourceFilePath(name)).convertToFormat(QImage::Format_ARGB32);
  }

  FakePlayer player;
  std::unique_ptr<CTopicZamoOhc> topic;
  CContextbarZamoOhc* bar = nullptr;
};

TEST_F(ContextBarTest, PlacedCentredAbove100PixelsFromTheBottomWhateverTheScreenOrigin) {
  for (const QRect& screen : {QRect(0, 0, 1024, 768), QRect(200, 100, 1280, 1024)}) {
    kit.setScreenGeometry(screen);
    CTopicZamoOhc other("@Zamo");
    // For the second screen this gives (640 - 43, 1024 - 130) = (597, 894): its origin (200, 100)
    // is not added.
    EXPECT_EQ(other.contextBar()->pos(), QPoint(screen.width() / 2 - 43, screen.height() - 30 - 100));
    // The mask includes the stay-on-top flag but the expected value does not, so the test also
    // fails if that flag is set.
    EXPECT_EQ(other.contextBar()->windowFlags() & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                   Qt::WindowDoesNotAcceptFocus),
              Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    EXPECT_FALSE(other.contextBar()->isVisible());
  }
}

TEST_F(ContextBarTest, CommandButtonsSendTheirActionAndReplaceThePicture) {
  struct Case {
    int position;
    // Action codes do not rise with the positions: button 4 sends 28, 5 sends 27 and 6 sends 26.
    // The fake lists an action as 100 + code, so button 2 must yield 116, 8, 0.
    int action;
  } cases[] = {{2, 16}, {3, 17}, {4, 28}, {5, 27}, {6, 26}, {7, 29}, {8, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    player.clearRequests();
    click(c.position);
    // The command, then the picture's place (image rectangle), then the play/pause state.
    EXPECT_EQ(player.codes(), std::vector<int>({100 + c.action, 8, 0}));
  }
}

TEST_F(ContextBarTest, PlayPauseFollowsThePlayerState) {
  struct Case {
    const char* what;
    int state;
    int sentAction;
  } cases[] = {{"playing pauses", 4, 5}, {"paused plays", 3, 4}, {"stopped plays", 2, 4}, {"closed plays", 1, 4},
               {"unreachable plays", 0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player.configure([&](FakePlayer::Settings& s) {
      s.state = c.state;
      // In the last row reading the state fails as well; the click must still send play (4).
      s.stateResult = c.state == 0 ? E_FAIL : 0;
      s.eventsOnActions = false;
    });
    player.clearRequests();
    click(1);
    EXPECT_EQ(player.countOf(wire({1, static_cast<char>(c.sentAction), 0})), 1);
    // The opposite command must be absent, so sending both does not pass: for state 4, one request
    // with 5 and none with 4.
    EXPECT_EQ(player.countOf(wire({1, static_cast<char>(c.sentAction == 5 ? 4 : 5), 0})), 0);
  }
  // The picture follows the state read anew after the click.
  player.configure([](FakePlayer::Settings& s) {
    // From paused, the first click plays and so shows the pause picture; the second pauses and
    // brings the play picture back.
    s.state = 3;
    s.stateResult = 0;
    s.eventsOnActions = true;
  });
  click(1);
  EXPECT_EQ(playPausePicture(), resource("contextbar/pausemovie.png"));
  click(1);
  EXPECT_EQ(playPausePicture(), resource("contextbar/playmovie.png"));
}

TEST_F(ContextBarTest, CaptureLeavesThePlayPausePictureAlone) {
  // State 4 is the playing state, so a picture that still offers play shows that capture did not
  // refresh it.
  player.configure([](FakePlayer::Settings& s) { s.state = 4; });
  click(0);
  EXPECT_EQ(playPausePicture(), resource("contextbar/playmovie.png"));
  EXPECT_EQ(player.countOf(wire({3, 0})), 1);  // capture's own look at the state, no update
}

TEST_F(ContextBarTest, DragsOnlyFromTheFrameAndMovesFromTheSecondMove) {
  const QPoint start = bar->pos();
  // Over a child (the strip or a button) nothing starts.
  for (const QPoint& overChild : {bar->button(0)->geometry().center(), QPoint(9, 15)}) {
    move(overChild, Qt::LeftButton);
    // An anchor of (-1, -1) means that no drag is under way.
    EXPECT_EQ(bar->dragAnchor(), QPoint(-1, -1));
  }
  // No button held: nothing.
  move(QPoint(1, 1), Qt::NoButton);
  EXPECT_EQ(bar->dragAnchor(), QPoint(-1, -1));
  // Over the frame's margin: the first move only anchors and grabs.
  move(QPoint(1, 1), Qt::LeftButton);
  const QPoint anchor = bar->dragAnchor();
  EXPECT_EQ(anchor, bar->mapToGlobal(QPoint(1, 1)));
  // The grab keeps move events coming to the bar once the pointer has left it.
  EXPECT_EQ(QWidget::mouseGrabber(), bar);
  EXPECT_EQ(bar->pos(), start);
  // Then the bar follows the pointer, also far outside itself.
  moveGlobal(anchor + QPoint(300, -200));
  EXPECT_EQ(bar->pos(), start + QPoint(300, -200));
  moveGlobal(anchor + QPoint(310, -190));
  // Offsets count from the anchor, not from the last position: adding this one to the bar's
  // current place would end at start + (610, -390).
  EXPECT_EQ(bar->pos(), start + QPoint(310, -190));
  release();
  EXPECT_EQ(bar->dragAnchor(), QPoint(-1, -1));
  // A grab left behind would keep sending the mouse input of the whole application to the bar.
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  // A release without a drag changes nothing.
  release();
  EXPECT_EQ(bar->pos(), start + QPoint(310, -190));
}

TEST_F(ContextBarTest, TooltipsFollowTheLanguage) {
  installTranslations();
  // The plug-in's translator is the open action's, made before any page (as the plug-in does).
  topic.reset();
  CZamoOhcOpenAction action(nullptr);
  topic.reset(new CTopicZamoOhc("@Zamo"));
  // The earlier bar pointer came from the page just replaced, so it is fetched again.
  bar = topic->contextBar();
  const char* english[] = {"Screenshot", "Play/Pause", "Scale Up", "Scale Down", "Auto Focus",
                           "Brightness(Darken)", "Brightness(Brighten)", "Zoom IN", "Zoom OUT"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(bar->button(i)->toolTip(), english[i]);
  // The same bar is kept across both switches, so its tooltips must change in place, without a new
  // page.
  kit.setLanguage("ja");
  EXPECT_EQ(bar->button(0)->toolTip(), QString::fromUtf8("スクリーンショット"));
  EXPECT_EQ(bar->button(8)->toolTip(), QString::fromUtf8("ズームアウト"));
  kit.setLanguage("en");
  EXPECT_EQ(bar->button(8)->toolTip(), "Zoom OUT");
}

}  // namespace

namespace {

// Lines whose text holds every one of the pieces.
int linesWith(const QStringList& lines, const QStringList& pieces) {
  int count = 0;
  for (const QString& line : lines) {
    bool all = true;
    // One missing piece settles the line as no match; the order of the pieces does not matter, and
    // an empty list would match every line.
    for (const QString& piece : pieces) all = all && line.contains(piece);
    count += all ? 1 : 0;
  }
  return count;
}

TEST_F(ContextBarTest, TraceLinesOnlyAtTraceLevel) {
  struct Case {
    const char* level;
    int lines;
  } cases[] = {{"TRACE", 1}, {"DEBUG", 0}, {"INFO", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    CLogSystem::setLevel(c.level);
    // Taken after the level is set and after the previous round's page and action are gone, so
    // their closing lines stay out of this round.
    const QStringList before = kit.logLines();
    click(1);
    CTopicZamoOhc page("@Zamo");
    CZamoOhcOpenAction action(nullptr);
    // Read while page and action still live, so nothing logged by their destructors is counted.
    QStringList lines = kit.logLines();
    // Keeps only the new lines: with 10 lines before and 16 now, the last 6 remain.
    lines = lines.mid(before.size());
    for (const char* word : {"Enter", "Exit"}) {
      EXPECT_EQ(linesWith(lines, {"contextbarzamo(", word, "CContextbarZamoOhc::slotButtonPlayPauseClicked"}), c.lines);
      EXPECT_EQ(linesWith(lines, {"topiczamo(", word, "CTopicZamoOhc::CTopicZamoOhc"}), c.lines);
      // The enabled check may run more than once, hence at least. With 0 expected this holds for
      // any count, and the emptiness check below does the real work.
      EXPECT_GE(linesWith(lines, {"zamoactions(", word, "CZamoOhcOpenAction::isEnabledImpl"}), c.lines);
    }
    if (c.lines == 0) {
      // Above trace level the click, the new page and the new action must log nothing at all, not
      // merely lack the lines named here.
      EXPECT_TRUE(lines.isEmpty());
    }
  }
}

}  // namespace
