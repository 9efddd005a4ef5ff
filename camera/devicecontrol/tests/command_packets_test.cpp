// Requests that the camera commands write, and the replies they understand.
#include <string>

#include "camera_fixture.h"
#include "control_codes.h"
#include "device_control.h"

namespace {

// Sends control codes through camera objects to a fake transport and checks the recorded request
// bytes, the returned result and the order of transport calls. The tests open a camera, queue a
// reply where one is wanted, call Control, and then look at transport.writes and transport.log.
// The reply has to be queued first, because Control reads it before it returns; leaving the queue
// empty is how a read error is provoked. Further tests cover the recovery after a failed exchange
// and the texts a camera returns, whose result counts UTF-16 bytes including the terminator.
struct CommandCase {
  WORD model;
  DWORD code;
  DWORD commandCode;
  DWORD argument;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << "model " << c.model << " code " << std::hex << c.code; }

// Crosses the 11 moves with four models into 44 cases. The two code families differ only in the
// control code passed in; the command and argument expected in the request are the same for both.
std::vector<CommandCase> commandCases() {
  struct Move {
    DWORD lCode;
    DWORD mCode;
    DWORD commandCode;
    DWORD argument;
  };
  const Move moves[] = {
      {DEVCTL_L_ZOOM_WIDE, DEVCTL_M_ZOOM_WIDE, 0xE0, 2},     {DEVCTL_L_ZOOM_TELE, DEVCTL_M_ZOOM_TELE, 0xE0, 1},
      {DEVCTL_L_ZOOM_STOP, DEVCTL_M_ZOOM_STOP, 0xE0, 0},     {DEVCTL_L_IRIS_OPEN, DEVCTL_M_IRIS_OPEN, 0xE2, 2},
      {DEVCTL_L_IRIS_CLOSE, DEVCTL_M_IRIS_CLOSE, 0xE2, 3},   {DEVCTL_L_IRIS_NORMAL, DEVCTL_M_IRIS_NORMAL, 0xE2, 5},
      {DEVCTL_L_IRIS_STOP, DEVCTL_M_IRIS_STOP, 0xE2, 4},     {DEVCTL_L_FOCUS_DOWN, DEVCTL_M_FOCUS_DOWN, 0xEA, 2},
      {DEVCTL_L_FOCUS_UP, DEVCTL_M_FOCUS_UP, 0xEA, 1},       {DEVCTL_L_FOCUS_STOP, DEVCTL_M_FOCUS_STOP, 0xEA, 0},
      {DEVCTL_L_AUTO_FOCUS, DEVCTL_M_AUTO_FOCUS, 0xE1, 0},
  };
  std::vector<CommandCase> cases;
  for (WORD model : {kModelD3k, kModelD3kx, kModelV20q, kModelV40q}) {
    for (const Move& m : moves) {
      // Only kModelD3kx takes the M code. Zoom tele goes in as DEVCTL_M_ZOOM_TELE there and as
      // DEVCTL_L_ZOOM_TELE for the other three, and both must yield command 0xE0 with argument 1.
      cases.push_back({model, model == kModelD3kx ? m.mCode : m.lCode, m.commandCode, m.argument});
    }
  }
  return cases;
}

class CommandPackets : public CameraFixture, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandPackets, WritesOneRequestAndReadsOneReplyOnTheCommandChannel) {
  const CommandCase& c = GetParam();
  CCameraBase& cam = openCamera(c.model);
  transport.queueReply(kCommandChannel, 0x12345678);  // the acknowledgement is not evaluated

  EXPECT_EQ(0, cam.Control(c.code, nullptr));
  // Has to end the test on failure, since the next line indexes the first write.
  ASSERT_EQ(1u, transport.writes[0].size());
  EXPECT_EQ(request(c.commandCode, c.argument), transport.writes[0][0]);
  EXPECT_EQ((std::vector<std::string>{"write0", "read0"}), transport.log);
}

INSTANTIATE_TEST_SUITE_P(AllModels, CommandPackets, ::testing::ValuesIn(commandCases()));

TEST_F(CameraFixture, ZoomTeleRequestBytes) {
  CCameraBase& cam = openCamera(kModelD3k);
  transport.queueReply(0, 0);
  ASSERT_EQ(0, cam.Control(DEVCTL_L_ZOOM_TELE, nullptr));
  // Spelled out byte by byte instead of built with request(), so a mistake in that helper would
  // show here. The 32 bytes hold little-endian DWORDs: 0x18 at offset 4, the command 0xE0 at
  // offset 8, the argument 1 at offset 12, and zeros elsewhere.
  const Bytes expected = {0, 0, 0, 0, 0x18, 0, 0, 0, 0xE0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0, 0, 0, 0,    0, 0, 0, 0};
  EXPECT_EQ(expected, transport.writes[0].at(0));
}

struct ExchangeFailure {
  WORD model;
  DWORD code;
  bool writeFails;
  DWORD error;
};
void PrintTo(const ExchangeFailure& c, std::ostream* os) {
  *os << "model " << c.model << " code " << std::hex << c.code << (c.writeFails ? " write" : " read");
}

class FailingWrite : public FakeTransport {
public:
  int Write(DWORD channel, CDeviceInfo* record, const void* buffer, DWORD length) override {
    FakeTransport::Write(channel, record, buffer, length);
    // This error differs from the DEVERR_WRITE_FAILED the test expects, so the test also proves
    // that the camera replaces the transport's error in the record.
    record->SetLastError(DEVERR_WRITE_TIMEOUT);
    return 0;
  }
};

class CommandFailures : public ::testing::TestWithParam<ExchangeFailure> {};

TEST_P(CommandFailures, AMissingWriteOrReplyIsReportedAndStored) {
  const ExchangeFailure& c = GetParam();
  winsys::ManualClock clock;
  winsys::ScopedClock scoped(clock);
  FailingWrite failingWrite;
  // No reply is queued on it, so the write goes through and the read after it fails.
  FakeTransport plain;
  FakeTransport& transport = c.writeFails ? failingWrite : plain;
  CDeviceInfo record(c.model);
  // Created after the clock, the record and the transports, and so destroyed before them: the
  // pointers it was given stay valid for its whole life.
  auto camera = makeCamera(c.model, &record, &transport);
  ASSERT_EQ(1, camera->Open());

  EXPECT_EQ(devctl::asResult(c.error), camera->Control(c.code, nullptr));
  EXPECT_EQ(c.error, record.GetLastError());
}

INSTANTIATE_TEST_SUITE_P(AllModels, CommandFailures,
                         ::testing::Values(ExchangeFailure{kModelD3k, DEVCTL_L_ZOOM_TELE, true, DEVERR_WRITE_FAILED},
                                           ExchangeFailure{kModelD3k, DEVCTL_L_FOCUS_UP, false, DEVERR_READ_FAILED},
                                           ExchangeFailure{kModelD3kx, DEVCTL_M_IRIS_OPEN, true, DEVERR_WRITE_FAILED},
                                           ExchangeFailure{kModelD3kx, DEVCTL_M_AUTO_FOCUS, false, DEVERR_READ_FAILED},
                                           ExchangeFailure{kModelV40q, DEVCTL_L_ZOOM_STOP, false, DEVERR_READ_FAILED}));

TEST_F(CameraFixture, AFailedReplyOpensTheCameraAgainBeforeTheNextRequest) {
  CCameraBase& cam = openCamera(kModelV20q);
  // The request goes out but finds no queued reply, which leaves the channel out of step.
  ASSERT_EQ(devctl::asResult(DEVERR_READ_FAILED), cam.Control(DEVCTL_L_ZOOM_TELE, nullptr));
  transport.log.clear();
  transport.queueReply(0, 0);

  EXPECT_EQ(0, cam.Control(DEVCTL_L_ZOOM_STOP, nullptr));
  // The recovery happens inside the next Control, not at the time of the failure: close, open and
  // one ioctl come first, and only then the new request.
  EXPECT_EQ((std::vector<std::string>{"close", "open", "ioctl:222000", "write0", "read0"}), transport.log);
  EXPECT_EQ(1, record->GetState());
  transport.log.clear();
  transport.queueReply(0, 0);
  EXPECT_EQ(0, cam.Control(DEVCTL_L_ZOOM_STOP, nullptr));
  EXPECT_EQ((std::vector<std::string>{"write0", "read0"}), transport.log) << "in step again";
}

TEST_F(CameraFixture, ACameraThatCannotBeResetRefusesTheNextRequest) {
  CCameraBase& cam = openCamera(kModelD3k);
  ASSERT_EQ(devctl::asResult(DEVERR_READ_FAILED), cam.Control(DEVCTL_L_ZOOM_TELE, nullptr));
  // Makes the ioctl of the reopening fail, so Control gives up before it writes anything.
  transport.ioctlError = DEVERR_IOCTL_TIMEOUT;

  EXPECT_EQ(devctl::asResult(DEVERR_OPEN_FAILED), cam.Control(DEVCTL_L_ZOOM_STOP, nullptr));
  // The single write is the earlier zoom tele request.
  EXPECT_EQ(1u, transport.writes[0].size()) << "nothing is sent on a channel out of step";
  EXPECT_EQ(nullptr, record->GetDevice());
}

// Model 2 asks the camera for its name and firmware versions.
TEST_F(CameraFixture, ModelNameOfModel2ComesFromTheCamera) {
  CCameraBase& cam = openCamera(kModelD3kx);
  transport.queueText(0, "D-3kx");
  ModelNameData name{};

  // Five characters and a terminator at two bytes each: (5 + 1) * 2 = 12.
  EXPECT_EQ(12, cam.Control(DEVCTL_GET_MODEL_NAME, &name));
  EXPECT_EQ(request(0x8B10, 0), transport.writes[0].at(0));
  EXPECT_EQ(2, name.modelId);
  EXPECT_EQ(std::u16string(u"D-3kx"), std::u16string(name.name));
}

TEST_F(CameraFixture, AModelNameThatFillsTheWholeReplyHasTwentyCharacters) {
  CCameraBase& cam = openCamera(kModelD3kx);
  transport.queueText(0, "ABCDEFGHIJKLMNOPQRST");
  ModelNameData name{};

  // (20 + 1) * 2 = 42: the terminator is added even though the reply had no room left for one.
  EXPECT_EQ(42, cam.Control(DEVCTL_GET_MODEL_NAME, &name));
  EXPECT_EQ(std::u16string(u"ABCDEFGHIJKLMNOPQRST"), std::u16string(name.name));
}

TEST_F(CameraFixture, CameraTextsAreUtf8AndBadBytesAreReplaced) {
  CCameraBase& cam = openCamera(kModelD3kx);
  transport.queueText(0, "Kamera \xC3\xA4\xFF");
  ModelNameData name{};

  // The two bytes C3 A4 become one character and the stray FF becomes U+FFFD, so ten bytes turn
  // into nine characters: (9 + 1) * 2 = 20.
  EXPECT_EQ(20, cam.Control(DEVCTL_GET_MODEL_NAME, &name));
  EXPECT_EQ(std::u16string(u"Kamera \u00E4\uFFFD"), std::u16string(name.name));
}

struct VersionCase {
  WORD part;
  // Parts 1 to 3 are asked for as part - 1. An unknown part still sends a request, with argument
  // 0.
  DWORD argument;
  std::u16string label;
  std::u16string version;
  // For a known part this fits the version text, (6 + 1) * 2 = 14; for an unknown one it fits the
  // label "none", (4 + 1) * 2 = 10.
  int result;
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << "part " << c.part; }

class FirmwareVersions : public CameraFixture, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(FirmwareVersions, AskTheCameraForThePart) {
  const VersionCase& c = GetParam();
  CCameraBase& cam = openCamera(kModelD3kx);
  transport.queueText(0, "1.02.3");
  FirmwareVersionData data{};
  data.part = c.part;
  // Without this marker an untouched version field would pass as the empty text expected for parts
  // 0 and 7.
  data.version[0] = u'x';

  EXPECT_EQ(c.result, cam.Control(DEVCTL_GET_VERSION, &data));
  EXPECT_EQ(request(0x8B11, c.argument), transport.writes[0].at(0));
  EXPECT_EQ(c.label, std::u16string(data.label));
  EXPECT_EQ(c.version, std::u16string(data.version));
}

INSTANTIATE_TEST_SUITE_P(Parts, FirmwareVersions,
                         ::testing::Values(VersionCase{1, 0, u"Camera Head", u"1.02.3", 14},
                                           VersionCase{2, 1, u"Camera Main", u"1.02.3", 14},
                                           VersionCase{3, 2, u"Camera Engine", u"1.02.3", 14},
                                           VersionCase{7, 0, u"none", u"", 10},
                                           VersionCase{0, 0, u"none", u"", 10}));

}  // namespace
