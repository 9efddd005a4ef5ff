// Zoom, brightness and focus of the camera source: the camera commands in order, the pauses between
// them and the reader around them, read back from the simulated camera and the clock.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "camera_rig.h"
#include "movie_ctl_zamo_ocx.h"

using camtest::Rig;
using Timeline = std::vector<std::string>;

namespace {

// A pair missing from the table still gets a readable entry: code 0xE0 with parameter 9 gives
// "command 224,9".
std::string commandName(const std::pair<std::uint32_t, std::uint32_t>& command) {
  static const std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> names = {
      {{0xE0, 0}, "zoom stop"},   {{0xE0, 1}, "zoom tele"},   {{0xE0, 2}, "zoom wide"},
      {{0xE1, 0}, "auto focus"},  {{0xE2, 2}, "iris open"},   {{0xE2, 3}, "iris close"},
      {{0xE2, 4}, "iris stop"},   {{0xE2, 5}, "iris normal"}, {{0xEA, 0}, "focus stop"},
      {{0xEA, 1}, "focus up"},    {{0xEA, 2}, "focus down"}};
  const auto found = names.find(command);
  return found != names.end() ? found->second
                              : "command " + std::to_string(command.first) + "," + std::to_string(command.second);
}

// A model-2 camera opened by a source, with the reader running or not.
class CameraCommandsTest : public ::testing::Test {
protected:
  // The listener is added before reading starts so that the first frame is counted. The log is
  // cleared last, so a timeline holds nothing from opening. A failed ASSERT leaves only this
  // helper, not the test that called it.
  void openSource(bool reading) {
    camera_ = &rig_.sim.plug(2);
    ASSERT_EQ(source_.open(nullptr), 0);
    ASSERT_EQ(source_.start(nullptr), 0);
    if (reading) {
      source_.addListener(&frames_);
      ASSERT_EQ(source_.startReading(), 0);
      ASSERT_TRUE(frames_.waitFor(1));
    }
    camera_->clearLog();
  }

  // What the camera received and how long the source paused, in order, and whether the reader ran
  // during each pause and after the call; returns the call's result in *result.
  Timeline run(const std::function<int()>& call, int* result) {
    Timeline timeline;
    std::size_t seen = 0;
    // The camera's log is fetched whole each time, and seen marks how much of it is already in the
    // timeline, so each command is added once.
    auto noteCommands = [&] {
      const auto commands = camtest::cameraCommands(*camera_);
      for (; seen < commands.size(); ++seen) timeline.push_back(commandName(commands[seen]));
    };
    // The hook runs at each pause and first notes the commands sent before it, which puts commands
    // and pauses in their true order. No expected timeline contains "while reading", so a reader
    // still running during a pause fails the test.
    rig_.clock.onPause([&](DWORD ms) {
      noteCommands();
      timeline.push_back(std::to_string(ms) + " ms" + (source_.isReading() ? " while reading" : ""));
    });
    *result = call();
    // The hook refers to locals of this function and has to be removed before they go out of
    // scope.
    rig_.clock.onPause(nullptr);
    // Picks up commands sent after the last pause, such as the second "zoom stop".
    noteCommands();
    timeline.push_back(source_.isReading() ? "reading" : "not reading");
    return timeline;
  }

  // Members are destroyed in reverse order, so the source goes before the listener and the rig it
  // works with.
  Rig rig_;
  camtest::FrameCounter frames_;
  MovieCtlZamoOCX source_;
  camsim::SimCamera* camera_ = nullptr;
};

// One parameter of the suite: the call to make, whether the reader runs beforehand, and the full
// timeline it must produce.
struct Sequence {
  const char* what;
  std::function<int(MovieCtl&)> call;
  bool reading;
  Timeline expected;
};

// Zoom waits 50 ms before its first command, while brightness and focus send theirs at once. Zoom
// and brightness send their stop twice, 50 ms apart; manual focus sends one stop without a pause,
// and auto focus sends none.
const Sequence kSequences[] = {
    {"zoom_in_reading", [](MovieCtl& s) { return s.zoom(+1); }, true,
     {"50 ms", "zoom tele", "1000 ms", "zoom stop", "50 ms", "zoom stop", "reading"}},
    {"zoom_out_reading", [](MovieCtl& s) { return s.zoom(-1); }, true,
     {"50 ms", "zoom wide", "1000 ms", "zoom stop", "50 ms", "zoom stop", "reading"}},
    {"zoom_0_goes_wide", [](MovieCtl& s) { return s.zoom(0); }, false,
     {"50 ms", "zoom wide", "1000 ms", "zoom stop", "50 ms", "zoom stop", "not reading"}},
    {"brighter_reading", [](MovieCtl& s) { return s.brightness(+1); }, true,
     {"iris open", "2000 ms", "iris stop", "50 ms", "iris stop", "reading"}},
    {"darker_paused", [](MovieCtl& s) { return s.brightness(-1); }, false,
     {"iris close", "2000 ms", "iris stop", "50 ms", "iris stop", "not reading"}},
    {"normal_brightness", [](MovieCtl& s) { return s.brightness(0); }, false,
     {"iris normal", "2000 ms", "iris stop", "50 ms", "iris stop", "not reading"}},
    {"auto_focus_reading", [](MovieCtl& s) { return s.focus(0); }, true, {"auto focus", "reading"}},
    {"focus_up_reading", [](MovieCtl& s) { return s.focus(+1); }, true, {"focus up", "focus stop", "reading"}},
    {"focus_down", [](MovieCtl& s) { return s.focus(-1); }, false, {"focus down", "focus stop", "not reading"}},
};

// GoogleTest finds this function by its parameter type and prints the name instead of the object's
// raw bytes.
void PrintTo(const Sequence& sequence, std::ostream* os) { *os << sequence.what; }

class CommandSequenceTest : public CameraCommandsTest, public ::testing::WithParamInterface<Sequence> {};

}  // namespace

TEST_P(CommandSequenceTest, CommandsPausesAndReader) {
  const Sequence& sequence = GetParam();
  openSource(sequence.reading);
  // Starts at a value that is neither success (0) nor refusal (-1).
  int result = -2;
  const Timeline timeline = run([&] { return sequence.call(source_); }, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(timeline, sequence.expected);
  if (sequence.reading) {
    // The count is taken after the call, so the frame waited for has to arrive once the command is
    // over.
    const int before = frames_.frames();
    EXPECT_TRUE(frames_.waitFor(before + 1)) << "frames come again";
  }
}

// The text in what becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Camera, CommandSequenceTest, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.what); });

// A refused first command ends the call at once, and a reader that ran before runs again.
TEST_F(CameraCommandsTest, RefusedMoveKeepsTheReaderRunning) {
  struct Case {
    const char* what;
    std::uint32_t code;
    std::function<int(MovieCtl&)> call;
    Timeline expected;
  } cases[] = {
      {"zoom", 0xE0, [](MovieCtl& s) { return s.zoom(+1); }, {"50 ms", "zoom tele", "reading"}},
      {"brightness", 0xE2, [](MovieCtl& s) { return s.brightness(-1); }, {"iris close", "reading"}},
  };
  openSource(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each run reads the log from its beginning, so the commands of the previous case have to be
    // cleared away.
    camera_->clearLog();
    // The fault is tied to the command code of the case, so the move itself is refused and no stop
    // command may follow.
    camera_->inject(camsim::Fault(camsim::FaultKind::EmptyReply, camsim::FaultTarget::Command, c.code));
    int result = 0;
    EXPECT_EQ(run([&] { return c.call(source_); }, &result), c.expected);
    EXPECT_EQ(result, -1);
    const int before = frames_.frames();
    EXPECT_TRUE(frames_.waitFor(before + 2)) << "frames keep coming";
  }
}

TEST_F(CameraCommandsTest, FocusRefusedSendsNoStop) {
  // With the reader off, the timeline has to end in "not reading": a refused command must not
  // start a reader that was not running.
  openSource(false);
  camera_->inject(camsim::Fault(camsim::FaultKind::EmptyReply, camsim::FaultTarget::Command, 0xEA));
  int result = 0;
  EXPECT_EQ(run([&] { return source_.focus(+1); }, &result), (Timeline{"focus up", "not reading"}));
  EXPECT_EQ(result, -1);
}

TEST_F(CameraCommandsTest, CommandsOfAClosedSourceFail) {
  openSource(false);
  source_.close();
  int result = 0;
  // The log was last cleared in openSource, so this timeline also shows that close() sends no
  // camera command.
  EXPECT_EQ(run([&] { return source_.focus(0); }, &result), (Timeline{"not reading"}));
  EXPECT_EQ(result, -1);
  // Zoom makes its 50 ms pause before it finds that the source is closed; focus fails without any
  // pause.
  EXPECT_EQ(run([&] { return source_.zoom(+1); }, &result), (Timeline{"50 ms", "not reading"}));
  EXPECT_EQ(result, -1);
}
