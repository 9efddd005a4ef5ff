// The simulated camera's picture follows its optics: the zoom scales the document about the centre
// step by step while it runs and stops at the lens's ends, the iris brightens and darkens it, and an
// auto focus blurs it for a moment before it is sharp again. Measured on the pictures the camera sends:
// the width of the round mark at the centre, the mean brightness, the contrast of edges.
#include <gtest/gtest.h>

#include <vector>

#include "camsim/frames.h"
#include "camsim/picture_measures.h"
#include "camsim/simulator.h"
#include "io_helpers.h"
#include "winsys/clock.h"

namespace {

using iotest::Op;
constexpr DWORD kWait = 5000;
constexpr DWORD kZoom = 0xE0, kAutoFocus = 0xE1, kIris = 0xE2, kPicture = 0x808E;
constexpr DWORD kTele = 1, kWide = 2, kZoomStop = 0;
constexpr DWORD kIrisOpen = 2, kIrisClose = 3, kIrisStop = 4, kIrisNormal = 5;

struct Measures : camsim::PictureMeasures {
  std::uint32_t counter = 0;
};

// A model-2 camera (whole JPEG files) driven through its pipes as the device controller does, with the
// camera's time on a clock that the test moves.
class SimOptics : public ::testing::Test {
protected:
  void SetUp() override {
    commands = iotest::open(camera.devicePath() + "\\PIPE02");
    replies = iotest::open(camera.devicePath() + "\\PIPE01");
    pictureRequests = iotest::open(camera.devicePath() + "\\PIPE04");
    pictures = iotest::open(camera.devicePath() + "\\PIPE03");
    ASSERT_NE(commands, INVALID_HANDLE_VALUE);
    ASSERT_NE(pictures, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    for (HANDLE file : {commands, replies, pictureRequests, pictures})
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }

  void send(DWORD command, DWORD argument) {
    auto request = iotest::packet(command, argument);
    ASSERT_TRUE(iotest::run(commands, Op::Write, request.data(), 32, kWait).ok);
    std::vector<unsigned char> reply(32);
    ASSERT_TRUE(iotest::run(replies, Op::Read, reply.data(), 32, kWait).ok);
  }

  // Runs a command for ms milliseconds of the camera's time, then stops it.
  void hold(DWORD command, DWORD argument, DWORD stop, std::uint64_t ms) {
    send(command, argument);
    clock.advance(ms);
    send(command, stop);
  }

  Measures picture() {
    Measures m;
    auto request = iotest::packet(kPicture, 1);  // 1024 x 768
    std::vector<unsigned char> reply(32);
    if (!iotest::run(pictureRequests, Op::Write, request.data(), 32, kWait).ok ||
        !iotest::run(pictures, Op::Read, reply.data(), 32, kWait).ok) {
      ADD_FAILURE() << "no picture";
      return m;
    }
    camsim::Bytes jpeg;
    while (jpeg.size() < iotest::u32At(reply, 12)) {
      std::vector<unsigned char> chunk(65536);
      const auto c = iotest::run(pictures, Op::Read, chunk.data(), 65536, kWait);
      if (!c.ok || c.bytes < 8) break;
      jpeg.insert(jpeg.end(), chunk.begin() + 8, chunk.begin() + c.bytes);
    }
    camsim::Bytes rgb;
    int width = 0, height = 0;
    EXPECT_TRUE(camsim::decodeJpeg(jpeg, &rgb, &width, &height));
    if (rgb.empty()) return m;
    EXPECT_TRUE(camsim::readCounter(rgb.data(), width, height, static_cast<std::size_t>(width) * 3, &m.counter))
        << "the frame counter stays readable";
    static_cast<camsim::PictureMeasures&>(m) =
        camsim::measurePicture(rgb.data(), width, height, static_cast<std::size_t>(width) * 3);
    return m;
  }

  winsys::ManualClock clock;
  winsys::ScopedClock useClock{clock};
  camsim::Simulator sim;
  camsim::SimCamera& camera = sim.plug(2);
  HANDLE commands = INVALID_HANDLE_VALUE, replies = INVALID_HANDLE_VALUE;
  HANDLE pictureRequests = INVALID_HANDLE_VALUE, pictures = INVALID_HANDLE_VALUE;
};

TEST_F(SimOptics, EachCommandChangesThePictureItsWay) {
  struct Case {
    const char* what;
    DWORD command, argument, stop;
    std::uint64_t holdMs;
    int markGrowsBy;     // +1 larger, -1 smaller, 0 the same
    int brightnessGoes;  // likewise; a zoom shows more or less of the darker desk and is not judged by it
  };
  const Case cases[] = {
      {"zoom in", kZoom, kTele, kZoomStop, 1000, +1, 0},
      {"zoom out", kZoom, kWide, kZoomStop, 1000, -1, 0},
      {"iris open: brighter", kIris, kIrisOpen, kIrisStop, 2000, 0, +1},
      {"iris close: darker", kIris, kIrisClose, kIrisStop, 2000, 0, -1},
  };
  Measures before = picture();
  ASSERT_GT(before.markWidth, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each from the lens's middle and the normal iris.
    send(kIris, kIrisNormal);
    before = picture();
    hold(c.command, c.argument, c.stop, c.holdMs);
    const Measures after = picture();
    EXPECT_EQ(after.counter, before.counter + 1);
    const double markRatio = static_cast<double>(after.markWidth) / before.markWidth;
    const double lighter = after.brightness / before.brightness;
    EXPECT_EQ(markRatio > 1.25 ? 1 : markRatio < 0.8 ? -1 : 0, c.markGrowsBy) << markRatio;
    if (c.command == kIris) {
      EXPECT_EQ(lighter > 1.08 ? 1 : lighter < 0.85 ? -1 : 0, c.brightnessGoes) << lighter;
    }
    // Back where the case started.
    if (c.command == kZoom) hold(kZoom, c.argument == kTele ? kWide : kTele, kZoomStop, c.holdMs);
  }
  send(kIris, kIrisNormal);
  EXPECT_NEAR(picture().brightness, before.brightness, 1.0) << "the normal iris again";
}

TEST_F(SimOptics, AZoomScalesStepByStepWhileItRunsAndStopsAtTheLensEnds) {
  const int start = picture().markWidth;
  send(kZoom, kTele);
  int previous = start;
  for (int step = 0; step < 5; ++step) {
    clock.advance(200);
    const int now = picture().markWidth;
    EXPECT_GT(now, previous) << "larger at every look while the zoom runs";
    previous = now;
  }
  send(kZoom, kZoomStop);
  clock.advance(1000);
  EXPECT_NEAR(picture().markWidth, previous, 2) << "a stopped zoom stays";

  struct End {
    const char* what;
    DWORD direction;
  };
  for (const End& end : {End{"tele end", kTele}, End{"wide end", kWide}}) {
    SCOPED_TRACE(end.what);
    send(kZoom, end.direction);
    clock.advance(60000);
    const int atEnd = picture().markWidth;
    clock.advance(60000);
    EXPECT_NEAR(picture().markWidth, atEnd, 2);
    send(kZoom, kZoomStop);
    EXPECT_GT(atEnd, 0) << "the mark stays in the picture";
    const double ratio = static_cast<double>(atEnd) / start;
    EXPECT_EQ(ratio > 3 ? 1 : ratio < 0.67 ? -1 : 0, end.direction == kTele ? 1 : -1) << ratio;
  }
}

TEST_F(SimOptics, AutoFocusBlursThePictureForAMomentThenItIsSharpAgain) {
  const Measures sharp = picture();
  send(kAutoFocus, 0);
  clock.advance(100);
  const Measures hunting = picture();
  clock.advance(900);
  const Measures finding = picture();
  clock.advance(1000);
  const Measures found = picture();
  EXPECT_LT(hunting.edges, sharp.edges * 0.6);
  EXPECT_GT(finding.edges, hunting.edges);
  EXPECT_LT(finding.edges, sharp.edges);
  EXPECT_NEAR(found.edges, sharp.edges, sharp.edges * 0.05);
  EXPECT_NEAR(found.markWidth, sharp.markWidth, 1) << "focus leaves the scale alone";
}

}  // namespace
