// The real player with the simulated camera and the registered camera control: open at start-up,
// notifications, frames in the hand-over block, camera actions, queries, saving, unplugging.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <QCoreApplication>
#include <QImageReader>
#include <QSize>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "../../wire.h"
#include "camsim/frames.h"
#include "camsim/picture_measures.h"
#include "camsim/simulator.h"
#include "com_testing.h"
#include "memo_logic.h"
#include "../player_process.h"
#include "test_env.h"
#include "winsys/handles.h"
#include "winsys/runtime.h"
#include "winsys/sync.h"
#include "winsys/unique_fd.h"
#include "winsys/window.h"
#include "zamo_frame_bound.h"
#include "zamo_frame_handover.h"

using namespace memo;
using namespace playertest;

namespace {

// What a model-1 camera's picture of that counter looks like once the host put its header in front.
camsim::Bytes expectedPicture(std::uint32_t counter) {
  const camsim::Bytes full = camsim::encodeFrame(1024, 768, counter);
  camsim::Bytes picture = camsim::fixedHeader(1024, 768);
  picture.insert(picture.end(), full.begin() + static_cast<std::ptrdiff_t>(camsim::scanOffset(full)), full.end());
  return picture;
}

bool counterOf(const std::vector<char>& jpeg, std::uint32_t* counter) {
  camsim::Bytes rgb;
  int width = 0, height = 0;
  if (!camsim::decodeJpeg(camsim::Bytes(jpeg.begin(), jpeg.end()), &rgb, &width, &height)) return false;
  return camsim::readCounter(rgb.data(), width, height, static_cast<std::size_t>(width) * 3, counter);
}

std::size_t countOf(const std::vector<std::vector<char>>& notes, const std::vector<char>& note, std::size_t from = 0) {
  return static_cast<std::size_t>(std::count(notes.begin() + static_cast<std::ptrdiff_t>(from), notes.end(), note));
}

class CameraPlaybackTest : public ::testing::Test {
protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "player_e2e_tests";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QCoreApplication>(argc, argv);
    ASSERT_EQ(comtest::regsvr32({"/s", testenv::libPath("ZM_ZozivoravIvu.so")}).exitCode, 0);
  }
  void TearDown() override { application_.reset(); }

  // Connects to a started player and has it open and play the camera.
  static void startPlaying(PlayerClient& client) {
    ASSERT_TRUE(client.waitUntilServing());
    ASSERT_EQ(client.request(connectMessage(client.receiverPart())), bytes({0, 0, 0, 0}));
    ASSERT_EQ(readActionReply(client.request(actionMessage(ACTION_OPEN_SOURCE, "@Zamo"))).result, 0);
    ASSERT_EQ(client.request(actionMessage(ACTION_PLAY)), bytes({0, 0, 0, 0, 0, 0, 0, 0}));
  }

  // Waits for n more new-frame notifications after index from.
  bool framesArrive(PlayerClient& client, std::size_t from, std::size_t n) {
    return testenv::pumpMessagesUntil([&] { return countOf(client.notes, bytes({2, 0, 16}), from) >= n; }, 30000);
  }

private:
  std::unique_ptr<QCoreApplication> application_;
};

TEST_F(CameraPlaybackTest, PlaysPublishesAndServesEveryAction) {
  camsim::Simulator simulator;
  camsim::SimCamera& camera = simulator.plug(1);
  PlayerProcess player({"/window"});
  PlayerClient client;
  ASSERT_TRUE(client.waitUntilServing());
  ASSERT_EQ(client.request(connectMessage(client.receiverPart())), bytes({0, 0, 0, 0}));

  const ActionReply opened = readActionReply(client.request(actionMessage(ACTION_OPEN_SOURCE, "@Zamo")));
  ASSERT_TRUE(opened.valid);
  ASSERT_EQ(opened.result, 0) << opened.text;
  EXPECT_EQ(opened.text, "");
  ASSERT_TRUE(client.notesArrive(2));
  EXPECT_EQ(client.notes[0], bytes({2, 0, 8, 4, 0, 0, 0}));
  EXPECT_EQ(client.notes[1], bytes({2, 0, 2}));
  EXPECT_EQ(client.request(queryMessage(QUERY_STATE)), bytes({4, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(client.request(actionMessage(ACTION_PLAY)), bytes({0, 0, 0, 0, 0, 0, 0, 0}));

  ASSERT_TRUE(framesArrive(client, 0, 3));
  FrameSizeRecord record{};
  std::vector<char> jpeg;
  ASSERT_TRUE(readFrameHandOver(record, jpeg));
  std::uint32_t counter = 0;
  ASSERT_TRUE(counterOf(jpeg, &counter));
  const camsim::Bytes expected = expectedPicture(counter);
  EXPECT_EQ(jpeg, std::vector<char>(expected.begin(), expected.end())) << "frame " << counter;
  EXPECT_EQ(record.byteCount, static_cast<int>(expected.size()));
  EXPECT_GT(record.imageWidth, 0);
  EXPECT_GT(record.imageHeight, 0);
  // The window's size decides the picture's; whole pixels keep the 4:3 shape to within one.
  EXPECT_NEAR(record.imageWidth * 768.0 / 1024.0, record.imageHeight, 1.0);

  const std::vector<char> rect = client.request(queryMessage(QUERY_IMAGE_RECT));
  ASSERT_EQ(rect.size(), 28u);
  EXPECT_EQ(int32At(rect, 0), record.imageWidth);
  EXPECT_EQ(int32At(rect, 4), record.imageHeight);
  EXPECT_EQ(int32At(rect, 16) - int32At(rect, 8), record.imageWidth);
  EXPECT_EQ(client.request(queryMessage(QUERY_CAPABILITIES)), bytes({static_cast<char>(0x80), 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(client.request(queryMessage(QUERY_FILL_COLOR)), bytes({0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(client.request(queryMessage(QUERY_SOURCE_NAME)), bytes({5, 0, 0, 0, '@', 'Z', 'a', 'm', 'o', 0, 0, 0, 0}));
  EXPECT_EQ(client.request(Wire().u8(3).u8(18).i32(0).i32(0).i32(0).i32(0)), bytes({0, 0, 0, 0}));
  const std::vector<char> window = client.request(queryMessage(QUERY_MAIN_WINDOW));
  EXPECT_NE(int32At(window, 0), 0);

  QTemporaryDir folder;
  const std::string path = folder.filePath("frame.png").toStdString();
  EXPECT_EQ(readActionReply(client.request(actionMessage(ACTION_SAVE_IMAGE, path))).result, 0);
  QImageReader saved(QString::fromStdString(path));
  EXPECT_EQ(saved.format(), "png");
  EXPECT_EQ(saved.size(), QSize(1024, 768));

  for (std::int16_t code : {ACTION_SCALE_UP, ACTION_SCALE_DOWN, ACTION_AUTO_FOCUS, ACTION_BRIGHTEN, ACTION_DARKEN,
                            ACTION_CAMERA_ZOOM_IN, ACTION_CAMERA_ZOOM_OUT})
    EXPECT_EQ(client.request(actionMessage(code)), bytes({0, 0, 0, 0, 0, 0, 0, 0})) << code;
  const camsim::CameraState state = camera.state();
  EXPECT_GT(state.autoFocus, 0);
  EXPECT_NE(state.iris, -1);

  // Frames published before a state change may still be on their way: only the state notes count.
  const auto stateNotes = [&](std::size_t from) {
    std::vector<std::vector<char>> notes;
    for (std::size_t i = from; i < client.notes.size(); ++i)
      if (client.notes[i] != bytes({2, 0, 16})) notes.push_back(client.notes[i]);
    return notes;
  };
  std::size_t mark = client.notes.size();
  EXPECT_EQ(client.request(actionMessage(ACTION_PAUSE)), bytes({0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(testenv::pumpMessagesUntil([&] { return stateNotes(mark).size() >= 1; }, 20000));
  EXPECT_EQ(stateNotes(mark), (std::vector<std::vector<char>>{bytes({2, 0, 8, 3, 0, 0, 0})}));
  mark = client.notes.size();
  EXPECT_EQ(client.request(actionMessage(ACTION_STOP)), bytes({0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(testenv::pumpMessagesUntil([&] { return stateNotes(mark).size() >= 2; }, 20000));
  EXPECT_EQ(stateNotes(mark), (std::vector<std::vector<char>>{bytes({2, 0, 1}), bytes({2, 0, 8, 2, 0, 0, 0})}));
  mark = client.notes.size();
  client.request(actionMessage(ACTION_PLAY));
  ASSERT_TRUE(framesArrive(client, mark, 1));

  client.request(actionMessage(ACTION_CLOSE_PLAYER));
  EXPECT_EQ(player.waitForExit(), 0);
}

// Any process of the user may post to the player's window, whose handle the player gives out: an open
// message that names no source of the player's own, whatever its number, leaves the player playing.
TEST_F(CameraPlaybackTest, AForgedOpenMessageLeavesThePlayerPlaying) {
  camsim::Simulator simulator;
  simulator.plug(1);
  PlayerProcess player({"/window"});
  PlayerClient client;
  ASSERT_NO_FATAL_FAILURE(startPlaying(client));
  ASSERT_TRUE(framesArrive(client, 0, 1));
  const std::vector<char> window = client.request(queryMessage(QUERY_MAIN_WINDOW));
  ASSERT_EQ(window.size(), 8u);
  const HWND mainWindow = hwndFromId(static_cast<DWORD>(int32At(window, 0)));

  for (const LPARAM forged : {LPARAM{0x4141414141}, LPARAM{1}, LPARAM{-1}})
    ASSERT_TRUE(PostMessageA(mainWindow, WM_OPEN_SOURCE_NAME, kOpenSourceNameCode, forged)) << forged;
  const std::size_t mark = client.notes.size();
  ASSERT_TRUE(framesArrive(client, mark, 3));
  EXPECT_TRUE(player.running());
  EXPECT_EQ(client.request(queryMessage(QUERY_STATE)), bytes({4, 0, 0, 0, 0, 0, 0, 0}));
  for (std::size_t i = mark; i < client.notes.size(); ++i)
    EXPECT_EQ(client.notes[i], bytes({2, 0, 16})) << "no reopening: the player only goes on with its frames";

  client.request(actionMessage(ACTION_CLOSE_PLAYER));
  EXPECT_EQ(player.waitForExit(), 0);
}

// A model-4 camera tells the size of its pictures itself, and the header the host puts in front of
// them says so. Pictures as wide as a frame may be reach the page; one column more and the player
// refuses every one and goes on playing, the page's block left as it was. (Low pictures: the bytes of
// a frame are bounded too, and a full-height picture of the simulated camera would meet that bound
// first.)
TEST_F(CameraPlaybackTest, PicturesWiderThanAFrameMayBeAreRefusedAndThePlayerGoesOn) {
  struct Case {
    int width, height;
    bool handedOver;
  } cases[] = {{zamoprotocol::kLargestFrameWidth, 16, true}, {zamoprotocol::kLargestFrameWidth + 1, 16, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    camsim::Simulator simulator;
    camsim::CameraConfig config = camsim::CameraConfig::forModel(4);
    config.width = c.width;
    config.height = c.height;
    camsim::SimCamera& camera = simulator.plug(config);
    PlayerProcess player({"/window"});
    PlayerClient client;
    ASSERT_NO_FATAL_FAILURE(startPlaying(client));
    FrameSizeRecord record{};
    std::vector<char> jpeg;
    if (c.handedOver) {
      ASSERT_TRUE(framesArrive(client, 0, 2));
      ASSERT_TRUE(readFrameHandOver(record, jpeg));
      camsim::Bytes rgb;
      int width = 0, height = 0;
      ASSERT_TRUE(camsim::decodeJpeg(camsim::Bytes(jpeg.begin(), jpeg.end()), &rgb, &width, &height));
      EXPECT_EQ(QSize(width, height), QSize(c.width, c.height));
    } else {
      const std::uint32_t served = camera.state().frames;
      ASSERT_TRUE(testenv::pumpMessagesUntil([&] { return camera.state().frames >= served + 5; }, 30000));
      EXPECT_EQ(countOf(client.notes, bytes({2, 0, 16})), 0u) << "no frame handed over";
      ASSERT_TRUE(readFrameHandOver(record, jpeg));
      EXPECT_EQ(record.byteCount, 0);
      EXPECT_TRUE(player.running());
      EXPECT_EQ(client.request(queryMessage(QUERY_STATE)), bytes({4, 0, 0, 0, 0, 0, 0, 0}));
    }
    client.request(actionMessage(ACTION_CLOSE_PLAYER));
    EXPECT_EQ(player.waitForExit(), 0);
  }
}

// The frame the player publishes next, measured, and its counter.
struct Seen {
  camsim::PictureMeasures measures;
  std::uint32_t counter = 0;
};

// The bar's camera buttons, as the player carries them out on the simulated camera, change the picture
// the page is handed: zoom in and out scale the mark at the centre, brighter and darker move the mean
// brightness, an auto focus blurs the next frames and leaves the later ones sharp.
TEST_F(CameraPlaybackTest, CameraActionsChangeThePictureTheirWay) {
  camsim::Simulator simulator;
  simulator.plug(1);
  PlayerProcess player({"/window"});
  PlayerClient client;
  ASSERT_NO_FATAL_FAILURE(startPlaying(client));

  const auto nextFrame = [&](Seen* seen) {
    ASSERT_TRUE(framesArrive(client, client.notes.size(), 1));
    FrameSizeRecord record{};
    std::vector<char> jpeg;
    ASSERT_TRUE(readFrameHandOver(record, jpeg));
    camsim::Bytes rgb;
    int width = 0, height = 0;
    ASSERT_TRUE(camsim::decodeJpeg(camsim::Bytes(jpeg.begin(), jpeg.end()), &rgb, &width, &height));
    ASSERT_TRUE(camsim::readCounter(rgb.data(), width, height, static_cast<std::size_t>(width) * 3, &seen->counter));
    seen->measures = camsim::measurePicture(rgb.data(), width, height, static_cast<std::size_t>(width) * 3);
  };
  // A frame the camera took after the action was carried out (the one on its way may be older).
  const auto frameAfter = [&](Seen* seen) {
    Seen previous;
    nextFrame(&previous);
    do nextFrame(seen);
    while (!::testing::Test::HasFatalFailure() && seen->counter < previous.counter + 2);
  };

  struct Case {
    std::int16_t action;
    int mark;        // the mark's width: +1 larger, -1 smaller, 0 the same
    int brightness;  // likewise (the zoom's desk around the page is not judged)
  };
  for (const Case& c : {Case{ACTION_CAMERA_ZOOM_IN, +1, 0}, Case{ACTION_CAMERA_ZOOM_OUT, -1, 0},
                        Case{ACTION_BRIGHTEN, 0, +1}, Case{ACTION_DARKEN, 0, -1}}) {
    SCOPED_TRACE(c.action);
    Seen before, after;
    ASSERT_NO_FATAL_FAILURE(frameAfter(&before));
    EXPECT_EQ(client.request(actionMessage(c.action)), bytes({0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_NO_FATAL_FAILURE(frameAfter(&after));
    const double mark = static_cast<double>(after.measures.markWidth) / before.measures.markWidth;
    EXPECT_EQ(mark > 1.2 ? 1 : mark < 0.83 ? -1 : 0, c.mark) << mark;
    if (c.mark == 0) {
      const double lighter = after.measures.brightness / before.measures.brightness;
      EXPECT_EQ(lighter > 1.05 ? 1 : lighter < 0.9 ? -1 : 0, c.brightness) << lighter;
    }
  }

  Seen sharp;
  ASSERT_NO_FATAL_FAILURE(frameAfter(&sharp));
  EXPECT_EQ(client.request(actionMessage(ACTION_AUTO_FOCUS)), bytes({0, 0, 0, 0, 0, 0, 0, 0}));
  // The lens hunts for a moment: the sharpest of the next frames is still blurred; after it, sharp again.
  double blurredEdges = sharp.measures.edges;
  Seen seen;
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_NO_FATAL_FAILURE(nextFrame(&seen));
    blurredEdges = std::min(blurredEdges, seen.measures.edges);
  }
  EXPECT_LT(blurredEdges, sharp.measures.edges * 0.8);
  testenv::pumpMessagesFor(1500);
  ASSERT_NO_FATAL_FAILURE(frameAfter(&seen));
  EXPECT_NEAR(seen.measures.edges, sharp.measures.edges, sharp.measures.edges * 0.1);

  client.request(actionMessage(ACTION_CLOSE_PLAYER));
  EXPECT_EQ(player.waitForExit(), 0);
}

TEST_F(CameraPlaybackTest, UnpluggedCameraStopsAndComesBackWhenPluggedIn) {
  camsim::Simulator simulator;
  camsim::SimCamera& camera = simulator.plug(1);
  PlayerProcess player({""});
  PlayerClient client;
  ASSERT_TRUE(client.waitUntilServing());
  client.request(connectMessage(client.receiverPart()));
  ASSERT_EQ(client.request(queryMessage(QUERY_STATE)), bytes({4, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(framesArrive(client, 0, 1));

  camera.unplug();
  const std::vector<char> paused = bytes({2, 0, 8, 3, 0, 0, 0});
  ASSERT_TRUE(testenv::pumpMessagesUntil([&] { return countOf(client.notes, paused) == 1; }, 30000));
  const std::size_t mark = client.notes.size();
  testenv::pumpMessagesFor(600);
  EXPECT_EQ(countOf(client.notes, bytes({2, 0, 16}), mark), 0u);  // no frames while unplugged

  const std::uint32_t before = camera.state().frames;
  camera.plug();
  const std::vector<char> playing = bytes({2, 0, 8, 4, 0, 0, 0});
  ASSERT_TRUE(testenv::pumpMessagesUntil([&] { return countOf(client.notes, playing, mark) == 1; }, 30000));
  ASSERT_TRUE(framesArrive(client, mark, 2));
  FrameSizeRecord record{};
  std::vector<char> jpeg;
  ASSERT_TRUE(readFrameHandOver(record, jpeg));
  std::uint32_t counter = 0;
  ASSERT_TRUE(counterOf(jpeg, &counter));
  EXPECT_GT(counter, before);

  client.request(actionMessage(ACTION_CLOSE_PLAYER));
  EXPECT_EQ(player.waitForExit(), 0);
}

TEST_F(CameraPlaybackTest, OpenOfACameraHeldByOtherSoftwareFailsWithTheNumberedMessage) {
  camsim::Simulator simulator;
  simulator.plug(1);
  PlayerProcess player({});
  PlayerClient client;
  ASSERT_TRUE(client.waitUntilServing());
  HANDLE held = CreateMutexA(nullptr, FALSE, "Global\\__LUMAQUIL_XRM_GLOBAL_MUTEX__");
  const ActionReply opened = readActionReply(client.request(actionMessage(ACTION_OPEN_SOURCE, "@Zamo")));
  CloseHandle(held);
  ASSERT_TRUE(opened.valid);
  EXPECT_EQ(static_cast<unsigned>(opened.result), 0x80004005u);
  EXPECT_EQ(opened.text,
            "外部映像機器の初期化に失敗しました。\n外部映像機器をPCに未接続の場合は、接続してから操作を行ってください。(VD005)");
  EXPECT_EQ(client.request(queryMessage(QUERY_STATE)), bytes({1, 0, 0, 0, 0, 0, 0, 0}));
  client.request(actionMessage(ACTION_CLOSE_PLAYER));
  EXPECT_EQ(player.waitForExit(), 0);
}

// The runtime objects that are not live: sockets nobody listens on, files nobody holds.
std::vector<std::string> deadObjects() {
  std::vector<std::string> dead;
  for (const auto& entry : std::filesystem::directory_iterator(winsys::runtimeDirectory())) {
    const std::string name = entry.path().filename().string();
    const std::string path = entry.path().string();
    if (name.rfind("wnd.", 0) == 0) {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
      const winsys::UniqueFd probe(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
      if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
          errno == ECONNREFUSED)
        dead.push_back(name);
    } else if (name.rfind("sec.", 0) == 0 || name.rfind("mtx.", 0) == 0) {
      const winsys::UniqueFd file(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
      struct flock alone {};
      alone.l_type = F_WRLCK;
      if (file && fcntl(file.get(), F_OFD_SETLK, &alone) == 0) dead.push_back(name);
    }
  }
  return dead;
}

TEST_F(CameraPlaybackTest, KilledPlayersLeaveNothingBehindTheNextOne) {
  camsim::Simulator simulator;
  simulator.plug(1);
  const auto playerPlaying = [&](PlayerClient& client) {
    ASSERT_NO_FATAL_FAILURE(startPlaying(client));
    ASSERT_TRUE(framesArrive(client, 0, 2));
  };
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    PlayerProcess player({"/window"});
    {
      PlayerClient client;
      playerPlaying(client);
    }
    player.kill();  // SIGKILL, while its windows, sections and mutexes are all in use
    EXPECT_FALSE(deadObjects().empty());
  }
  PlayerProcess player({"/window"});
  PlayerClient client;
  playerPlaying(client);
  EXPECT_EQ(deadObjects(), std::vector<std::string>{});
}

}  // namespace
