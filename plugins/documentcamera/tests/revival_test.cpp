// A camera page whose player goes away while it is shown, and a page that gets no picture: the host
// is never held, the player comes back with the commands given meanwhile, or the user is told.
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <algorithm>

#include "contextbarzamoohc.h"
#include "doccamfixture.h"
#include "fakeplayer.h"
#include "picturewatch.h"
#include "topiczamoohc.h"
#include "velliqor/component.h"
#include "velliqor/document.h"
#include "velliqor/gui.h"
#include "velliqor/paper.h"
#include "velliqor/velliqor.h"
#include "velliqor/workspace.h"
#include "winsys/clock.h"

namespace {

constexpr int kActionScaleUp = 116;  // FakePlayer::codes(): actions as 100 + code
constexpr int kActionPlay = 104;
constexpr int kActionPause = 105;
constexpr int kActionOpen = 109;
constexpr int kActionClosePlayer = 103;

class RevivalTest : public DocCamTest {
protected:
  RevivalTest() {
    putPlayerProgram();
    VideoPlayerProxy::setLauncher([this](const QString&, const QStringList&) {
      ++launches;
      player = std::make_unique<FakePlayer>(newPlayer);
      return true;
    });
  }
  ~RevivalTest() override { VideoPlayerProxy::releaseInstance(); }

  CTopicZamoOhc* showCameraPage() {
    auto* topic = new CTopicZamoOhc("@Zamo");
    workspace()->getCurrentDocument()->addTopic(boost::shared_ptr<CTopic>(topic));
    workspace()->setCurrentTopicAndPage(topic, -1, -1, true);
    return topic;
  }
  static CWorkspace* workspace() { return CVelliqor::getWorkspace(); }
  // Runs one of the page's commands on the gone player; how long it held the caller.
  template <class Command>
  qint64 timed(Command command) {
    QElapsedTimer timer;
    timer.start();
    command();
    return timer.elapsed();
  }

  static bool newFrame(FakePlayer& from) { return from.notify(wire({2, 0, 16}), true); }
  // The play/pause button shows the picture of the playing page (pause) rather than that of play.
  static bool barShowsPlaying(CTopicZamoOhc* page) {
    const QImage shown = page->contextBar()->button(1)->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    return shown == QImage(CVelliqor::getResourceFilePath("contextbar/pausemovie.png")).convertToFormat(QImage::Format_ARGB32);
  }

  std::unique_ptr<FakePlayer> player = std::make_unique<FakePlayer>();
  FakePlayer::Settings newPlayer;
  int launches = 0;
};

TEST_F(RevivalTest, AGonePlayerIsStartedAgainAndTheCommandsGivenMeanwhileAreCarriedOut) {
  CTopicZamoOhc* page = showCameraPage();
  ASSERT_EQ(launches, 0);
  player.reset();  // gone while the page is shown

  // Scale up and play from the bar: each returns at once.
  EXPECT_LT(timed([&] { page->contextBar()->button(2)->click(); }), 1000);
  EXPECT_LT(timed([&] { page->play(); }), 1000);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    if (!player) return false;
    const std::vector<int> codes = player->codes();
    return std::count(codes.begin(), codes.end(), kActionScaleUp) == 1;
  }, 10000));
  EXPECT_EQ(launches, 1);
  // The page's own open comes first, then what was asked meanwhile.
  const std::vector<int> codes = player->codes();
  const auto open = std::find(codes.begin(), codes.end(), kActionOpen);
  const auto scaled = std::find(codes.begin(), codes.end(), kActionScaleUp);
  ASSERT_NE(open, codes.end());
  EXPECT_LT(open, scaled);
  EXPECT_NE(std::find(scaled, codes.end(), kActionPlay), codes.end()) << "play, asked after the scale-up";
  EXPECT_EQ(workspace()->getCurrentTopic(), page);
  EXPECT_EQ(kit.messageBoxes().size(), 0);
}

TEST_F(RevivalTest, ANewPlayerThatOpenedTheCameraByItselfIsNotAskedToOpenItAgain) {
  CTopicZamoOhc* page = showCameraPage();
  newPlayer.state = 4;
  player.reset();
  page->play();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !VideoPlayerProxy::instance()->reviving() && player; }, 10000));
  const std::vector<int> codes = player->codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), kActionOpen), 0);
  EXPECT_GE(std::count(codes.begin(), codes.end(), kActionPlay), 2) << "the page's own play, then the one asked";
}

TEST_F(RevivalTest, WhenTheNewPlayerCannotOpenTheCameraTheUserIsToldOnceOnTheWhiteboard) {
  showCameraPage();
  newPlayer.openResult = E_FAIL;
  newPlayer.openText = "(VD005)";
  player.reset();

  EXPECT_LT(timed([&] { VideoPlayerProxy::instance()->pause(); }), 1000);
  EXPECT_LT(timed([&] { VideoPlayerProxy::instance()->play(); }), 1000);
  CTopic* whiteboard = workspace()->getCurrentDocument()->getWhiteboardTopic();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !kit.messageBoxes().isEmpty(); }, 10000));
  EXPECT_EQ(workspace()->getCurrentTopic(), whiteboard);
  EXPECT_EQ(kit.messageBoxes().last().text, "Cannot open zamo device. Please make sure it is connected.");
  QTest::qWait(300);
  EXPECT_EQ(kit.messageBoxes().size(), 1);
  EXPECT_EQ(launches, 1);
  // Nothing asked while it started is sent to it afterwards.
  ASSERT_TRUE(player);
  const std::vector<int> codes = player->codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), kActionPlay), 0);
}

TEST_F(RevivalTest, QueriesAloneAnswerAtOnceAndStartNoPlayerTheNextCommandDoes) {
  CTopicZamoOhc* page = showCameraPage();
  player.reset();
  const boost::shared_ptr<VideoPlayerProxy> proxy = VideoPlayerProxy::instance();
  int window = 0;
  int size[2] = {0, 0};
  RECT rect{0, 0, 0, 0};
  EXPECT_LT(timed([&] {
    EXPECT_EQ(proxy->getState(), 0);
    EXPECT_EQ(proxy->getMainWindow(window), E_FAIL);
    EXPECT_EQ(proxy->getImageRect(size, rect), E_FAIL);
    page->contextBar()->update();
  }), 1000);
  QTest::qWait(800);
  EXPECT_EQ(launches, 0);
  EXPECT_TRUE(proxy->lostPlayer());

  page->contextBar()->button(1)->click();  // the player's state is unknown: play
  ASSERT_TRUE(QTest::qWaitFor([&] { return !proxy->reviving() && player; }, 10000));
  EXPECT_EQ(launches, 1);
  EXPECT_FALSE(proxy->lostPlayer());
}

TEST_F(RevivalTest, ALeftPageDoesNotStartItsGonePlayer) {
  CTopicZamoOhc* page = showCameraPage();
  workspace()->setCurrentTopicAndPage(workspace()->getCurrentDocument()->getWhiteboardTopic(), -1, -1, true);
  player.reset();
  page->play();
  QTest::qWait(800);
  EXPECT_EQ(launches, 0);
  EXPECT_FALSE(VideoPlayerProxy::instance()->reviving());
}

// The host quits (the page ends) right after a command started a new player: that player would come
// up after the host, open the camera and stay. The page waits for it and closes it.
TEST_F(RevivalTest, APageThatEndsWhileItsNewPlayerStartsClosesThatPlayer) {
  winsys::ManualClock clock;
  VideoPlayerProxy::setClock(&clock);
  CTopicZamoOhc* page = showCameraPage();
  newPlayer.refuseConnects = 2;  // still starting for two more tries when the page ends
  player.reset();
  page->play();
  ASSERT_TRUE(QTest::qWaitFor([&] { return launches == 1; }, 5000));
  ASSERT_TRUE(player);

  ASSERT_TRUE(workspace()->closeCurrentTopic());
  VideoPlayerProxy::setClock(nullptr);
  const std::vector<int> codes = player->codes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), kActionClosePlayer), codes.end());
  EXPECT_EQ(player->connects(), 3);
  EXPECT_EQ(clock.sleeps(), std::vector<DWORD>({500, 500}));
  EXPECT_EQ(launches, 1);
}

// Capture on a gone player starts it again as the other buttons do; the still comes from the new
// player's first frame, or the user is told that none came and no page is added.
class CaptureOnAGonePlayerTest : public RevivalTest {
protected:
  CTopic* whiteboard() { return workspace()->getCurrentDocument()->getWhiteboardTopic(); }
  // Presses Capture on the bar with the player gone; true once the new player is there.
  bool captureWithThePlayerGone(CTopicZamoOhc* page) {
    player.reset();
    EXPECT_LT(timed([&] { page->contextBar()->button(0)->click(); }), 1000);
    EXPECT_EQ(workspace()->getCurrentTopic(), page) << "nothing is copied before the new player plays";
    return QTest::qWaitFor([&] { return !VideoPlayerProxy::instance()->reviving() && player; }, 10000) &&
           QTest::qWaitFor([&] { return VideoPlayerProxy::instance()->storedState() == 4; }, 5000);
  }
};

TEST_F(CaptureOnAGonePlayerTest, TheStillOfTheNewPlayersFirstFrameBecomesTheWhiteboardsPage) {
  CTopicZamoOhc* page = showCameraPage();
  const int pages = whiteboard()->getPaperCount();
  newPlayer.stillColour = Qt::green;
  ASSERT_TRUE(captureWithThePlayerGone(page));
  EXPECT_EQ(launches, 1);
  ASSERT_TRUE(newFrame(*player));
  ASSERT_TRUE(QTest::qWaitFor([&] { return workspace()->getCurrentTopic() == whiteboard(); }, 5000));
  ASSERT_EQ(whiteboard()->getPaperCount(), pages + 1);
  CPaper* copy = whiteboard()->getPaperAt(pages);
  ASSERT_EQ(copy->getComponents().size(), 1);
  const QImage still = copy->getComponents().first()->getPropertyValue("imagepixmap").value<QPixmap>().toImage();
  ASSERT_FALSE(still.isNull());
  EXPECT_EQ(QColor(still.pixel(0, 0)), QColor(Qt::green));
  EXPECT_TRUE(kit.messageBoxes().isEmpty());
}

TEST_F(CaptureOnAGonePlayerTest, WithoutAPictureFromTheNewPlayerTheUserIsToldAndNoPageIsAdded) {
  struct Case {
    const char* what;
    bool frameComes;
    QColor still;  // what the new player saves (nothing when invalid)
  } cases[] = {{"no frame comes", false, Qt::green}, {"the frame gives no still", true, QColor()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTopicZamoOhc* page = showCameraPage();
    const int pages = whiteboard()->getPaperCount();
    const int boxes = kit.messageBoxes().size();
    newPlayer.stillColour = c.still;
    ASSERT_TRUE(captureWithThePlayerGone(page));
    if (c.frameComes) {
      ASSERT_TRUE(newFrame(*player));
    } else {
      page->pendingCapture().expire();  // the wait's end, without waiting
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return kit.messageBoxes().size() > boxes; }, 5000));
    EXPECT_EQ(kit.messageBoxes().last().text, "No picture came from the camera. Nothing was captured.");
    EXPECT_EQ(whiteboard()->getPaperCount(), pages);
    EXPECT_EQ(workspace()->getCurrentTopic(), page);
    ASSERT_TRUE(workspace()->closeCurrentTopic());
  }
}

using PictureWatchTest = DocCamTest;

TEST_F(RevivalTest, APageWithoutPictureCountsAsStoppedAndItsButtonPlays) {
  CTopicZamoOhc* page = showCameraPage();
  ASSERT_EQ(VideoPlayerProxy::instance()->getState(), 4);
  for (int i = 0; i < PictureWatch::kQuietTicks; ++i) page->pictureWatch().tick();
  ASSERT_TRUE(page->pictureMissing());
  player->clearRequests();
  page->contextBar()->button(1)->click();
  const std::vector<int> codes = player->codes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), kActionPlay), codes.end());
  EXPECT_EQ(std::find(codes.begin(), codes.end(), kActionPause), codes.end());
}

// A play that the player answers without playing (its camera did not start) is told at once, as a
// pulled camera is, with no quiet ticks: the note and the play picture. The next play that plays
// brings the picture back.
TEST_F(RevivalTest, APlayThePlayerDidNotCarryOutIsToldAtOnceAndTheNextPlayPlays) {
  CTopicZamoOhc* page = showCameraPage();
  page->contextBar()->button(1)->click();  // pause
  ASSERT_EQ(VideoPlayerProxy::instance()->getState(), 3);
  ASSERT_FALSE(page->pictureMissing());

  player->configure([](FakePlayer::Settings& s) { s.playFails = true; });
  page->contextBar()->button(1)->click();
  EXPECT_TRUE(page->pictureMissing());
  EXPECT_FALSE(barShowsPlaying(page));
  // Still not playing: the next click plays again, and is told again.
  player->clearRequests();
  page->contextBar()->button(1)->click();
  const std::vector<int> codes = player->codes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), kActionPlay), codes.end());
  EXPECT_TRUE(page->pictureMissing());

  player->configure([](FakePlayer::Settings& s) { s.playFails = false; });
  page->contextBar()->button(1)->click();
  pumpPending();
  ASSERT_TRUE(newFrame(*player));
  EXPECT_FALSE(page->pictureMissing());
  EXPECT_TRUE(barShowsPlaying(page));
}

// The watch's ticks by hand: what the user sees after each.
TEST_F(PictureWatchTest, TheNoteComesAfterAQuietSecondOfAPlayingPageAndGoesWithTheNextFrame) {
  QWidget board;
  board.resize(800, 600);
  board.show();
  int changes = 0;
  PictureWatch watch([&] { ++changes; });
  const auto note = [&] { return board.findChild<QLabel*>(); };
  struct Step {
    const char* what;
    std::function<void()> act;
    bool missing;
    int changes;
  } steps[] = {
      {"shown and playing, not yet quiet long enough",
       [&] {
         watch.start(&board);
         watch.setExpecting(true);
         for (int i = 1; i < PictureWatch::kQuietTicks; ++i) watch.tick();
       },
       false, 0},
      {"one more quiet tick", [&] { watch.tick(); }, true, 1},
      {"still quiet: told once", [&] { watch.tick(); }, true, 1},
      {"a frame", [&] { watch.frameArrived(); }, false, 2},
      {"a frame now and then keeps it away",
       [&] {
         for (int i = 0; i < 3 * PictureWatch::kQuietTicks; ++i) {
           watch.tick();
           if (i % 2 == 0) watch.frameArrived();
         }
       },
       false, 2},
      {"paused by the user: no picture is expected",
       [&] {
         watch.setExpecting(false);
         for (int i = 0; i < 2 * PictureWatch::kQuietTicks; ++i) watch.tick();
       },
       false, 2},
      {"playing and quiet again", [&] {
         watch.setExpecting(true);
         for (int i = 0; i < PictureWatch::kQuietTicks; ++i) watch.tick();
       },
       true, 3},
      {"a play that plays: gone at once", [&] { watch.playAnswered(true); }, false, 4},
      {"a play that did not start the camera: told at once", [&] { watch.playAnswered(false); }, true, 5},
      {"the page is left", [&] { watch.stop(); }, false, 6},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(watch.pictureMissing(), step.missing);
    EXPECT_EQ(changes, step.changes);
    EXPECT_EQ(note() && note()->isVisible(), step.missing);
    if (step.missing && note()) {
      EXPECT_EQ(note()->text(), "The camera is not connected.");
      EXPECT_TRUE(board.rect().contains(note()->geometry()));
    }
  }
}

}  // namespace
