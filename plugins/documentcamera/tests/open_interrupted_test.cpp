// What the user does while a camera page opens: the page's start-up serves the host's events while
// its busy cursor comes up, so a close, another page or a second Insert can run inside it.
#include <QTimer>
#include <algorithm>
#include <functional>

#include "contextbarzamoohc.h"
#include "devicelist.h"
#include "doccamfixture.h"
#include "fakeplayer.h"
#include "topiczamoohc.h"
#include "velliqor/document.h"
#include "velliqor/velliqor.h"
#include "velliqor/workspace.h"
#include "zamoopenaction.h"

namespace {

constexpr int kActionOpen = 109;  // FakePlayer::codes(): actions as 100 + code
constexpr int kActionClosePlayer = 103;

int oneCamera(DeviceList& list) {
  list = DeviceList{DeviceEntry{u"Zamo Document Camera", u"@Zamo"}};
  return 0;
}

class OpenInterruptedTest : public DocCamTest {
protected:
  static QString currentType() {
    CTopic* topic = workspace()->getCurrentTopic();
    return topic ? topic->typeName() : QString();
  }
  int countOf(int code) const {
    const std::vector<int> codes = player.codes();
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
  }
  // Runs the action with what the user does queued behind it: it runs as soon as the open serves
  // the host's events.
  void openWhile(const std::function<void()>& meanwhile) {
    QTimer::singleShot(0, meanwhile);
    action.exec(false);
    CHostTestKit::processEvents();
  }

  FakePlayer player;
  ScopedDeviceListSource one{oneCamera};
  CZamoOhcOpenAction action{nullptr};
};

TEST_F(OpenInterruptedTest, APageClosedWhileItOpensOpensNothingAndTellsNothing) {
  openWhile([] { workspace()->closeCurrentTopic(); });
  EXPECT_EQ(cameraPages(), 0);
  EXPECT_EQ(currentType(), "whiteboard");
  EXPECT_EQ(countOf(kActionOpen), 0);
  EXPECT_TRUE(kit.messageBoxes().isEmpty());

  // Opened again, it opens and plays; closed, its player is closed.
  action.exec(false);
  EXPECT_EQ(currentType(), "ZAMO OHC");
  EXPECT_EQ(countOf(kActionOpen), 1);
  const int closes = countOf(kActionClosePlayer);
  EXPECT_TRUE(workspace()->closeCurrentTopic());
  EXPECT_EQ(countOf(kActionClosePlayer), closes + 1);
  EXPECT_FALSE(VideoPlayerProxy::instance()->hasReceiver());
  EXPECT_TRUE(kit.messageBoxes().isEmpty());
}

TEST_F(OpenInterruptedTest, APageLeftWhileItOpensStaysClosedUntilChosenAgain) {
  openWhile([] { workspace()->setCurrentTopicAndPage(document()->getWhiteboardTopic(), -1, -1, true); });
  EXPECT_EQ(currentType(), "whiteboard");
  EXPECT_EQ(cameraPages(), 1);
  EXPECT_EQ(countOf(kActionOpen), 0);
  auto* page = dynamic_cast<CTopicZamoOhc*>(document()->getTopicAt(1));
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->contextBar()->isVisible());

  workspace()->setCurrentTopicAndPage(page, -1, -1, true);
  EXPECT_EQ(countOf(kActionOpen), 1);
  EXPECT_TRUE(kit.messageBoxes().isEmpty());
}

TEST_F(OpenInterruptedTest, ASecondOpenWhileOneRunsIsRefused) {
  openWhile([this] { action.exec(false); });
  EXPECT_EQ(cameraPages(), 1);
  EXPECT_EQ(currentType(), "ZAMO OHC");
  EXPECT_EQ(countOf(kActionOpen), 1);
  EXPECT_TRUE(kit.messageBoxes().isEmpty());
}

}  // namespace
