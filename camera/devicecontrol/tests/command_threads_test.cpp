// Two threads driving one camera: every request is answered in full before the next one is sent.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "fake_transport.h"
#include "winsys/clock.h"

namespace {

// Answers each request as a camera would: a reply, and for a picture its chunks. Counts requests
// that arrive while the answer to an earlier one is still unread.
class AnsweringTransport : public FakeTransport {
public:
  // Must stay a multiple of 1000, the chunk size used in Write, or the last chunk would run past
  // the end of the payload.
  static constexpr DWORD kPictureBytes = 3000;

  int Write(DWORD channel, CDeviceInfo* record, const void* buffer, DWORD length) override {
    // Guards the fake's queues and log, which both threads reach. It is held for one call only, so
    // it does not stop a second request from slipping in between a write and its reads; that has
    // to be prevented by the camera.
    std::lock_guard<std::mutex> lock(mutex_);
    // Anything left in either queue belongs to an answer that has not been read to its end.
    if (!reads[0].empty() || !reads[1].empty()) ++interleaved;
    CameraPacket request;
    std::memcpy(request.data(), buffer, CameraPacket::kSize);
    if (request.parameter(1) == CAMCMD_JPEG_PICTURE) {
      // The reply to a picture request carries the byte count, and three chunks of 1000 bytes
      // follow it.
      queueReply(channel, kPictureBytes);
      const Bytes payload = payloadBytes(kPictureBytes);
      for (DWORD at = 0; at < kPictureBytes; at += 1000) {
        queueChunk(channel, Bytes(payload.begin() + at, payload.begin() + at + 1000));
      }
    } else {
      queueReply(channel, 0);
    }
    return FakeTransport::Write(channel, record, buffer, length);
  }

  int Read(DWORD channel, CDeviceInfo* record, void* buffer, DWORD length) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return FakeTransport::Read(channel, record, buffer, length);
  }

  // Read by the test without the lock, which is fine only after both threads have been joined.
  int interleaved = 0;

private:
  std::mutex mutex_;
};

struct ThreadCase {
  WORD model;
  DWORD zoomTele;
  DWORD zoomStop;
  DWORD getPicture;
  DWORD releasePicture;
  // Bytes the result counts on top of the picture: model 1 expects 575 + 3000 = 3575, model 2 just
  // 3000.
  DWORD header;
};
void PrintTo(const ThreadCase& c, std::ostream* os) { *os << "model " << c.model; }

class CommandThreads : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(CommandThreads, NeverInterleavePackets) {
  const ThreadCase& c = GetParam();
  winsys::ManualClock clock;
  winsys::ScopedClock scoped(clock);
  AnsweringTransport transport;
  CDeviceInfo record(c.model);
  auto camera = makeCamera(c.model, &record, &transport);
  ASSERT_EQ(1, camera->Open());

  constexpr int kRounds = 200;
  std::atomic<int> commandFailures{0};
  std::atomic<int> pictureFailures{0};
  std::thread commands([&] {
    for (int i = 0; i < kRounds; ++i) {
      // Even rounds send zoom tele and odd ones zoom stop. Failures are only counted here and
      // checked once after the joins.
      if (camera->Control(i % 2 ? c.zoomStop : c.zoomTele, nullptr) != 0) ++commandFailures;
    }
  });
  std::thread pictures([&] {
    const int expected = static_cast<int>(c.header + AnsweringTransport::kPictureBytes);
    for (int i = 0; i < kRounds; ++i) {
      JpegPictureDataEx data{0, 0, 0};
      if (camera->Control(c.getPicture, &data) != expected) ++pictureFailures;
      // Each round hands its picture back before the next one is requested.
      if (camera->Control(c.releasePicture, &data) != 0) ++pictureFailures;
    }
  });
  commands.join();
  pictures.join();

  EXPECT_EQ(0, transport.interleaved);
  EXPECT_EQ(0, commandFailures.load());
  EXPECT_EQ(0, pictureFailures.load());
}

INSTANTIATE_TEST_SUITE_P(Models, CommandThreads,
                         ::testing::Values(ThreadCase{1, DEVCTL_L_ZOOM_TELE, DEVCTL_L_ZOOM_STOP, DEVCTL_L_GET_PICTURE,
                                                      DEVCTL_L_RELEASE_PICTURE, 575},
                                           ThreadCase{2, DEVCTL_M_ZOOM_TELE, DEVCTL_M_ZOOM_STOP, DEVCTL_M_GET_PICTURE,
                                                      DEVCTL_M_RELEASE_PICTURE, 0}));

}  // namespace
