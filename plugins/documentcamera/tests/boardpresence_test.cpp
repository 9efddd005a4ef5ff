// The camera page's picture goes and comes with the board: the host's window leaving the screen hides
// the player's window, its return shows it again; a page that is not shown or has lost its player
// sends nothing and starts no player for it.
#include <QMainWindow>
#include <QTest>
#include <algorithm>
#include <memory>

#include "doccamfixture.h"
#include "fakeplayer.h"
#include "topiczamoohc.h"
#include "velliqor/document.h"
#include "velliqor/workspace.h"

namespace {

constexpr int kActionShowWindow = 101;  // FakePlayer::codes(): actions as 100 + code
constexpr int kActionHideWindow = 102;

class BoardPresenceTest : public DocCamTest {
protected:
  BoardPresenceTest() {
    putPlayerProgram();
    VideoPlayerProxy::setLauncher([this](const QString&, const QStringList&) {
      ++launches;
      player = std::make_unique<FakePlayer>();
      return true;
    });
  }
  ~BoardPresenceTest() override {
    board().hide();
    VideoPlayerProxy::releaseInstance();
  }

  QMainWindow& board() { return kit.mainWindow(); }
  CTopicZamoOhc* showCameraPage() {
    auto* topic = new CTopicZamoOhc("@Zamo");
    document()->addTopic(boost::shared_ptr<CTopic>(topic));
    workspace()->setCurrentTopicAndPage(topic, -1, -1, true);
    return topic;
  }
  void boardAway() {
    board().hide();
    pumpPending();
  }
  void boardBack() {
    board().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&board()));
    pumpPending();
  }
  int count(int code) const {
    if (!player) return 0;
    const std::vector<int> codes = player->codes();
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
  }

  std::unique_ptr<FakePlayer> player = std::make_unique<FakePlayer>();
  int launches = 0;
};

TEST_F(BoardPresenceTest, ThePictureFollowsTheBoardOnlyWhileThePageIsShownWithItsPlayer) {
  struct Case {
    const char* what;
    bool pageLeft;
    bool playerGone;
    int hides;  // sent while the board was away
    int shows;  // sent once it was back
  } cases[] = {
      {"shown page", false, false, 1, 1},
      {"the whiteboard shown", true, false, 0, 0},
      {"player gone", false, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boardBack();
    CTopicZamoOhc* page = showCameraPage();
    if (c.pageLeft) workspace()->setCurrentTopicAndPage(document()->getWhiteboardTopic(), -1, -1, true);
    if (c.playerGone) player.reset();
    if (player) player->clearRequests();

    boardAway();
    EXPECT_EQ(count(kActionHideWindow), c.hides);
    EXPECT_EQ(count(kActionShowWindow), 0);
    boardBack();
    EXPECT_EQ(count(kActionHideWindow), c.hides);
    EXPECT_EQ(count(kActionShowWindow), c.shows);
    EXPECT_EQ(launches, 0) << "no player is started for the board";
    EXPECT_FALSE(VideoPlayerProxy::instance()->reviving());

    workspace()->deleteTopic(document()->getTopicIndex(page));
    VideoPlayerProxy::releaseInstance();
    if (!player) player = std::make_unique<FakePlayer>();
  }
}

TEST_F(BoardPresenceTest, APlayerBroughtBackWhileTheBoardIsAwayShowsItsPictureOnlyWithTheBoard) {
  boardBack();
  CTopicZamoOhc* page = showCameraPage();
  player.reset();
  boardAway();
  page->play();  // a command on the gone player starts a new one
  ASSERT_TRUE(QTest::qWaitFor([&] { return player && !VideoPlayerProxy::instance()->reviving(); }, 10000));
  ASSERT_EQ(launches, 1);
  EXPECT_EQ(count(kActionShowWindow), 0) << "shown over the desktop without its board";

  boardBack();
  EXPECT_EQ(count(kActionShowWindow), 1);
  EXPECT_EQ(workspace()->getCurrentTopic(), page);
}

}  // namespace
