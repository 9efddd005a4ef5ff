// The camera source against the simulated camera: reserving the camera, finding the model, frames,
// the size limit, an unplugged camera, reopening, a source without its control, and the reader over a
// source that has no frames of its own or frames that do not decode.
#include <QImage>
#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "camera_mutex.h"
#include "camera_rig.h"
#include "child_process.h"
#include "device_control.h"
#include "jpeg_fixtures.h"
#include "pump_messages.h"
#include "movie_ctl_zamo_ocx.h"
#include "presenter_control.h"
#include "winsys/handles.h"
#include "winsys/sync.h"
#include "zamo_frame_decoder.h"
#include "zamo_frame_pixels.h"
#include "zm_presenterwinctrl.h"

using camtest::Rig;

namespace {

struct FreeBytes {
  void operator()(char* bytes) const { std::free(bytes); }
};
using Bytes = std::unique_ptr<char, FreeBytes>;

// The counter a frame's picture shows; false when the bytes are no picture of the simulated camera.
bool frameCounter(const char* bytes, int size, std::uint32_t* counter) {
  camsim::Bytes jpeg(bytes, bytes + size);
  camsim::Bytes rgb;
  int width = 0, height = 0;
  return camsim::decodeJpeg(jpeg, &rgb, &width, &height) &&
         camsim::readCounter(rgb.data(), width, height, static_cast<std::size_t>(width) * 3, counter);
}

}  // namespace

TEST(CameraSource, OpensTheCameraAndReadsFramesEvery200Ms) {
  Rig rig;
  camsim::SimCamera& camera = rig.sim.plug(2);
  std::unique_ptr<MovieCtl> source(createCameraSource(nullptr));
  ASSERT_NE(source, nullptr);
  auto* camSource = static_cast<MovieCtlZamoOCX*>(source.get());
  EXPECT_EQ(camSource->model(), 2);
  ASSERT_NE(camSource->control(), nullptr);
  ASSERT_NE(camSource->control()->window(), nullptr);
  EXPECT_TRUE(camSource->control()->window()->isHidden());
  EXPECT_TRUE(cameraInUse()) << "the camera is reserved while open";

  int size[2] = {0, 0};
  EXPECT_EQ(source->getSize(size), -1) << "not started";
  ASSERT_EQ(source->start(nullptr), 0);
  EXPECT_EQ(source->status(), 2);
  camtest::FrameCounter frames;
  source->addListener(&frames);
  ASSERT_EQ(source->startReading(), 0);
  EXPECT_EQ(source->startReading(), 0) << "a running reader stays";
  ASSERT_TRUE(frames.waitFor(100));
  EXPECT_EQ(source->getSize(size), 0);
  EXPECT_EQ(size[0], camsim::kD3kxResolutions[1].width) << "picture mode 1";
  EXPECT_EQ(size[1], camsim::kD3kxResolutions[1].height);
  ASSERT_EQ(source->stopReading(), 0);
  EXPECT_FALSE(source->isReading());

  const int read = frames.frames();
  EXPECT_GE(read, 100);
  const std::vector<DWORD> pauses = rig.clock.sleeps();
  EXPECT_GE(pauses.size(), static_cast<std::size_t>(read - 1));
  for (DWORD pause : pauses) EXPECT_EQ(pause, 200u);

  std::uint32_t counter = 0;
  {
    wox::ScopedLock guard(&source->frameLock());
    ASSERT_TRUE(frameCounter(source->frameBytes(), source->frameSize(), &counter)) << "the last frame's bytes";
  }
  EXPECT_EQ(counter, camera.state().frames);
  QImage* copy = nullptr;
  ASSERT_EQ(source->getBitmapCopy(&copy), 0);
  std::unique_ptr<QImage> owned(copy);
  EXPECT_EQ(copy->size(), QSize(size[0], size[1]));
  EXPECT_EQ(camtest::picturesHandedOut(), 0);

  source.reset();
  EXPECT_FALSE(cameraInUse()) << "closing lets the camera go";
}

// The latest frame's bytes decoded anew, to compare the reader's picture with.
QImage decodedLatest(MovieCtl& source) {
  wox::ScopedLock guard(&source.frameLock());
  return zamoprotocol::decodeFrame(source.frameBytes(), static_cast<std::size_t>(source.frameSize()));
}

// Frames decode straight into the shared pictures that the page takes; while every shared picture is
// held, they decode into the reader's own, and the frames go on.
TEST(CameraSource, FramesDecodeIntoTheSharedPicturesWhileOneIsFree) {
  Rig rig;
  rig.sim.plug(2);
  zamoprotocol::FramePixels pixels;
  std::unique_ptr<MovieCtl> source(createCameraSource(nullptr));
  ASSERT_NE(source, nullptr);
  source->setPictureAllocator([&pixels](const QSize& size) { return pixels.reserve(size); });
  ASSERT_EQ(source->start(nullptr), 0);
  camtest::FrameCounter frames;
  source->addListener(&frames);
  const auto play = [&](int count) {
    ASSERT_EQ(source->startReading(), 0);
    ASSERT_TRUE(frames.waitFor(frames.frames() + count));
    ASSERT_EQ(source->stopReading(), 0);
  };

  play(20);
  int bytes = 0;
  QImage latest = source->sharedPicture(&bytes);
  ASSERT_TRUE(pixels.publish(latest, bytes)) << "the latest picture lies in a shared slot";
  zamoprotocol::FramePixelsReader page;
  EXPECT_EQ(page.take(bytes), decodedLatest(*source)) << "the page gets the frame's very picture";

  std::vector<QImage> held;
  for (QImage slot = pixels.reserve(latest.size()); !slot.isNull(); slot = pixels.reserve(latest.size()))
    held.push_back(slot);
  latest = QImage();
  play(20);
  latest = source->sharedPicture(&bytes);
  EXPECT_FALSE(pixels.publish(latest, bytes)) << "no shared slot was free";
  EXPECT_EQ(latest, decodedLatest(*source));
  source.reset();
}

struct Probe {
  std::vector<int> plugged;
  int chosen;  // 0: the open fails
};

void PrintTo(const Probe& probe, std::ostream* os) {
  *os << "plugged";
  for (int model : probe.plugged) *os << "_" << model;
}

class ModelProbeTest : public ::testing::TestWithParam<Probe> {};

TEST_P(ModelProbeTest, FirstModelOfTheOrderThatAnswers) {
  Rig rig;
  for (int model : GetParam().plugged) rig.sim.plug(model);
  MovieCtlZamoOCX source;
  const int chosen = GetParam().chosen;
  EXPECT_EQ(source.open(nullptr), chosen ? 0 : -1);
  EXPECT_EQ(source.model(), chosen);
  EXPECT_EQ(source.connection() != 0, chosen != 0);
  EXPECT_EQ(cameraInUse(), chosen != 0) << "a failed open keeps no reservation";
}

INSTANTIATE_TEST_SUITE_P(CameraSource, ModelProbeTest,
                         ::testing::Values(Probe{{1, 2}, 2}, Probe{{3, 1}, 1}, Probe{{3, 4}, 4}, Probe{{3}, 3},
                                           Probe{{}, 0}),
                         [](const ::testing::TestParamInfo<Probe>& info) {
                           std::string name = "plugged";
                           for (int model : info.param.plugged) name += "_" + std::to_string(model);
                           return name;
                         });

// Another program holding either camera mutex keeps the source from opening; nothing is created and
// nothing stays behind, so the open succeeds once the other program lets go.
struct HeldMutex {
  const char* label;
  const char* name;
};
void PrintTo(const HeldMutex& held, std::ostream* os) { *os << held.label; }

class CameraInUseTest : public ::testing::TestWithParam<HeldMutex> {};

TEST_P(CameraInUseTest, OpenFailsWithoutCreatingTheControl) {
  const char* name = GetParam().name;
  testenv::ChildProcess holder([name](testenv::ChildProcess::Channel& channel) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    channel.signal();
    channel.await();
    if (mutex) CloseHandle(mutex);
    return mutex ? 0 : 1;
  });
  ASSERT_TRUE(holder.channel().await());
  Rig rig;
  camsim::SimCamera& camera = rig.sim.plug(2);
  MovieCtlZamoOCX source;
  EXPECT_EQ(source.open(nullptr), -1);
  EXPECT_EQ(source.control(), nullptr);
  EXPECT_TRUE(camera.log().empty()) << "the camera was not touched";

  holder.channel().signal();
  EXPECT_EQ(holder.wait(), 0);
  EXPECT_EQ(source.open(nullptr), 0);
  EXPECT_NE(source.control(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(CameraSource, CameraInUseTest,
                         ::testing::Values(HeldMutex{"HoldMutex", kCameraHoldMutex},
                                           HeldMutex{"CheckMutex", kCameraCheckMutex}),
                         [](const ::testing::TestParamInfo<HeldMutex>& info) { return std::string(info.param.label); });

TEST(CameraSource, SecondSourceFindsTheCameraTaken) {
  Rig rig;
  rig.sim.plug(2);
  MovieCtlZamoOCX first;
  ASSERT_EQ(first.open(nullptr), 0);
  MovieCtlZamoOCX second;
  EXPECT_EQ(second.open(nullptr), -1);
  EXPECT_EQ(second.control(), nullptr);
  first.close();
  EXPECT_EQ(second.open(nullptr), 0);
}

// Closing keeps the camera reserved until the camera itself is closed, so that another camera program
// finding it free never finds it still open here.
TEST(CameraSource, CloseLetsTheCameraGoOnlyOnceItIsClosed) {
  Rig rig;
  rig.sim.plug(2);
  MovieCtlZamoOCX source;
  ASSERT_EQ(source.open(nullptr), 0);
  IDeviceControl* controller = nullptr;
  CreateDeviceController(&controller);
  ASSERT_NE(controller->FindDevice(2), nullptr);
  // The control window goes after the camera is closed, which is the last step before letting it go.
  bool seen = false;
  QObject::connect(source.control()->window(), &QObject::destroyed, [&] {
    seen = true;
    EXPECT_EQ(controller->FindDevice(2), nullptr) << "the driver is closed";
    EXPECT_TRUE(cameraInUse()) << "the camera is still reserved";
  });
  source.close();
  EXPECT_TRUE(seen);
  EXPECT_FALSE(cameraInUse()) << "closed, the camera is free";
}

// After the camera went away, the source's own reservation does not refuse the next open, and an
// open that failed holds nothing.
TEST(CameraSource, ReopensAfterTheCameraCameBack) {
  struct Case {
    const char* what;
    bool midPicture;
  } cases[] = {{"unplugged between pictures", false}, {"unplugged during a picture", true}};
  Rig rig;
  camsim::SimCamera& camera = rig.sim.plug(2);
  MovieCtlZamoOCX source;
  camtest::FrameCounter frames;
  source.addListener(&frames);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(source.open(nullptr), 0);
    ASSERT_EQ(source.start(nullptr), 0);
    ASSERT_EQ(source.startReading(), 0);
    ASSERT_TRUE(frames.waitFor(frames.frames() + 2));
    if (c.midPicture) {
      camsim::Fault fault(camsim::FaultKind::UnplugMidPicture);
      fault.chunk = 1;
      camera.inject(fault);
    } else {
      camera.unplug();
    }
    ASSERT_TRUE(testenv::pumpMessagesUntil([&] { return !source.isReading(); }, 60000)) << "the reader ends";
    EXPECT_FALSE(source.isConnected());
    EXPECT_EQ(source.startReading(), -1);
    EXPECT_EQ(camtest::picturesHandedOut(), 0);

    EXPECT_EQ(source.open(nullptr), -1) << "no camera";
    EXPECT_FALSE(cameraInUse()) << "a failed open keeps nothing";
    camera.plug();
    EXPECT_EQ(source.open(nullptr), 0);
    EXPECT_EQ(source.start(nullptr), 0);
    ASSERT_EQ(source.startReading(), 0);
    EXPECT_TRUE(frames.waitFor(frames.frames() + 2)) << "frames of the camera that came back";
    source.close();
  }
}

// Pictures up to 1 MiB are taken; larger ones are refused; both are handed back to the camera.
class FrameSizeTest : public ::testing::TestWithParam<int> {};

TEST_P(FrameSizeTest, LimitIsOneMebibyte) {
  Rig rig;
  camsim::CameraConfig config = camsim::CameraConfig::forModel(2);
  config.padTo = static_cast<std::size_t>(GetParam());
  rig.sim.plug(config);
  MovieCtlZamoOCX source;
  ASSERT_EQ(source.open(nullptr), 0);
  char* bytes = nullptr;
  int size = 0;
  const int result = source.getFrame(&bytes, &size);
  Bytes owned(bytes);
  EXPECT_EQ(size, GetParam());
  if (GetParam() <= kMaxFrameBytes) {
    ASSERT_EQ(result, 0);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
  } else {
    EXPECT_EQ(result, -1);
    EXPECT_EQ(bytes, nullptr);
  }
  EXPECT_EQ(camtest::picturesHandedOut(), 0);
  EXPECT_EQ(source.getFrame(&bytes, &size), GetParam() <= kMaxFrameBytes ? 0 : -1) << "the camera goes on";
  owned.reset(bytes);
}

INSTANTIATE_TEST_SUITE_P(CameraSource, FrameSizeTest, ::testing::Values(1048576, 1048577),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

TEST(CameraSource, FailedPicturesAreHandedBackAndRetried) {
  struct Case {
    const char* what;
    camsim::FaultKind fault;
  } cases[] = {{"not a JPEG", camsim::FaultKind::BrokenJpeg}, {"empty picture", camsim::FaultKind::SizeZero}};
  Rig rig;
  camsim::SimCamera& camera = rig.sim.plug(2);
  MovieCtlZamoOCX source;
  ASSERT_EQ(source.open(nullptr), 0);
  ASSERT_EQ(source.start(nullptr), 0);
  camtest::FrameCounter frames;
  source.addListener(&frames);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char* bytes = nullptr;
    int size = 0;
    camera.inject(camsim::Fault(c.fault, camsim::FaultTarget::Command, 0x808E));
    EXPECT_EQ(source.getFrame(&bytes, &size), -1);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(camtest::picturesHandedOut(), 0);

    camera.inject(camsim::Fault(c.fault, camsim::FaultTarget::Command, 0x808E));
    const std::size_t pauses = rig.clock.sleeps().size();
    ASSERT_EQ(source.startReading(), 0);
    EXPECT_TRUE(frames.waitFor(frames.frames() + 3)) << "the reader goes on";
    source.stopReading();
    EXPECT_TRUE(source.isConnected());
    EXPECT_LT(static_cast<std::size_t>(frames.frames()), camera.state().frames);
    EXPECT_GE(rig.clock.sleeps().size() - pauses, 2u);
  }
}

TEST(CameraSource, GetSizeWaitsTenSecondsForTheFirstPicture) {
  Rig rig;
  camsim::SimCamera& camera = rig.sim.plug(2);
  MovieCtlZamoOCX source;
  ASSERT_EQ(source.open(nullptr), 0);
  ASSERT_EQ(source.start(nullptr), 0);
  camsim::Fault noPicture(camsim::FaultKind::SizeZero, camsim::FaultTarget::Command, 0x808E);
  noPicture.lasting = true;
  camera.inject(noPicture);
  ASSERT_EQ(source.startReading(), 0);
  std::vector<DWORD> waited;
  rig.clock.onPause([&](DWORD ms) { waited.push_back(ms); });
  int size[2] = {0, 0};
  EXPECT_EQ(source.getSize(size), -1);
  rig.clock.onPause(nullptr);
  EXPECT_EQ(waited, std::vector<DWORD>(50, 200));
  EXPECT_TRUE(source.isReading()) << "a camera without pictures stays connected";
  source.close();
  EXPECT_EQ(camtest::picturesHandedOut(), 0);
}

// Without its control (not registered here) the wrapper answers failure to every call, and the source
// opens nothing and holds nothing.
TEST(CameraSource, WithoutControlEveryCallFails) {
  com::ScopedInit com;
  CZm_presenterwinctrl control;
  EXPECT_FALSE(control.Create(QStringLiteral("ZamoOCX"), nullptr, 1234));
  CZm_presenterwinctrl neverCreated;
  for (CZm_presenterwinctrl* wrapper : {&control, &neverCreated}) {
    EXPECT_FALSE(wrapper->hasControl());
    VARIANT parameter{};
    parameter.lVal = 77;
    EXPECT_EQ(wrapper->OpenDriver(2), FALSE);
    EXPECT_EQ(wrapper->CloseDriver(2), FALSE);
    EXPECT_EQ(wrapper->ConnectPresenter(2, 0), 0);
    EXPECT_EQ(wrapper->DisconnectPresenter(1), FALSE);
    EXPECT_EQ(wrapper->IsConnectPresenter(1), FALSE);
    EXPECT_EQ(wrapper->CommandPresenter(1, PRESENTER_CMD_GET_PICTURE, &parameter), PRESENTER_E_FAILED);
    EXPECT_EQ(parameter.lVal, 77);
  }

  MovieCtlZamoOCX source;
  EXPECT_EQ(source.open(nullptr), -1);
  EXPECT_FALSE(cameraInUse());
  EXPECT_EQ(source.start(nullptr), -1);
  EXPECT_FALSE(source.isConnected());
  EXPECT_EQ(source.focus(0), -1);
  char* bytes = nullptr;
  int size = 0;
  EXPECT_EQ(source.getFrame(&bytes, &size), -1);
  EXPECT_EQ(source.startReading(), -1);
  EXPECT_EQ(createCameraSource(nullptr), nullptr);
}

// A source class that brings no frames of its own: every frame the reader asks for fails, so the
// latest frame and picture stay and nobody is told of a new one.
TEST(FrameSource, WithoutFramesOfItsOwnTheReaderKeepsTheLatestFrame) {
  struct Frameless : MovieCtl {
    std::atomic<int> failures{0};
    bool isConnected() override { return failures.load() < 3; }  // gone after the third failure
    void onReadError() override { ++failures; }
  } source;
  char* bytes = nullptr;
  int size = 0;
  EXPECT_EQ(source.getFrame(&bytes, &size), -1);
  EXPECT_EQ(bytes, nullptr);

  source.storeFrameBytes("latest", 6);
  source.setBitmap(new QImage(4, 4, QImage::Format_RGB32));
  camtest::FrameCounter frames;
  source.addListener(&frames);
  ASSERT_EQ(source.startReading(), 0);
  ASSERT_TRUE(testenv::pumpMessagesUntil([&] { return !source.isReading(); }, 60000)) << "the reader ends";
  source.stopReading();
  EXPECT_EQ(source.failures.load(), 3);
  EXPECT_EQ(frames.frames(), 0);
  ASSERT_EQ(source.frameSize(), 6);
  EXPECT_EQ(std::string(source.frameBytes(), 6), "latest");
  QImage* copy = nullptr;
  ASSERT_EQ(source.getBitmapCopy(&copy), 0);
  std::unique_ptr<QImage> owned(copy);
  EXPECT_EQ(copy->size(), QSize(4, 4));
}

// Frames that do not decode (a header declaring more than a frame may be, data that ends before the
// rows) are refused by the reader: the picture stays the last good frame's, nobody is told of them,
// and the reader goes on to the next frame.
TEST(FrameSource, TheReaderRefusesFramesThatDoNotDecodeAndKeepsThePicture) {
  const auto bytesOf = [](const camsim::Bytes& jpeg) { return QByteArray(reinterpret_cast<const char*>(jpeg.data()), static_cast<int>(jpeg.size())); };
  const QByteArray good = bytesOf(camsim::encodeFrame(64, 48, 1));
  const QByteArray last = bytesOf(camsim::encodeFrame(32, 16, 2));
  struct Scripted : MovieCtl {
    std::vector<QByteArray> frames;
    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    bool isConnected() override { return next.load() < frames.size(); }
    void onReadError() override { ++failures; }
    int getFrame(char** bytes, int* size) override {
      if (next.load() >= frames.size()) return -1;
      const QByteArray& frame = frames[next++];
      *bytes = static_cast<char*>(std::malloc(static_cast<std::size_t>(frame.size())));
      std::memcpy(*bytes, frame.constData(), static_cast<std::size_t>(frame.size()));
      *size = frame.size();
      return 0;
    }
  } source;
  source.frames = {good, frametest::declaringSize(last, 17944, 18249), good.left(good.size() - 40), last};
  // The picture at each frame told, from the reader's thread.
  struct Told : wox::EventListener {
    Scripted* source;
    std::vector<QSize> sizes;
    int onEvent(void*, int, void*) override {
      QImage* copy = nullptr;
      if (source->getBitmapCopy(&copy) == 0) sizes.push_back(copy->size());
      delete copy;
      return 0;
    }
  } told;
  told.source = &source;
  source.addListener(&told);
  ASSERT_EQ(source.startReading(), 0);
  ASSERT_TRUE(testenv::pumpMessagesUntil([&] { return !source.isReading(); }, 60000)) << "the reader ends";
  source.stopReading();
  EXPECT_EQ(told.sizes, (std::vector<QSize>{QSize(64, 48), QSize(32, 16)})) << "only the good frames are told";
  EXPECT_EQ(source.failures.load(), 3) << "the two refused frames, then the end of the script";
}
