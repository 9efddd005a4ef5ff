/*
 * Plays the page against the player's logic: requests go in as raw bytes, and replies,
 * notifications and the view's state are compared with exact values. Most tests call the logic
 * directly through ask(), while notifications travel to a real receiver and have to be pumped for;
 * the last test sends its requests through the transport as well. The camera is a test source that
 * the fixture records and steers, so a test can deliver pictures, unplug it or make its start
 * fail. A source has to be opened before a test can deliver a picture to it.
 */
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QImageReader>
#include <QTemporaryDir>

#include "com/hresult.h"
#include "memo_logic.h"
#include "player_fixture.h"
#include "player_protocol.h"
#include "pump_messages.h"
#include "wire.h"
#include "winsys/clock.h"
#include "wox/interproc_receiver.h"
#include "wox/interproc_sender.h"

using namespace memo;
using namespace playertest;

namespace {

// Notifications as the page's receiver gets them.
struct PageReceiver : wox::InterProcMsgListener {
  // Declared before the receiver, so the list still exists while the receiver, which reports into
  // it through onData, is being destroyed.
  std::vector<std::vector<char>> notes;
  wox::InterProcMsgReceiver receiver;
  PageReceiver() {
    receiver.setAutoName(kPlayerProcessName);
    receiver.start(nullptr, nullptr, this);
  }
  void onData(const std::vector<char>& message) override { notes.push_back(message); }
  std::string part() const { return receiver.getReceiverName(); }
};

class MemoLogicTest : public PlayerFixture {
protected:
  // The view's size of 1000 by 600 matters: the image rectangle expected in QueriesAfterOpen is
  // worked out from it.
  void SetUp() override {
    PlayerFixture::SetUp();
    view = makeView(1000, 600);
    RootManager::instance().init();
    logic = RootManager::instance().logic();
    ASSERT_EQ(logic->start(), 0);
  }

  // The reply starts empty on each call, so an empty result means that the logic wrote none, which
  // is how it refuses a malformed request.
  std::vector<char> ask(const std::vector<char>& message) {
    std::vector<char> reply;
    logic->onRequest(message, reply, 1024);
    return reply;
  }

  // Waits until the page holds count notifications.
  bool notesArrive(PageReceiver& page, std::size_t count) {
    // Returns as soon as the count is reached, or false when the time runs out. Notes accumulate
    // over a test, so count is the total so far and not the number of new ones.
    return testenv::pumpMessagesUntil([&] { return page.notes.size() >= count; }, 5000);
  }

  MovieView* view = nullptr;
  MemoLogic* logic = nullptr;
};

TEST_F(MemoLogicTest, ConnectedPageHearsOpenAsExactBytes) {
  PageReceiver page;
  EXPECT_EQ(ask(connectMessage(page.part())), bytes({0, 0, 0, 0}));
  const ActionReply opened = readActionReply(ask(actionMessage(ACTION_OPEN_SOURCE, "@Zamo")));
  ASSERT_TRUE(opened.valid);
  EXPECT_EQ(opened.result, 0);
  EXPECT_EQ(opened.text, "");
  ASSERT_TRUE(notesArrive(page, 2));
  // A state note is 2, 0, 8 and then the state as four bytes, lowest first: 4 is playing here, 2
  // stopped and 3 paused in later tests. Opening sends the state before its own event 2; stopping
  // sends its event 1 before the state.
  EXPECT_EQ(page.notes[0], bytes({2, 0, 8, 4, 0, 0, 0}));
  EXPECT_EQ(page.notes[1], bytes({2, 0, 2}));

  ask(actionMessage(ACTION_STOP));
  ASSERT_TRUE(notesArrive(page, 4));
  EXPECT_EQ(page.notes[2], bytes({2, 0, 1}));
  EXPECT_EQ(page.notes[3], bytes({2, 0, 8, 2, 0, 0, 0}));

  lastSource->deliver("jpeg", QSize(8, 8));
  QCoreApplication::processEvents();
  ASSERT_TRUE(notesArrive(page, 5));
  EXPECT_EQ(page.notes[4], bytes({2, 0, 16}));
}

TEST_F(MemoLogicTest, LaterConnectRedirectsNotificationsAndNoConnectSendsNothing) {
  PageReceiver first, second;
  ask(actionMessage(ACTION_OPEN_SOURCE, "@Zamo"));  // nobody connected: nothing is sent
  ask(connectMessage(first.part()));
  ask(actionMessage(ACTION_PAUSE));
  ASSERT_TRUE(notesArrive(first, 1));
  ask(connectMessage(second.part()));
  ask(actionMessage(ACTION_PLAY));
  ASSERT_TRUE(notesArrive(second, 1));
  // A note sent to the wrong page would need time to arrive, so messages are pumped a little
  // longer before both complete lists are compared. The first page must hold only the pause and
  // the second only the play.
  testenv::pumpMessagesFor(50);
  EXPECT_EQ(first.notes, (std::vector<std::vector<char>>{bytes({2, 0, 8, 3, 0, 0, 0})}));
  EXPECT_EQ(second.notes, (std::vector<std::vector<char>>{bytes({2, 0, 8, 4, 0, 0, 0})}));
}

TEST_F(MemoLogicTest, RepliesInTheirExactBytes) {
  struct Case {
    const char* name;
    std::vector<char> request;
    std::vector<char> reply;
  };
  // A value query answers with the value and then a result: the state gives 1 and result 0, while
  // the capabilities without a source give 0 and 0x80004005, lowest byte first. The source name is
  // a count of 5, its characters and a result. An unknown query gets four zero bytes, but an
  // unknown action gets the same eight zeros as one that worked. All cases share one logic, and
  // none opens a source, which the cases without one rely on.
  const std::vector<Case> cases = {
      {"release source", actionMessage(ACTION_RELEASE_SOURCE, "any"), bytes({0, 0, 0, 0, 0, 0, 0, 0})},
      {"source name", queryMessage(QUERY_SOURCE_NAME), bytes({5, 0, 0, 0, '@', 'Z', 'a', 'm', 'o', 0, 0, 0, 0})},
      {"state before open", queryMessage(QUERY_STATE), bytes({1, 0, 0, 0, 0, 0, 0, 0})},
      {"capabilities without source", queryMessage(QUERY_CAPABILITIES),
       bytes({0, 0, 0, 0, 0x05, 0x40, 0x00, static_cast<char>(0x80)})},
      {"fill colour without source", queryMessage(QUERY_FILL_COLOR),
       bytes({0, 0, 0, 0, 0x05, 0x40, 0x00, static_cast<char>(0x80)})},
      {"reserved query", Wire().u8(3).u8(18).i32(1).i32(2).i32(3).i32(4), bytes({0, 0, 0, 0})},
      {"unknown query", queryMessage(7), bytes({0, 0, 0, 0})},
      {"brighten without source", actionMessage(ACTION_BRIGHTEN), bytes({0, 0, 0, 0, 0, 0, 0, 0})},
      {"unknown action", actionMessage(99), bytes({0, 0, 0, 0, 0, 0, 0, 0})},
      {"play without source", actionMessage(ACTION_PLAY), bytes({0, 0, 0, 0, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) EXPECT_EQ(ask(c.request), c.reply) << c.name;
}

TEST_F(MemoLogicTest, QueriesAfterOpen) {
  ask(actionMessage(ACTION_OPEN_SOURCE, "@Zamo"));
  lastSource->deliver("jpeg", QSize(640, 480));
  // Lays the picture out at once, since the image rectangle asked for below depends on the layout.
  view->layout(0, true);
  EXPECT_EQ(ask(queryMessage(QUERY_STATE)), bytes({4, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ask(queryMessage(QUERY_CAPABILITIES)), bytes({static_cast<char>(0x80), 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ask(queryMessage(QUERY_FILL_COLOR)), bytes({0, 0, 0, 0, 0, 0, 0, 0}));
  const std::vector<char> window = ask(queryMessage(QUERY_MAIN_WINDOW));
  ASSERT_EQ(window.size(), 8u);
  EXPECT_EQ(static_cast<DWORD>(int32At(window, 0)), hwndId(frame()->window()));
  EXPECT_NE(int32At(window, 0), 0);
  const std::vector<char> rect = ask(queryMessage(QUERY_IMAGE_RECT));
  ASSERT_EQ(rect.size(), 28u);
  const QPoint origin = view->mapToGlobal(QPoint(0, 0));
  // The reply holds the picture's width and height, then left, top, right and bottom on the
  // screen, then the result. At factor 1 the picture is centred: (1000 - 640) / 2 = 180 and (600 -
  // 480) / 2 = 60, so it ends at 820 and 540, each moved by the view's origin.
  EXPECT_EQ((std::vector<int>{int32At(rect, 0), int32At(rect, 4), int32At(rect, 8), int32At(rect, 12),
                              int32At(rect, 16), int32At(rect, 20), int32At(rect, 24)}),
            (std::vector<int>{640, 480, 180 + origin.x(), 60 + origin.y(), 820 + origin.x(), 540 + origin.y(), 0}));
}

TEST_F(MemoLogicTest, FailedOpenRepliesTheNumberedMessage) {
  failOpen = true;
  const ActionReply reply = readActionReply(ask(actionMessage(ACTION_OPEN_SOURCE, "@Zamo")));
  ASSERT_TRUE(reply.valid);
  EXPECT_EQ(static_cast<unsigned>(reply.result), 0x80004005u);
  EXPECT_EQ(reply.text,
            "外部映像機器の初期化に失敗しました。\n外部映像機器をPCに未接続の場合は、接続してから操作を行ってください。(VD005)");
  failOpen = false;
  // This start result stays set for both opens below. The message then depends on the name: a file
  // name gets VD006, the external device gets VD007.
  nextStartResult = 0x80040200;
  EXPECT_EQ(readActionReply(ask(actionMessage(ACTION_OPEN_SOURCE, "movie.wmv"))).text,
            "未サポートのムービーファイルです。\nPC画面を選択し、Windows Media Playerでオープンしてください。(VD006)");
  EXPECT_EQ(readActionReply(ask(actionMessage(ACTION_OPEN_SOURCE, "@Zamo"))).text, "未サポートの外部映像機器です。(VD007)");
}

TEST_F(MemoLogicTest, BadRequestsGetAnEmptyReplyAndChangeNothing) {
  PageReceiver page;
  ask(connectMessage(page.part()));
  struct Case {
    const char* name;
    std::vector<char> request;
  };
  // Counts are checked against the bytes that really follow: a count of 100 with three characters
  // is refused, and so is a count cut off after two of its four bytes. A receiver name is refused
  // when it is empty or holds a dot or a path.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"event kind", bytes({2, 0, 8})},
      {"unknown kind", bytes({4})},
      {"kind 255", bytes({static_cast<char>(0xFF), 1, 2})},
      {"action without code", bytes({1})},
      {"action with half a code", bytes({1, 9})},
      {"open without name", actionMessage(ACTION_OPEN_SOURCE)},
      {"open with count past the end", Wire().u8(1).i16(ACTION_OPEN_SOURCE).i32(100).raw("@Za", 3)},
      {"save with truncated count", Wire().u8(1).i16(ACTION_SAVE_IMAGE).raw("\x05\x00", 2)},
      {"query without code", bytes({3})},
      {"reserved query cut short", Wire().u8(3).u8(18).i32(1).i32(2)},
      {"connect without name", bytes({0})},
      {"connect with count past the end", Wire().u8(0).i32(50).raw("AUTONAME1", 9)},
      {"connect with an empty name", connectMessage("")},
      {"connect with a dot", connectMessage("AUTONAME1.x")},
      {"connect with a path", connectMessage("../../x")},
  };
  for (const Case& c : cases) EXPECT_TRUE(ask(c.request).empty()) << c.name;
  EXPECT_EQ(view->getState(), PLAYER_STATE_CLOSED);
  EXPECT_EQ(view->source(), nullptr);
  // The refused connects kept the page's connection.
  ask(actionMessage(ACTION_OPEN_SOURCE, "@Zamo"));
  // The open sends two notes to the page connected before the refused requests, so none of them
  // replaced or dropped its connection.
  ASSERT_TRUE(notesArrive(page, 2));
  EXPECT_EQ(page.notes[1], bytes({2, 0, 2}));
}

TEST_F(MemoLogicTest, CameraActionsGoToTheSource) {
  ask(actionMessage(ACTION_OPEN_SOURCE, "@Zamo"));
  for (std::int16_t code : {ACTION_BRIGHTEN, ACTION_DARKEN, ACTION_AUTO_FOCUS, ACTION_CAMERA_ZOOM_IN, ACTION_CAMERA_ZOOM_OUT})
    EXPECT_EQ(ask(actionMessage(code)), bytes({0, 0, 0, 0, 0, 0, 0, 0})) << code;
  // The complete list is compared, so the open itself must record no command and each action
  // exactly one, in the order asked.
  EXPECT_EQ(commands, (std::vector<std::string>{"brightness1", "brightness-1", "focus0", "zoom1", "zoom-1"}));
}

TEST_F(MemoLogicTest, DisplayZoomSequences) {
  struct Case {
    const char* steps;  // u: scale up, d: scale down
    double zoom;
    double previous;
  };
  // Each step doubles or halves the factor, and previous is the factor before the last step. The
  // factor does not go below 0.5 here, but a step down at that limit still moves previous: "dd"
  // goes 1, 0.5, 0.5 and leaves both at 0.5. "udu" goes 2, 1, 2 and leaves previous at 1.
  for (const Case& c : {Case{"dd", 0.5, 0.5}, Case{"ddu", 1.0, 0.5}, Case{"dduu", 2.0, 1.0}, Case{"ud", 1.0, 2.0},
                        Case{"udu", 2.0, 1.0}, Case{"uu", 4.0, 2.0}}) {
    ask(actionMessage(ACTION_OPEN_SOURCE, "@Zamo"));  // every open starts at factor 1
    // The small picture keeps the steps up clear of the screen limit tested below: at factor 4 it
    // is only 256 by 192.
    lastSource->deliver("j", QSize(64, 48));
    view->layout(0, true);
    for (const char* s = c.steps; *s; ++s) ask(actionMessage(*s == 'u' ? ACTION_SCALE_UP : ACTION_SCALE_DOWN));
    EXPECT_DOUBLE_EQ(logic->zoom(), c.zoom) << c.steps;
    EXPECT_DOUBLE_EQ(logic->previousZoom(), c.previous) << c.steps;
  }
}

TEST_F(MemoLogicTest, ZoomBeyondTheScreenInBothDirectionsChangesNothing) {
  ask(actionMessage(ACTION_OPEN_SOURCE, "@Zamo"));
  lastSource->deliver("j", QSize(640, 480));
  view->layout(0, true);
  // Forty doublings without a limit would give a factor of 2 to the power of 40, far beyond what
  // an int can hold as a width.
  for (int i = 0; i < 40; ++i) ask(actionMessage(ACTION_SCALE_UP));
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // One direction may grow past the screen as long as the other still fits, so the check needs
  // only one of them to hold. The factor above 1 shows that steps up were taken before the limit
  // stopped them.
  EXPECT_TRUE(view->scrollSizes().width() <= screen.width() || view->scrollSizes().height() <= screen.height())
      << view->scrollSizes().width() << "x" << view->scrollSizes().height();
  EXPECT_GT(logic->zoom(), 1.0);
}

TEST_F(MemoLogicTest, SavePictureWritesAPngOfTheFrameSize) {
  QTemporaryDir folder;
  const std::string early = folder.filePath("early.png").toStdString();
  // Saving fails in two ways before a picture exists: without a source the result is 0x80004005,
  // and with an open source that has delivered no picture it is -1. Neither may create the file.
  EXPECT_EQ(static_cast<unsigned>(readActionReply(ask(actionMessage(ACTION_SAVE_IMAGE, early))).result), 0x80004005u);
  firstPicture = false;
  {
    // The layout after the open waits for the first picture: that wait passes on a test clock.
    winsys::ManualClock clock;
    winsys::ScopedClock scoped(clock);
    ask(actionMessage(ACTION_OPEN_SOURCE, "@Zamo"));
  }
  EXPECT_EQ(readActionReply(ask(actionMessage(ACTION_SAVE_IMAGE, early))).result, -1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(early)));

  lastSource->deliver("j", QSize(320, 240));
  const std::string saved = folder.filePath("picture.png").toStdString();
  EXPECT_EQ(readActionReply(ask(actionMessage(ACTION_SAVE_IMAGE, saved))).result, 0);
  QImageReader reader(QString::fromStdString(saved));
  EXPECT_EQ(reader.format(), "png");
  // The saved size is that of the delivered frame and not of the 1000 by 600 view showing it.
  EXPECT_EQ(reader.size(), QSize(320, 240));

  // A file that cannot be written is a failure, and leaves nothing behind.
  const std::string unwritable = folder.filePath("missing/folder/picture.png").toStdString();
  EXPECT_EQ(static_cast<unsigned>(readActionReply(ask(actionMessage(ACTION_SAVE_IMAGE, unwritable))).result), 0x80004005u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(unwritable)));
}

// The play's reply carries no result; a play that cannot start the camera leaves the state as it
// was, and the page learns of it from the state it asks next.
TEST_F(MemoLogicTest, APlayThatCannotStartTheCameraLeavesTheStateThePageAsksNext) {
  ask(actionMessage(ACTION_OPEN_SOURCE, "@Zamo"));
  ask(actionMessage(ACTION_PAUSE));
  lastSource->connected = false;
  EXPECT_EQ(ask(actionMessage(ACTION_PLAY)), bytes({0, 0, 0, 0, 0, 0, 0, 0}));
  // The reply above is the same as for a play that worked, so only this query shows that the state
  // is still 3, paused.
  EXPECT_EQ(ask(queryMessage(QUERY_STATE)), bytes({3, 0, 0, 0, 0, 0, 0, 0}));
  lastSource->connected = true;
  ask(actionMessage(ACTION_PLAY));
  EXPECT_EQ(ask(queryMessage(QUERY_STATE)), bytes({4, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(MemoLogicTest, DeviceChangeStopsAnUnpluggedCameraAndBringsItBack) {
  PageReceiver page;
  ask(connectMessage(page.part()));
  ask(actionMessage(ACTION_OPEN_SOURCE, "@Zamo"));
  ASSERT_TRUE(notesArrive(page, 2));
  // Forgets what was recorded so far, so the comparisons below see only what the device changes
  // cause.
  commands.clear();

  frame()->windowProc(WM_DEVICECHANGE, 7, 0);  // still connected: nothing
  EXPECT_TRUE(commands.empty());

  lastSource->connected = false;
  frame()->windowProc(WM_DEVICECHANGE, 7, 0);
  EXPECT_EQ(view->getState(), PLAYER_STATE_PAUSED);
  EXPECT_EQ(commands, (std::vector<std::string>{"close"}));
  ASSERT_TRUE(notesArrive(page, 3));
  EXPECT_EQ(page.notes[2], bytes({2, 0, 8, 3, 0, 0, 0}));

  // A failed reopen must leave the view paused and send no note: the fourth note, checked at the
  // end, is already the one for playing.
  lastSource->reopenResult = -1;  // not back yet
  frame()->windowProc(WM_DEVICECHANGE, 0x8000, 0);
  EXPECT_EQ(view->getState(), PLAYER_STATE_PAUSED);
  lastSource->reopenResult = 0;
  frame()->windowProc(WM_DEVICECHANGE, 0x8000, 0);
  EXPECT_EQ(view->getState(), PLAYER_STATE_PLAYING);
  ASSERT_TRUE(notesArrive(page, 4));
  EXPECT_EQ(page.notes[3], bytes({2, 0, 8, 4, 0, 0, 0}));
}

// The open message names its source by a number that the player handed to itself. What any other
// process may post there (an address, a number never handed out, one already used) opens nothing and
// is told on the error output.
TEST_F(MemoLogicTest, OpenSourceMessageOpensOnlyTheNamesThePlayerPosted) {
  ASSERT_TRUE(logic->postOpenSource("@Zamo"));
  MSG posted{};
  // Looks at the message without removing it, so that its number can be used again below while the
  // pump still delivers it and opens the source.
  ASSERT_TRUE(PeekMessageA(&posted, frame()->window(), WM_OPEN_SOURCE_NAME, WM_OPEN_SOURCE_NAME, PM_NOREMOVE));
  EXPECT_EQ(posted.wParam, kOpenSourceNameCode);
  ASSERT_TRUE(testenv::pumpMessagesUntil([&] { return view->getState() == PLAYER_STATE_PLAYING; }));
  // The view has to be closed again, or an open caused by a forged message would not show in its
  // state.
  view->close();

  // Besides made-up values the list holds a real address, the number just used, which shows that a
  // number opens only once, and the next number, which has not been handed out.
  const LPARAM forged[] = {0x4141414141, reinterpret_cast<LPARAM>(&posted), posted.lParam, posted.lParam + 1, 0, -1};
  for (const LPARAM lParam : forged) {
    SCOPED_TRACE(lParam);
    testing::internal::CaptureStderr();
    EXPECT_EQ(frame()->windowProc(WM_OPEN_SOURCE_NAME, kOpenSourceNameCode, lParam), 0);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(view->getState(), PLAYER_STATE_CLOSED);
    EXPECT_NE(told.find("ignored an open message for source number " + std::to_string(lParam)), std::string::npos)
        << told;
  }
}

TEST_F(MemoLogicTest, RequestsThroughTheTransport) {
  wox::InterProcMsgSender sender(kPlayerProcessName, kPlayerReceiverName, 1024);
  std::vector<char> reply;
  // The same query as in RepliesInTheirExactBytes has to give the same bytes when it goes through
  // the sender. Once the logic has stopped, the request fails instead of returning a reply.
  ASSERT_TRUE(sender.request(queryMessage(QUERY_SOURCE_NAME), reply, 5000));
  EXPECT_EQ(reply, bytes({5, 0, 0, 0, '@', 'Z', 'a', 'm', 'o', 0, 0, 0, 0}));
  logic->stop();
  EXPECT_FALSE(sender.request(queryMessage(QUERY_STATE), reply, 1000));
}

}  // namespace
