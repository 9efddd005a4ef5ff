/*
 * Checks how the movie view opens, changes state, lays out, zooms and publishes frames, with a
 * scripted source in place of a camera. The fixture's factory copies failOpen, nextStatus and
 * nextStartResult when it creates a source, so a test sets them before open(). Afterwards it
 * steers the source through lastSource. The recorder keeps each event together with the view's
 * state at the moment of firing, which lets the tests check the order of state change and notice.
 * Tests interested only in later events clear the recorder after opening.
 */
#include <thread>

#include "com/hresult.h"
#include "player_fixture.h"
#include "player_protocol.h"
#include "zamo_frame_handover.h"

using namespace memo;
using playertest::EventRecorder;
using Event = EventRecorder::Event;

namespace {

class MovieViewTest : public playertest::PlayerFixture {};

TEST_F(MovieViewTest, OpenPlaysAndReportsStateBeforeOpened) {
  MovieView* view = makeView();
  EXPECT_EQ(view->getState(), PLAYER_STATE_CLOSED);
  ASSERT_EQ(view->open("@Zamo"), 0);
  // Both events carry PLAYING, so the new state is already set when the first one fires.
  EXPECT_EQ(recorder.events, (std::vector<Event>{{EVENT_STATE_CHANGED, PLAYER_STATE_PLAYING},
                                                 {EVENT_OPENED, PLAYER_STATE_PLAYING}}));
}

TEST_F(MovieViewTest, SourceNotYetConnectedOpensPaused) {
  // start() still returns 0 here; only the source's status of 0 instead of 2 makes the view open
  // paused.
  nextStatus = 0;
  MovieView* view = makeView();
  ASSERT_EQ(view->open(""), 0);
  EXPECT_EQ(view->getState(), PLAYER_STATE_PAUSED);
  EXPECT_EQ(recorder.events.back(), (Event{EVENT_OPENED, PLAYER_STATE_PAUSED}));
}

TEST_F(MovieViewTest, FailedOpensLeaveTheViewClosedWithoutEvents) {
  struct Case {
    bool noSource;
    int startResult;
    int expected;
  };
  // Without a source the result is E_FAIL; a failing start() keeps its own number, so -5 comes
  // back as -5 from open() and again from lastOpenResult().
  for (const Case& c : {Case{true, 0, E_FAIL}, Case{false, -1, -1}, Case{false, -5, -5}}) {
    MovieView* view = makeView();
    failOpen = c.noSource;
    nextStartResult = c.startResult;
    // Cleared after makeView(), which replaces the frame of the case before, so only events of
    // this open() count.
    recorder.events.clear();
    EXPECT_EQ(view->open("@Zamo"), c.expected);
    EXPECT_EQ(view->getState(), PLAYER_STATE_CLOSED);
    EXPECT_EQ(view->source(), nullptr);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(view->lastOpenResult(), c.expected);
  }
}

TEST_F(MovieViewTest, OpeningWhileOpenClosesFirst) {
  MovieView* view = makeView();
  ASSERT_EQ(view->open(""), 0);
  recorder.events.clear();
  ASSERT_EQ(view->open(""), 0);
  EXPECT_EQ(recorder.events, (std::vector<Event>{{EVENT_STATE_CHANGED, PLAYER_STATE_CLOSED},
                                                 {EVENT_STATE_CHANGED, PLAYER_STATE_PLAYING},
                                                 {EVENT_OPENED, PLAYER_STATE_PLAYING}}));
  // Both sources write to the fixture's one command list, and start() notes nothing, so the single
  // entry is the first source being closed.
  EXPECT_EQ(commands, (std::vector<std::string>{"close"}));
}

TEST_F(MovieViewTest, StopPauseAndPlayFollowTheStateTable) {
  MovieView* view = makeView();
  ASSERT_EQ(view->open(""), 0);
  recorder.events.clear();
  EXPECT_EQ(view->stop(), 0);
  // EVENT_STOPPED fires while the state is still PLAYING; a listener that asks for the state there
  // does not see STOPPED yet.
  EXPECT_EQ(recorder.events, (std::vector<Event>{{EVENT_STOPPED, PLAYER_STATE_PLAYING},
                                                 {EVENT_STATE_CHANGED, PLAYER_STATE_STOPPED}}));
  recorder.events.clear();
  view->pauseOrStop();  // the camera can pause
  view->pause();        // no change, no event
  EXPECT_EQ(recorder.events, (std::vector<Event>{{EVENT_STATE_CHANGED, PLAYER_STATE_PAUSED}}));
  recorder.events.clear();
  // The flags change while the source is open, so the view has to ask for them at the time of
  // pauseOrStop() and not keep those from opening.
  lastSource->setCapabilities(0);
  view->play();
  view->pauseOrStop();  // a source that cannot pause stops
  EXPECT_EQ(recorder.events, (std::vector<Event>{{EVENT_STATE_CHANGED, PLAYER_STATE_PLAYING},
                                                 {EVENT_STOPPED, PLAYER_STATE_PLAYING},
                                                 {EVENT_STATE_CHANGED, PLAYER_STATE_STOPPED}}));
}

TEST_F(MovieViewTest, OperationsWithoutSourceChangeNothing) {
  MovieView* view = makeView();
  // The 7 is there to be overwritten: getCapabilities() must set the flags to 0 even though it
  // fails.
  int flags = 7, colour = 7;
  QImage* copy = nullptr;
  EXPECT_EQ(view->play(), 0);
  EXPECT_EQ(view->pause(), 0);
  EXPECT_EQ(view->stop(), 0);
  EXPECT_EQ(view->getCapabilities(&flags), E_FAIL);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(view->getFillColour(&colour), E_FAIL);
  EXPECT_EQ(view->getBitmapCopy(&copy), E_FAIL);
  EXPECT_EQ(view->layout(0, true), E_FAIL);
  EXPECT_EQ(view->getState(), PLAYER_STATE_CLOSED);
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(MovieViewTest, LayoutFitsLargePicturesAndCentresSmallOnes) {
  struct Case {
    int clientWidth, clientHeight, pictureWidth, pictureHeight;
    RECT expected;
  };
  // 1280x960 in 1000x600 is scaled by the smaller of 1000/1280 and 600/960, that is 0.625, to
  // 800x600, which leaves (1000-800)/2 = 100 at the left. 640x480 fits and is not enlarged, only
  // centred: (1000-640)/2 = 180 and (600-480)/2 = 60.
  for (const Case& c : {Case{800, 600, 1024, 768, {0, 0, 800, 600}}, Case{1000, 600, 640, 480, {180, 60, 820, 540}},
                        Case{1000, 600, 1280, 960, {100, 0, 900, 600}}}) {
    MovieView* view = makeView(c.clientWidth, c.clientHeight);
    ASSERT_EQ(view->open(""), 0);
    // Replaces the 640x480 picture the source has from its start, so it must come before layout().
    lastSource->deliver("x", QSize(c.pictureWidth, c.pictureHeight));
    EXPECT_EQ(view->layout(0, true), 0);
    const RECT& r = view->layoutRect();
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
        << c.pictureWidth << "x" << c.pictureHeight << " in " << c.clientWidth << "x" << c.clientHeight;
    // A fitted picture leaves nothing to scroll: the scroll area equals the client area.
    EXPECT_EQ(view->scrollSizes(), QSize(c.clientWidth, c.clientHeight));
  }
}

TEST_F(MovieViewTest, ZoomCentresTheScaledPictureAndGrowsTheScrollArea) {
  struct Case {
    double factor;
    RECT shown;
    QSize scroll;
  };
  // Factor 0.5 gives 320x240, centred at (1000-320)/2 = 340 and (600-240)/2 = 180. Factor 2.0
  // gives 1280x960, larger than the client area both ways, so it starts at 0,0 instead of a
  // negative offset. The scroll area is the scaled picture, even where that is smaller than the
  // window.
  for (const Case& c : {Case{2.0, {0, 0, 1280, 960}, QSize(1280, 960)}, Case{0.5, {340, 180, 660, 420}, QSize(320, 240)},
                        Case{1.0, {180, 60, 820, 540}, QSize(640, 480)}}) {
    MovieView* view = makeView(1000, 600);
    ASSERT_EQ(view->open(""), 0);
    lastSource->deliver("x", QSize(640, 480));
    view->layout(0, true);
    EXPECT_EQ(view->setZoom(c.factor), 0);
    const RECT& r = view->shownRect();
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{c.shown.left, c.shown.top, c.shown.right, c.shown.bottom}))
        << c.factor;
    EXPECT_EQ(view->scrollSizes(), c.scroll);
    int size[2];
    RECT shown;
    // The size reported is that of the picture itself, whatever the zoom factor.
    view->getImageInfo(size, &shown);
    EXPECT_EQ(size[0], 640);
    EXPECT_EQ(size[1], 480);
  }
}

TEST_F(MovieViewTest, FrameFromReaderThreadIsPublishedOnTheViewThread) {
  MovieView* view = makeView(1000, 600);
  ASSERT_EQ(view->open(""), 0);
  lastSource->deliver(std::string(10, 'a'), QSize(640, 480));
  view->layout(0, true);
  // Handles the ten-byte frame now, so that the event and the 5000 bytes checked below can only
  // come from the reader's frame.
  QCoreApplication::processEvents();
  recorder.events.clear();

  const std::string jpeg(5000, '\x5a');
  std::thread reader([&] { lastSource->deliver(jpeg, QSize(640, 480)); });
  // After the join deliver() has finished, so an event fired directly on that thread would already
  // be in the recorder.
  reader.join();
  EXPECT_TRUE(recorder.events.empty());  // nothing happens on the reader's thread
  QCoreApplication::processEvents();
  EXPECT_EQ(recorder.events, (std::vector<Event>{{EVENT_NEW_FRAME, PLAYER_STATE_PLAYING}}));

  FrameSizeRecord record{};
  std::vector<char> bytes;
  ASSERT_TRUE(readFrameHandOver(record, bytes));
  // Left and top are those of the layout: 640x480 centred in 1000x600 starts at 180,60.
  EXPECT_EQ((std::vector<int>{record.byteCount, record.imageLeft, record.imageTop, record.imageWidth, record.imageHeight}),
            (std::vector<int>{5000, 180, 60, 640, 480}));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), jpeg);
}

TEST_F(MovieViewTest, NewFrameWithoutBytesNotifiesAndWritesNothing) {
  MovieView* view = makeView();
  ASSERT_EQ(view->open(""), 0);
  recorder.events.clear();
  // Called directly with no deliver() before it: the source has its black first picture, but the
  // test stored no frame bytes.
  view->publishFrame(0);
  EXPECT_EQ(recorder.events, (std::vector<Event>{{EVENT_NEW_FRAME, PLAYER_STATE_PLAYING}}));
  FrameSizeRecord record{};
  std::vector<char> bytes;
  ASSERT_TRUE(readFrameHandOver(record, bytes));
  EXPECT_EQ(record.byteCount, 0);
  recorder.events.clear();
  view->publishFrame(1);  // only wParam 0 publishes
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(MovieViewTest, LatestPictureIsShownWhilePlayingOnly) {
  MovieView* view = makeView(1000, 600);
  ASSERT_EQ(view->open(""), 0);
  lastSource->deliver("x", QSize(640, 480));  // filled dark cyan
  view->layout(0, true);
  view->publishFrame(0);
  // Taken from the view's own palette, so the test does not depend on the colours of the desktop.
  const QColor background = view->palette().window().color();
  QImage shot = view->grab().toImage();
  // The picture covers 180 to 820 across and 60 to 540 down, so 500,300 lies inside it and 100,300
  // to its left.
  EXPECT_EQ(shot.pixelColor(500, 300), QColor(Qt::darkCyan));
  EXPECT_EQ(shot.pixelColor(100, 300), background);  // outside the picture rectangle
  view->pause();
  shot = view->grab().toImage();
  EXPECT_EQ(shot.pixelColor(500, 300), background);
}

TEST_F(MovieViewTest, EventsOfAnotherSourceAreIgnored) {
  MovieView* view = makeView();
  ASSERT_EQ(view->open(""), 0);
  playertest::FakeSource stranger;
  recorder.events.clear();
  // Each of the two calls is wrong in one thing only: first the sender, with the event number a
  // frame uses, then the number, with the right sender.
  view->onEvent(&stranger, 0, nullptr);
  view->onEvent(view->source(), 1, nullptr);
  // A frame notice may wait in the event queue, so the recorder proves something only after the
  // queue has run.
  QCoreApplication::processEvents();
  EXPECT_TRUE(recorder.events.empty());
}

}  // namespace
