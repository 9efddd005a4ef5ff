// Camera objects: opening and closing, the dispatch of control codes, the answers of the driver
// group, and the two locks.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "camera_fixture.h"
#include "control_codes.h"
#include "device_control.h"

namespace {

// The parameter is the model id, so each of these tests runs once for every model in the
// instantiation below.
class OpenClose : public CameraFixture, public ::testing::WithParamInterface<WORD> {};

TEST_P(OpenClose, OpensTheTransportResetsAndCloses) {
  const WORD model = GetParam();
  record = std::make_unique<CDeviceInfo>(model);
  camera = makeCamera(model, record.get(), &transport);
  EXPECT_EQ(model, camera->GetModelId());
  EXPECT_EQ(record.get(), camera->GetDeviceInfo());

  ASSERT_EQ(1, camera->Open());
  EXPECT_EQ(1, record->GetState());
  // The log shows the order Open must keep: the transport is opened first, then the reset goes out
  // as control code 222000.
  EXPECT_EQ((std::vector<std::string>{"open", "ioctl:222000"}), transport.log);
  // Models with the host-side header wait for the camera to settle after its reset.
  const std::vector<DWORD> expectedPause = model == kModelD3kx ? std::vector<DWORD>{} : std::vector<DWORD>{1000};
  // The manual clock records the requested pauses instead of waiting, so the 1000 ms can be
  // checked exactly.
  EXPECT_EQ(expectedPause, clock.sleeps());

  EXPECT_EQ(1, camera->Close());
  EXPECT_EQ(0, record->GetState());
  EXPECT_EQ(nullptr, record->GetDevice());
  EXPECT_EQ(devctl::asResult(DEVERR_INVALID_ARGUMENT), camera->Control(DEVCTL_GET_DRIVER_VERSION, nullptr));
}

TEST_P(OpenClose, AFailedResetFailsTheOpenAndClosesTheDeviceAgain) {
  const WORD model = GetParam();
  record = std::make_unique<CDeviceInfo>(model);
  camera = makeCamera(model, record.get(), &transport);
  // The transport still opens here; only the reset that follows fails.
  transport.ioctlError = DEVERR_IOCTL_TIMEOUT;

  EXPECT_EQ(0, camera->Open());
  // The record holds the general open error, not the timeout that caused it.
  EXPECT_EQ(DEVERR_OPEN_FAILED, record->GetLastError());
  EXPECT_EQ(0, record->GetState());
  EXPECT_EQ(nullptr, record->GetDevice());
}

TEST_P(OpenClose, AFailedTransportOpenFails) {
  const WORD model = GetParam();
  record = std::make_unique<CDeviceInfo>(model);
  camera = makeCamera(model, record.get(), &transport);
  transport.openResult = 0;

  EXPECT_EQ(0, camera->Open());
  EXPECT_EQ(DEVERR_OPEN_FAILED, record->GetLastError());
  // A transport that did not open must not be sent a reset.
  EXPECT_EQ(0, transport.count("ioctl:222000"));
}

// Open on an open camera closes the old connection before it makes the new one. The log holds only
// this second opening, because openCamera empties it after the first.
TEST_P(OpenClose, OpeningAgainReopensTheDevice) {
  CCameraBase& cam = openCamera(GetParam());
  EXPECT_EQ(1, cam.Open());
  EXPECT_EQ((std::vector<std::string>{"close", "open", "ioctl:222000"}), transport.log);
}

INSTANTIATE_TEST_SUITE_P(AllModels, OpenClose, ::testing::Values(kModelD3k, kModelD3kx, kModelV20q, kModelV40q));

// A record alone is not enough for a camera command: before Open the code is refused, the error is
// stored in the record and the transport is not touched.
TEST_F(CameraFixture, ControlOnACameraNeverOpenedIsRefusedAndStored) {
  record = std::make_unique<CDeviceInfo>(kModelD3k);
  camera = makeCamera(kModelD3k, record.get(), &transport);
  EXPECT_EQ(devctl::asResult(DEVERR_INVALID_ARGUMENT), camera->Control(DEVCTL_L_ZOOM_TELE, nullptr));
  EXPECT_EQ(DEVERR_INVALID_ARGUMENT, record->GetLastError());
  EXPECT_TRUE(transport.log.empty());
}

// With a null record there is nowhere to look up a last error, so only the results are checked.
TEST_F(CameraFixture, ACameraWithoutRecordRefusesEverything) {
  camera = makeCamera(kModelV40q, nullptr, &transport);
  EXPECT_EQ(0, camera->Open());
  EXPECT_EQ(devctl::asResult(DEVERR_INVALID_ARGUMENT), camera->Control(DEVCTL_GET_DRIVER_VERSION, nullptr));
}

// The second-lowest byte of a code is its group letter and the lowest its number: 0x20004C0E is
// group 0x4C, 'L', number 0x0E, 14.
struct RefusedCode {
  WORD model;
  DWORD code;
};
// GoogleTest finds PrintTo by argument type and uses it to show the parameter in failure messages.
void PrintTo(const RefusedCode& c, std::ostream* os) { *os << "model " << c.model << " code " << std::hex << c.code; }

class RefusedCodes : public CameraFixture, public ::testing::WithParamInterface<RefusedCode> {};

// The refusal has to come before any transport call, hence the empty log after the command.
TEST_P(RefusedCodes, AreInvalidArgumentsAndSendNothing) {
  CCameraBase& cam = openCamera(GetParam().model);
  EXPECT_EQ(devctl::asResult(DEVERR_INVALID_ARGUMENT), cam.Control(GetParam().code, nullptr));
  EXPECT_EQ(DEVERR_INVALID_ARGUMENT, record->GetLastError());
  EXPECT_TRUE(transport.log.empty());
}

// Being within the model's limit is not enough. Number 14 is below the D3k's highest number of 15
// and is still refused, as is the gap at 3 in the 'M' table, while 16 and 17 lie just above the
// limits of 15 and 16. The zoom codes are refused because they belong to the other kind of model's
// group.
INSTANTIATE_TEST_SUITE_P(Codes, RefusedCodes,
                         ::testing::Values(RefusedCode{kModelD3k, 0x20004C0E},   // number 14 of 'L'
                                           RefusedCode{kModelD3k, 0x20004C10},   // number 16
                                           RefusedCode{kModelD3k, 0x20004C00},   // number 0
                                           RefusedCode{kModelV20q, DEVCTL_M_ZOOM_TELE},
                                           RefusedCode{kModelD3kx, 0x20004D03},  // gap in the 'M' table
                                           RefusedCode{kModelD3kx, 0x20004D11},  // number 17
                                           RefusedCode{kModelD3kx, DEVCTL_L_ZOOM_TELE},
                                           RefusedCode{kModelV40q, 0x20004B06},  // unused 'K' number
                                           RefusedCode{kModelV40q, 0x20004B07},  // 'K' number above 6
                                           RefusedCode{kModelV40q, 0x20004E01}));

struct NameCase {
  WORD model;
  std::u16string name;
  int result;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << "model " << c.model; }

class ConstantModelNames : public CameraFixture, public ::testing::WithParamInterface<NameCase> {};

// These three models answer both questions from constants, so the log must still be empty after
// the two calls.
TEST_P(ConstantModelNames, NeedNoCameraIo) {
  CCameraBase& cam = openCamera(GetParam().model);
  ModelNameData data{};
  EXPECT_EQ(GetParam().result, cam.Control(DEVCTL_GET_MODEL_NAME, &data));
  EXPECT_EQ(GetParam().model, data.modelId);
  EXPECT_EQ(GetParam().name, std::u16string(data.name));

  FirmwareVersionData version{};
  // The structure is filled with leftovers first, so that an answer which wrote only the label
  // would be noticed: version[3] has to come back as in a fresh structure.
  version.part = 2;
  version.version[3] = u'x';
  // The result counts bytes: "none" has four characters and a terminator, 5 * 2 = 10.
  EXPECT_EQ(10, cam.Control(DEVCTL_GET_VERSION, &version));
  EXPECT_EQ(std::u16string(u"none"), std::u16string(version.label));
  EXPECT_EQ(FirmwareVersionData{}.version[3], version.version[3]);
  EXPECT_TRUE(transport.log.empty());
}

INSTANTIATE_TEST_SUITE_P(Models, ConstantModelNames,
                         ::testing::Values(NameCase{kModelD3k, u"D-3k / RW-07t", 28}, NameCase{kModelV20q, u"V20Q", 10},
                                           NameCase{kModelV40q, u"V40Q", 10}));

TEST_F(CameraFixture, DriverVersionIs2_0_201) {
  CCameraBase& cam = openCamera(kModelD3kx);
  DriverVersionData version{};
  EXPECT_EQ(0, cam.Control(DEVCTL_GET_DRIVER_VERSION, &version));
  EXPECT_EQ(2, version.major);
  EXPECT_EQ(0, version.minor);
  EXPECT_EQ(201, version.build);
}

TEST_F(CameraFixture, DriverCodesWithoutArgumentAreRefused) {
  CCameraBase& cam = openCamera(kModelD3k);
  // Opening leaves the state at 1, so 5 is a marker: if the refused state query changed the
  // record, the check after the loop would see it.
  record->SetState(5);
  for (DWORD code : {DEVCTL_GET_STATE, DEVCTL_GET_MODEL_NAME, DEVCTL_GET_VERSION, DEVCTL_GET_DRIVER_VERSION}) {
    EXPECT_EQ(devctl::asResult(DEVERR_INVALID_ARGUMENT), cam.Control(code, nullptr)) << std::hex << code;
  }
  EXPECT_EQ(5, record->GetState());
}

// answer and ioctlError set up the transport; result is what Control returns and expectedState
// what the record holds afterwards.
struct StateCase {
  DWORD answer;
  DWORD ioctlError;
  int result;
  DWORD expectedState;
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << "answer " << c.answer << " error " << std::hex << c.ioctlError; }

class StateQuery : public CameraFixture, public ::testing::WithParamInterface<StateCase> {};

// A state query costs exactly one driver request, 22200C, whether it succeeds or fails.
TEST_P(StateQuery, StoresTheAnswerOnlyWhenTheDriverGaveOne) {
  CCameraBase& cam = openCamera(kModelV20q);
  transport.state = GetParam().answer;
  transport.ioctlError = GetParam().ioctlError;
  DWORD state = 77;
  EXPECT_EQ(GetParam().result, cam.Control(DEVCTL_GET_STATE, &state));
  EXPECT_EQ(GetParam().expectedState, static_cast<DWORD>(record->GetState()));
  EXPECT_EQ((std::vector<std::string>{"ioctl:22200C"}), transport.log);
}

// In the last case the request times out. Control then returns the invalid-argument result, not
// the timeout, and the record keeps the 1 that opening stored.
INSTANTIATE_TEST_SUITE_P(Answers, StateQuery,
                         ::testing::Values(StateCase{1, 0, 0, 1}, StateCase{0, 0, 0, 0},
                                           StateCase{1, DEVERR_IOCTL_TIMEOUT, devctl::asResult(DEVERR_INVALID_ARGUMENT), 1}));

// Unlike the state query, a failed reset hands the driver's own error code on to the caller.
TEST_F(CameraFixture, UsbResetReportsWhetherTheResetHappened) {
  CCameraBase& cam = openCamera(kModelD3kx);
  EXPECT_EQ(0, cam.Control(DEVCTL_USB_RESET, nullptr));
  EXPECT_EQ((std::vector<std::string>{"ioctl:222000"}), transport.log);

  transport.ioctlError = DEVERR_IOCTL_TIMEOUT;
  EXPECT_EQ(devctl::asResult(DEVERR_IOCTL_TIMEOUT), cam.Control(DEVCTL_USB_RESET, nullptr));
}

// Holds a transfer inside its chunk read until the test lets it go.
class Gate {
public:
  // Arrival is recorded in a flag under the mutex, so the test sees it even if it starts waiting
  // later. Both sides share one condition variable, which is why notify_all is used and each wait
  // checks its own flag.
  void arriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void waitForArrival() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return arrived_; });
  }
  // The flag is never cleared: once open, the gate lets later arrivals straight through.
  void open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
  bool open_ = false;
};

// Lets a picture transfer stop at a known point while another thread calls Close. The mutex keeps
// the two threads from using the fake transport's data at the same time.
class LockedTransport : public FakeTransport {
public:
  std::mutex logMutex;
  int Close(CDeviceInfo* record) override {
    std::lock_guard<std::mutex> lock(logMutex);
    return FakeTransport::Close(record);
  }
  int Read(DWORD channel, CDeviceInfo* record, void* buffer, DWORD length) override {
    // The wait comes before logMutex is taken. If the reader held that mutex while parked, a Close
    // that came too early would be held back here and could not show up in the log ahead of the
    // last chunk.
    if (reads[channel].size() == 1) gate.arriveAndWait();  // the last chunk
    std::lock_guard<std::mutex> lock(logMutex);
    return FakeTransport::Read(channel, record, buffer, length);
  }
  Gate gate;
};

struct CloseRace {
  WORD model;
  DWORD getCode;
};
void PrintTo(const CloseRace& c, std::ostream* os) { *os << "model " << c.model; }

// Built on TestWithParam and not on the camera fixture, because it needs its own transport type;
// it therefore sets up its own manual clock as well.
class CloseDuringTransfer : public ::testing::TestWithParam<CloseRace> {};

TEST_P(CloseDuringTransfer, WaitsForTheTransferToEnd) {
  winsys::ManualClock clock;
  winsys::ScopedClock scoped(clock);
  LockedTransport transport;
  CDeviceInfo record(GetParam().model);
  auto camera = makeCamera(GetParam().model, &record, &transport);
  ASSERT_EQ(1, camera->Open());
  // The D3kx sends pictures on a channel of their own; the other models use the command channel
  // for them too.
  const DWORD channel = GetParam().model == kModelD3kx ? kPictureChannel : kCommandChannel;
  transport.queueReply(channel, 4);
  transport.queueChunk(channel, {1, 2, 3, 4});

  JpegPictureDataEx data{0, 0, 0};
  int result = 0;
  std::thread reader([&] { result = camera->Control(GetParam().getCode, &data); });
  // From here on the reader is known to be inside its last chunk read, in the middle of the
  // picture command.
  transport.gate.waitForArrival();
  // Close may run before or after the gate opens, depending on the scheduler. Both orders must
  // give the same result: a whole picture, then the close.
  std::thread closer([&] { camera->Close(); });
  transport.gate.open();
  // Both threads are joined before result and the log are read, so these reads need no lock.
  reader.join();
  closer.join();

  // The camera sends 4 bytes. The D3kx returns them as they are; the D3k's result also counts the
  // header the host puts in front, 575 + 4 = 579.
  EXPECT_EQ(GetParam().model == kModelD3kx ? 4 : 579, result);
  const std::vector<std::string>& log = transport.log;
  ASSERT_FALSE(log.empty());
  EXPECT_EQ("close", log.back()) << "the pipes close only after the last chunk";
}

INSTANTIATE_TEST_SUITE_P(Models, CloseDuringTransfer,
                         ::testing::Values(CloseRace{kModelD3kx, DEVCTL_M_GET_PICTURE},
                                           CloseRace{kModelD3k, DEVCTL_L_GET_PICTURE}));

}  // namespace
