// The camera page against the stand-in player: frames from the hand-over blocks, selection and
// leaving, the picture's place, tool changes and capture.
#include <QBrush>
#include <QCursor>
#include <QEvent>
#include <QFileDevice>
#include <QGuiApplication>
#include <QGraphicsItem>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QTest>
#include <algorithm>

#include "contextbarzamoohc.h"
#include "doccamfixture.h"
#include "fakeplayer.h"
#include "handover.h"
#include "jpeg_fixtures.h"
#include "peak_memory.h"
#include "topiczamoohc.h"
#include "velliqor/action.h"
#include "velliqor/component.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/document.h"
#include "velliqor/paper.h"
#include "velliqor/tools.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"
#include "winsys/clock.h"
#include "zamo_frame_bound.h"
#include "wox/exception.h"
#include "velliqor/workspace.h"

namespace {

class TopicTest : public DocCamTest {
protected:
  explicit TopicTest(int fillResult = 0) : player(settingsWithFill(fillResult)) {}

  // The colour keeps red in its lowest byte: 0x00302010 is red 0x10, green 0x20 and blue 0x30, as
  // the selection test reads it back from the picture.
  static FakePlayer::Settings settingsWithFill(int fillResult) {
    FakePlayer::Settings settings;
    settings.fillResult = fillResult;
    settings.fillColour = 0x00302010;
    return settings;
  }

  // A camera page in the current document, made current as the open action does.
  CTopicZamoOhc* addAndSelect(double displayFactor = 1.0) {
    // The shared pointer handed to the document owns the page. The raw pointer returned is
    // borrowed, so a test must not use it after deleting the topic.
    auto* topic = new CTopicZamoOhc("@Zamo");
    topic->setDisplayFactor(displayFactor);
    document()->addTopic(boost::shared_ptr<CTopic>(topic));
    CVelliqor::getWorkspace()->setCurrentTopicAndPage(topic, -1, -1, true);
    pumpPending();
    return topic;
  }
  static CDocument* document() { return CVelliqor::getWorkspace()->getCurrentDocument(); }
  // Takes the first "image" component of the paper and gives a null pixmap when there is none. It
  // needs no component id, so it also serves the whiteboard's pages.
  static QPixmap pictureOf(CTopic* topic, int paperIndex = 0) {
    const CPaper* paper = topic->getPaperAt(paperIndex);
    for (const auto& component : paper->getComponents())
      if (component->getType() == "image") return component->getPropertyValue("imagepixmap").value<QPixmap>();
    return QPixmap();
  }
  // The static type of the argument picks the overload: a CTopicZamoOhc* finds its picture by id,
  // a plain CTopic* goes through the search above.
  static QPixmap pictureOf(CTopicZamoOhc* topic) {
    return topic->getPaperAt(0)->getComponent(topic->pictureComponentId())->getPropertyValue("imagepixmap").value<QPixmap>();
  }
  // Compares only the code of each recorded request, whereas player.countOf() is given a whole
  // message. Tests call clearRequests() first when earlier requests would spoil the number.
  int count(int code) {
    const std::vector<int> codes = player.codes();
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
  }

  FakePlayer player;
};

class UnfilledTopicTest : public TopicTest {
protected:
  // The failing fill query leaves the page without a fill colour, so these tests reach the paths
  // where tools pause the picture and a still replaces it.
  UnfilledTopicTest() : TopicTest(E_FAIL) {}
};

// Five calls are traced: the first shows nothing, the second shows red, the third waits, the
// fourth comes while paused and the fifth shows blue. Strict alternation would skip the fifth, so
// the count of the paused call has to last until a frame can be shown.
TEST_F(TopicTest, ShowsEverySecondFrameFromTheHandOverBlocks) {
  player.configure([](FakePlayer::Settings& s) { s.state = 4; });
  CTopicZamoOhc topic("@Zamo");
  // This page is never selected, so the test connects the player itself.
  ASSERT_EQ(VideoPlayerProxy::instance()->connectPlayer(nullptr), 0);
  FrameHandOver handOver;
  handOver.publish(jpegOf(64, 48, Qt::red));
  struct Step {
    const char* what;
    int state;
    QSize shown;
  } steps[] = {
      {"first call shows nothing", 4, QSize(0, 0)},
      {"second shows the frame", 4, QSize(64, 48)},
      {"third waits again", 4, QSize(64, 48)},
      {"not playing: counted, nothing shown", 3, QSize(64, 48)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    player.configure([&](FakePlayer::Settings& s) { s.state = step.state; });
    // The blue frame has another size than the red one, so the size alone tells which of the two
    // is shown.
    if (step.state == 3) handOver.publish(jpegOf(32, 16, Qt::blue));
    topic.CallingSlots();
    EXPECT_EQ(pictureOf(&topic).size(), step.shown);
  }
  // The call while paused was counted: the next call while playing shows the new frame.
  player.configure([](FakePlayer::Settings& s) { s.state = 4; });
  topic.CallingSlots();
  EXPECT_EQ(pictureOf(&topic).size(), QSize(32, 16));
}

// The count stored beside the frame may not lead the reader past the block: 5000 does not fit into
// 4096 bytes, 10000001 is one more than the full block holds, and -1 would turn huge if taken as
// unsigned. A count of 100 stays inside the block but cuts the frame off, so it must fail in
// decoding.
TEST_F(TopicTest, NeverTrustsTheByteCountBeyondTheBlock) {
  player.configure([](FakePlayer::Settings& s) { s.state = 4; });
  ASSERT_EQ(VideoPlayerProxy::instance()->connectPlayer(nullptr), 0);
  const QByteArray frame = jpegOf(64, 48, Qt::green);
  struct Case {
    const char* what;
    unsigned dataSize;
    unsigned recordSize;
    std::int32_t count;
  } cases[] = {
      {"count beyond a small block", 4096, 20, 5000},
      {"count beyond the full block", 10000000, 20, 10000001},
      {"largest count", 10000000, 20, 0x7FFFFFFF},
      {"negative count", 10000000, 20, -1},
      {"count cut short", 10000000, 20, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new page for each case starts with no picture and a fresh call count, so the second call
    // below is the one that would show a frame.
    CTopicZamoOhc topic("@Zamo");
    FrameHandOver handOver(c.dataSize, c.recordSize);
    handOver.publish(frame);
    // Written after publish(), so that the false count is the one the page reads beside a good
    // frame.
    handOver.writeCount(c.count);
    topic.CallingSlots();
    topic.CallingSlots();
    EXPECT_TRUE(pictureOf(&topic).isNull());
  }
}

// A frame that does not decode leaves the picture shown: one whose header declares more than a frame
// may be (decoded as nothing, not as a picture of that size), one whose data ends before its rows.
TEST_F(TopicTest, AFrameThatDoesNotDecodeKeepsThePictureShown) {
  player.configure([](FakePlayer::Settings& s) { s.state = 4; });
  ASSERT_EQ(VideoPlayerProxy::instance()->connectPlayer(nullptr), 0);
  const QByteArray red = jpegOf(64, 48, Qt::red);
  const QByteArray blue = jpegOf(64, 48, Qt::blue);
  struct Case {
    const char* what;
    QByteArray frame;
  } cases[] = {
      {"declaring 17944 x 18249", frametest::declaringSize(blue, 17944, 18249)},
      {"declaring one column more than a frame may have",
       frametest::declaringSize(blue, zamoprotocol::kLargestFrameWidth + 1, 48)},
      {"declaring the largest frame over the data of a small one",
       frametest::declaringSize(blue, zamoprotocol::kLargestFrameWidth, zamoprotocol::kLargestFrameHeight)},
      {"ending before its rows", blue.left(blue.size() - 40)},
  };
  CTopicZamoOhc topic("@Zamo");
  FrameHandOver handOver;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a red frame that is shown again, so a picture lost in one case cannot
    // hide a failure in the next.
    handOver.publish(red);
    topic.CallingSlots();
    topic.CallingSlots();
    // The cache key tells one pixmap's content from another's. The size would not do, because the
    // cut-off blue frame is 64 x 48 like the red one.
    const qint64 before = pictureOf(&topic).cacheKey();
    ASSERT_EQ(pictureOf(&topic).size(), QSize(64, 48));
    handOver.publish(c.frame);
    const frametest::PeakMemory peak;
    topic.CallingSlots();
    topic.CallingSlots();
    // 17944 x 18249 pixels at 4 bytes each would take about 1.3 GB, far beyond this limit of 16
    // MiB, while a 64 x 48 picture needs some 12 KB.
    EXPECT_LT(peak.rise(), 16u << 20) << "no picture allocated for what the header declares";
    EXPECT_EQ(pictureOf(&topic).cacheKey(), before) << "the picture shown stays";
  }
}

// No FrameHandOver exists here, so there is nothing to open. Two calls are made because the first
// would show nothing in any case.
TEST_F(TopicTest, MissingBlocksSkipTheFrame) {
  player.configure([](FakePlayer::Settings& s) { s.state = 4; });
  ASSERT_EQ(VideoPlayerProxy::instance()->connectPlayer(nullptr), 0);
  CTopicZamoOhc topic("@Zamo");
  topic.CallingSlots();
  topic.CallingSlots();
  EXPECT_TRUE(pictureOf(&topic).isNull());
}

// Selecting a page sends zoom steps until the player reaches the stored factor. The expected steps
// up match the doublings from 1: factor 3 takes two (2, 4), 5 and 8 take three (2, 4, 8). Factor 1
// sends none and 0 sends a single step down.
TEST_F(TopicTest, SelectionRestoresTheDisplayZoom) {
  struct Case {
    double factor;
    int scaleUps;
    int scaleDowns;
  } cases[] = {{3, 2, 0}, {1, 0, 0}, {0, 0, 1}, {2, 1, 0}, {4, 2, 0}, {5, 3, 0}, {8, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    CTopicZamoOhc* topic = addAndSelect(c.factor);
    EXPECT_EQ(count(100 + 16), c.scaleUps);
    EXPECT_EQ(count(100 + 17), c.scaleDowns);
    CVelliqor::getWorkspace()->deleteTopic(document()->getTopicIndex(topic));
    // Cleared after the deletion, so that requests sent for the old page do not count in the next
    // case.
    player.clearRequests();
  }
}

// Follows one page through selection and leaving. Selecting makes it the owner, starts the picture
// and shows its bar; leaving sends one {1, 2, 0}, hides the bar and ends the live desktop mode,
// yet the page stays the owner.
TEST_F(TopicTest, SelectingPlaysAndShowsTheBarLeavingHidesIt) {
  CTopic* whiteboard = document()->getWhiteboardTopic();
  CTopicZamoOhc* topic = addAndSelect();
  EXPECT_EQ(VideoPlayerProxy::instance()->owner(), topic);
  EXPECT_EQ(VideoPlayerProxy::instance()->storedState(), 4);
  EXPECT_TRUE(topic->hasFillColour());
  EXPECT_TRUE(CVelliqor::getView()->liveDesktopMode());
  EXPECT_TRUE(topic->contextBar()->isVisible());
  EXPECT_GT(player.countOf(wire({1, 4, 0})), 0);
  EXPECT_EQ(player.countOf(wire({1, 1, 0})), 1);
  // While playing the page shows a plain area of the player's fill colour, sized as its picture.
  const QImage plain = pictureOf(topic).toImage();
  EXPECT_EQ(plain.size(), QSize(640, 480));
  EXPECT_EQ(plain.pixelColor(5, 5), QColor(0x10, 0x20, 0x30));

  CVelliqor::getWorkspace()->setCurrentTopicAndPage(whiteboard, -1, -1, true);
  EXPECT_FALSE(topic->contextBar()->isVisible());
  EXPECT_EQ(player.countOf(wire({1, 2, 0})), 1);
  EXPECT_FALSE(CVelliqor::getView()->liveDesktopMode());
  EXPECT_EQ(VideoPlayerProxy::instance()->owner(), topic);
}

// The plain area appears only when right lies beyond left and bottom below top. The upright case
// gives 820 - 180 = 640 by 540 - 60 = 480; a side of zero or a negative one must leave no picture.
TEST_F(TopicTest, PlainAreaOnlyForAnUprightRectangle) {
  CTopicZamoOhc* topic = addAndSelect();
  struct Case {
    const char* what;
    int left, top, right, bottom;
    QSize shown;  // 0 x 0: no picture
  } cases[] = {
      {"upright", 180, 60, 820, 540, {640, 480}},    {"no width", 180, 60, 180, 540, {0, 0}},
      {"no height", 180, 60, 820, 60, {0, 0}},       {"turned over sideways", 820, 60, 180, 540, {0, 0}},
      {"upside down", 180, 540, 820, 60, {0, 0}},    {"turned over both ways", 820, 540, 180, 60, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player.configure([&](FakePlayer::Settings& s) {
      // Order of the values: picture width and height, then left, top, right and bottom on the
      // screen, then the result of the query.
      const int rect[7] = {640, 480, c.left, c.top, c.right, c.bottom, 0};
      std::copy(rect, rect + 7, s.imageRect);
    });
    topic->play();  // a filled picture shows the plain area again
    EXPECT_EQ(pictureOf(topic).size(), c.shown);
  }
}

TEST_F(TopicTest, PicturePlacedLikeThePlayerShowsIt) {
  CTopicZamoOhc* topic = addAndSelect();
  CComponent* picture = topic->getPaperAt(0)->getComponent(topic->pictureComponentId());
  // Screen 1024 wide: 7000 / 1024 page units per pixel.
  EXPECT_EQ(picture->getPropertyValue("position").toPoint(), QPoint(3417, 2050));
  // One pixel is 6.8359375 units. The picture spans 180 to 820 and 60 to 540, so its centre (500,
  // 300) becomes (3417, 2050) and its size 640 x 480 becomes 4375 x 3281, fractions dropped. The
  // rectangle lies around that centre, hence the negative corner.
  EXPECT_EQ(picture->getPropertyValue("boundingrect").toRect(), QRect(-2187, -1640, 4375, 3281));
  EXPECT_EQ(topic->displayFactor(), 1.0);

  player.configure([](FakePlayer::Settings& s) {
    // The factor is the width on the screen over the picture's own width: 1280 / 640 = 2.
    const int rect[7] = {640, 480, 0, 0, 1280, 960, 0};
    std::copy(rect, rect + 7, s.imageRect);
  });
  topic->updateRect();
  EXPECT_EQ(topic->displayFactor(), 2.0);

  // A picture width of 0 or a failed query changes nothing.
  for (int result : {0, E_FAIL}) {
    player.configure([&](FakePlayer::Settings& s) {
      // The first pass has a width of 0 with a successful query, the second a good width with a
      // failed one. Either rectangle, if it were used, would shrink the picture to 10 pixels.
      const int rect[7] = {result ? 640 : 0, 480, 10, 10, 20, 20, result};
      std::copy(rect, rect + 7, s.imageRect);
    });
    topic->updateRect();
    EXPECT_EQ(topic->displayFactor(), 2.0);
    // 1280 pixels x 6.8359375 = 8750 units, the width from the last good answer.
    EXPECT_EQ(picture->getPropertyValue("boundingrect").toRect().width(), 8750);
  }
}

// Without a fill colour the tool decides: the pen sends {1, 5, 0} once and puts a still in place
// of the picture, selection sends {1, 4, 0} once and goes back to the live picture.
TEST_F(UnfilledTopicTest, DrawingToolsPauseThePictureOthersPlay) {
  CTopicZamoOhc* topic = addAndSelect();
  EXPECT_FALSE(topic->hasFillColour());
  player.configure([](FakePlayer::Settings& s) { s.stillColour = Qt::yellow; });
  // Selecting the page has already sent play requests; they are dropped so that the exact counts
  // below cover the tool change alone.
  player.clearRequests();
  CVelliqor::getToolManager()->setActiveTool("pen");
  EXPECT_EQ(player.countOf(wire({1, 5, 0})), 1);
  EXPECT_TRUE(CVelliqor::getView()->isLiveDesktopShown());
  EXPECT_EQ(pictureOf(topic).size(), QSize(4, 3));  // the still of the paused picture

  player.clearRequests();
  CVelliqor::getToolManager()->setActiveTool("selection");
  EXPECT_EQ(player.countOf(wire({1, 4, 0})), 1);
  EXPECT_FALSE(CVelliqor::getView()->isLiveDesktopShown());
}

TEST_F(UnfilledTopicTest, PlayWithTheEraserSwitchesToSelection) {
  CTopicZamoOhc* topic = addAndSelect();
  // With the signal source blocked the page does not hear of the eraser through it, so play()
  // meets an eraser that is still active and has to change the tool itself.
  CControlSignalSource::get()->blockSignals(true);
  CVelliqor::getToolManager()->setActiveTool("eraser");
  CControlSignalSource::get()->blockSignals(false);
  topic->play();
  EXPECT_EQ(CVelliqor::getToolManager()->getActiveTool()->getName(), "selection");
}

// The counterpart of the unfilled case: with a fill colour, changing tools sends neither the pause
// nor the play request.
TEST_F(TopicTest, ToolChangesLeaveAFilledPictureAlone) {
  addAndSelect();
  player.clearRequests();
  CVelliqor::getToolManager()->setActiveTool("pen");
  CVelliqor::getToolManager()->setActiveTool("selection");
  EXPECT_EQ(player.countOf(wire({1, 5, 0})), 0);
  EXPECT_EQ(player.countOf(wire({1, 4, 0})), 0);
}

// Capturing appends a copy of the page to the whiteboard and makes that copy current. The copy
// gets a white background while the camera page's own stays transparent. Only a playing picture is
// replaced by a still first; a paused one is copied as it is shown.
TEST_F(TopicTest, CaptureCopiesThePageIntoTheWhiteboard) {
  struct Case {
    const char* what;
    int state;
    bool freshStill;
  } cases[] = {{"paused keeps its picture", 3, false}, {"playing takes a fresh still", 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTopicZamoOhc* topic = addAndSelect();
    CTopic* whiteboard = document()->getWhiteboardTopic();
    const int pagesBefore = whiteboard->getPaperCount();
    // Set after the selection, so that the state applies to the capture and not to the start of
    // the page.
    player.configure([&](FakePlayer::Settings& s) {
      s.state = c.state;
      s.stillColour = Qt::cyan;
    });
    const QSize before = pictureOf(topic).size();
    player.clearRequests();
    topic->capture();
    EXPECT_EQ(count(100 + 0) > 0, c.freshStill);  // the still is saved by the player
    ASSERT_EQ(whiteboard->getPaperCount(), pagesBefore + 1);
    // The copy is appended, so the page count from before the capture is its index.
    CPaper* copy = whiteboard->getPaperAt(pagesBefore);
    EXPECT_EQ(pictureOf(whiteboard, pagesBefore).size(), c.freshStill ? QSize(4, 3) : before);
    EXPECT_EQ(copy->getPropertyValue("backgroundbrush").value<QBrush>().color(), QColor(Qt::white));
    EXPECT_EQ(topic->getPaperAt(0)->getPropertyValue("backgroundbrush").value<QBrush>().color().alpha(), 0);
    EXPECT_EQ(CVelliqor::getWorkspace()->getCurrentTopic(), whiteboard);
    EXPECT_EQ(CVelliqor::getWorkspace()->getCurrentPaper(), copy);
    CVelliqor::getWorkspace()->deleteTopic(document()->getTopicIndex(topic));
  }
}

// With no whiteboard to copy to, doCapture() still succeeds and fetches the still, but adds no
// topic and leaves the camera page current.
TEST_F(TopicTest, CaptureWithoutWhiteboardOnlyRefreshesTheStill) {
  CTopicZamoOhc* topic = addAndSelect();
  kit.removeWhiteboardTopic();
  player.configure([](FakePlayer::Settings& s) { s.stillColour = Qt::cyan; });
  const int topics = document()->getTopicCount();
  EXPECT_TRUE(topic->doCapture());
  EXPECT_EQ(pictureOf(topic).size(), QSize(4, 3));
  EXPECT_EQ(document()->getTopicCount(), topics);
  EXPECT_EQ(CVelliqor::getWorkspace()->getCurrentTopic(), topic);
}

// The two signals stand for the start and the end of the action; no calibration runs. The page
// recognises the action by its name.
TEST_F(TopicTest, CalibrationHidesTheBarWhileItRuns) {
  CTopicZamoOhc* topic = addAndSelect();
  CAction calibrate("settings.calibrate", QIcon(), nullptr);
  emit CControlSignalSource::get()->signalPreActionTrigger(&calibrate);
  EXPECT_FALSE(topic->contextBar()->isVisible());
  emit CControlSignalSource::get()->signalActionTriggered(&calibrate);
  EXPECT_TRUE(topic->contextBar()->isVisible());
}

// A clock of the page's waits that notes the cursor shown at each of them.
class CursorWatchingClock : public winsys::ManualClock {
public:
  // The cursor is noted before the wait is passed on, and -1 stands for no override cursor, so a
  // wait without the busy cursor shows up in the list.
  void sleepMs(DWORD ms) override {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    shapes.push_back(cursor ? cursor->shape() : -1);
    ManualClock::sleepMs(ms);
  }
  std::vector<int> shapes;
};

// Both outcomes of opening are tried, because the busy cursor has to be taken back on the normal
// way out and also when the selection ends in an exception.
TEST_F(TopicTest, TheBusyCursorShowsWhileThePageWaitsForThePlayerAndNoLonger) {
  QDir().mkpath(zamopaths::playerFolder());
  QFile program(zamopaths::playerFolder() + "/ZamoPlayer");
  ASSERT_TRUE(program.open(QIODevice::WriteOnly));
  program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
  VideoPlayerProxy::setLauncher([](const QString&, const QStringList&) { return true; });
  const struct {
    const char* what;
    int openResult;
  } cases[] = {{"opened", 0}, {"refused", -5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VideoPlayerProxy::instance()->closePlayer();
    // The next connect goes unanswered: the page starts the player and waits for it.
    const auto requests = player.requests();
    const int connects = static_cast<int>(
        std::count_if(requests.begin(), requests.end(), [](const auto& r) { return !r.empty() && r[0] == 0; }));
    player.configure([&](FakePlayer::Settings& settings) {
      // Refusal is set by the total number of connects: after 2 earlier ones the limit is 3, so
      // the third fails and the fourth, made after the start, is answered.
      settings.refuseConnects = connects + 1;
      settings.openResult = c.openResult;
      settings.state = 1;
    });
    CursorWatchingClock clock;
    VideoPlayerProxy::setClock(&clock);
    try {
      addAndSelect();
    } catch (const wox::Exception&) {
      EXPECT_NE(c.openResult, 0);
    }
    // The clock lives on this iteration's stack, so the proxy must let go of it before the block
    // ends.
    VideoPlayerProxy::setClock(nullptr);
    // Without a single wait the comparison below would hold for two empty lists and prove nothing.
    ASSERT_FALSE(clock.shapes.empty());
    EXPECT_EQ(clock.shapes, std::vector<int>(clock.shapes.size(), Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
}

// The page is a fixed single sheet: it refuses another paper, copying, moving, deleting, printing
// and exporting. Its paper size is the 1024 x 768 screen converted to page units.
TEST_F(TopicTest, PageAnswersItsTypeQuestions) {
  CTopicZamoOhc topic("@Zamo");
  EXPECT_EQ(topic.typeName(), "ZAMO OHC");
  EXPECT_EQ(topic.getName(), "Zamo Device");
  EXPECT_EQ(topic.getPaperCount(), 1);
  EXPECT_FALSE(topic.isTopicAppendAble());
  EXPECT_EQ(topic.appendNewPaper(), nullptr);
  EXPECT_FALSE(topic.isPaperCopyAllowed());
  EXPECT_TRUE(topic.isTopMost());
  EXPECT_FALSE(topic.canMovePaper() || topic.isPaperDeleteAllowed() || topic.isTopicPrintAble() ||
               topic.supportsCopyToWhiteboard() || topic.supportsExporting() || topic.supportsPrinting());
  EXPECT_TRUE(topic.getPaperAt(0)->getPropertyValue("fixedsize").toBool());
  EXPECT_EQ(topic.getPaperAt(0)->getPaperSize(), CPaper::toLPSize(QSize(1024, 768)));
  EXPECT_FALSE(topic.getIcon().isNull());
}

}  // namespace

namespace {

// Ownership of the frames passes with the selection. Destroying a page that is no longer the owner
// must not disturb the one that is.
TEST_F(TopicTest, TheLastSelectedPageTakesOverTheFrames) {
  CTopicZamoOhc* first = addAndSelect();
  auto* second = new CTopicZamoOhc("@ZamoB");
  document()->addTopic(boost::shared_ptr<CTopic>(second));
  CVelliqor::getWorkspace()->setCurrentTopicAndPage(second, -1, -1, true);
  EXPECT_EQ(VideoPlayerProxy::instance()->owner(), second);
  // Leaving the second one keeps it the owner; the first page, destroyed, never takes it back.
  CVelliqor::getWorkspace()->deleteTopic(document()->getTopicIndex(first));
  EXPECT_EQ(VideoPlayerProxy::instance()->owner(), second);
}

// What the board's viewport paints, event by event.
class PaintRecorder : public QObject {
public:
  // The recorder borrows the widget and filters its events for as long as it lives, so the widget
  // has to outlive it.
  explicit PaintRecorder(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
  ~PaintRecorder() override { widget_->removeEventFilter(this); }
  QRegion painted;

protected:
  // Adds each paint event's region to the union and returns false, so the widget still gets the
  // event and paints as usual.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }

private:
  QWidget* widget_;
};

TEST_F(TopicTest, ANewFrameRepaintsThePictureOnly) {
  player.configure([](FakePlayer::Settings& s) { s.state = 4; });
  CTopicZamoOhc* topic = addAndSelect();
  kit.mainWindow().show();
  CVelliqorView* view = CVelliqor::getView();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&kit.mainWindow()));
  const QGraphicsItem* item = topic->getPaperAt(0)->getComponent(topic->pictureComponentId())->graphicsItem();
  // The item's scene rectangle maps to a polygon in viewport pixels; its bounding rectangle can be
  // compared with the painted region.
  const QRect picture = view->mapFromScene(item->sceneBoundingRect()).boundingRect();
  ASSERT_FALSE(picture.isEmpty());
  // If the picture covered the whole viewport, a full repaint would also pass the check at the
  // end.
  ASSERT_FALSE(picture.contains(view->viewport()->rect())) << "the picture leaves some of the board free";

  FrameHandOver handOver;
  handOver.publish(jpegOf(64, 48, Qt::red));
  // Installed only once the window is exposed and the frame is published, so that the window's
  // first painting is not taken for the new frame's.
  PaintRecorder recorder(view->viewport());
  topic->CallingSlots();
  topic->CallingSlots();
  // Painting happens later from the event loop, so the test runs the loop for up to 2000 ms until
  // a region has been noted.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }, 2000)) << "no repaint";
  EXPECT_EQ(pictureOf(topic).size(), QSize(64, 48));
  // The view paints a small margin around an item for smoothed edges.
  EXPECT_TRUE(picture.adjusted(-3, -3, 3, 3).contains(recorder.painted.boundingRect()))
      << "painted " << recorder.painted.boundingRect().x() << "," << recorder.painted.boundingRect().y() << " "
      << recorder.painted.boundingRect().width() << "x" << recorder.painted.boundingRect().height();
  kit.mainWindow().hide();
}

}  // namespace
