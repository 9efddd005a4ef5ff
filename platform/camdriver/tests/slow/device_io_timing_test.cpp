// Device-file I/O that waits in real time: late replies, time-outs and cancellation.
#include <gtest/gtest.h>

#include "camdriver/testing.h"
#include "camsim/simulator.h"
#include "io_helpers.h"

namespace {

using iotest::Op;
constexpr DWORD kWait = 5000;

// GoogleTest builds the fixture anew for each test, so cameras and injected faults do not pass
// from one test to the next.
class DeviceIo : public ::testing::Test {
protected:
  camsim::Simulator sim;
};

TEST_F(DeviceIo, AReplyThatComesTooLateTimesOutAndIsCancelled) {
  camsim::SimCamera& camera = sim.plug(3);
  HANDLE file = iotest::open(camera.devicePath() + "\\LumaquilXRO");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Holds back the reply for 2000 ms, far longer than the 50 ms wait below, while the write of the
  // command still succeeds.
  camera.inject(camsim::Fault::delayed(camsim::FaultTarget::Command, 0xEA, 2000));
  auto request = iotest::packet(0xEA, 1);
  ASSERT_TRUE(iotest::run(file, Op::Write, request.data(), 32, kWait).ok);

  // The steps of iotest::run are written out here, because the states between start, time-out and
  // cancel are what is checked.
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::vector<unsigned char> reply(32);
  DWORD bytes = 0;
  ASSERT_FALSE(ReadFile(file, reply.data(), 32, &bytes, &overlapped));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  EXPECT_EQ(camdriver::pendingIoCount(file), 1);
  EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 50), WAIT_TIMEOUT);
  // With FALSE as the last argument the call does not wait, but reports a read still under way as
  // ERROR_IO_INCOMPLETE.
  EXPECT_FALSE(GetOverlappedResult(file, &overlapped, &bytes, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
  EXPECT_TRUE(CancelIo(file));
  EXPECT_EQ(camdriver::pendingIoCount(file), 0) << "no I/O stays pending after the cancel";
  // The cancel completes the read, so the event that timed out before is now signalled without any
  // wait.
  EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 0), WAIT_OBJECT_0);
  EXPECT_FALSE(GetOverlappedResult(file, &overlapped, &bytes, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
  CloseHandle(overlapped.hEvent);
  CloseHandle(file);
}

TEST_F(DeviceIo, SynchronousHandlesWaitForTheirIo) {
  camsim::SimCamera& camera = sim.plug(1);
  // Opened without FILE_FLAG_OVERLAPPED, so the calls below pass no OVERLAPPED and return only
  // when their I/O is done.
  HANDLE file = CreateFileA((camera.devicePath() + "\\LumaquilXRO").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  camera.inject(camsim::Fault::delayed(camsim::FaultTarget::Command, 0xE0, 100));
  auto request = iotest::packet(0xE0, 2);
  DWORD bytes = 0;
  ASSERT_TRUE(WriteFile(file, request.data(), 32, &bytes, nullptr));
  std::vector<unsigned char> reply(32);
  ASSERT_TRUE(ReadFile(file, reply.data(), 32, &bytes, nullptr));
  EXPECT_EQ(bytes, 32u);
  // The zoom state equals the argument sent, 2, once the delayed reply has been read.
  EXPECT_EQ(camera.state().zoom, 2);
  CloseHandle(file);
}

TEST(SimPictures, AStallMidPictureShowsAsATimeOut) {
  camsim::Simulator sim;
  camsim::SimCamera& camera = sim.plug(1);
  HANDLE file = iotest::open(camera.devicePath() + "\\LumaquilXRO");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  camsim::Fault stall(camsim::FaultKind::Stall);
  // Chunks count from 0: the first read of picture data succeeds and the second meets the stall,
  // whose 2000 ms outlast that read's 100 ms.
  stall.chunk = 1;
  stall.delayMs = 2000;
  camera.inject(stall);
  auto request = iotest::packet(0x808E, 0);
  ASSERT_TRUE(iotest::run(file, Op::Write, request.data(), 32, kWait).ok);
  std::vector<unsigned char> buffer(65536);
  // The 32-byte reply comes through the same handle ahead of the chunks, so it has to be read
  // first.
  ASSERT_TRUE(iotest::run(file, Op::Read, buffer.data(), 32, kWait).ok);
  ASSERT_TRUE(iotest::run(file, Op::Read, buffer.data(), 65536, kWait).ok) << "chunk 0 comes";
  EXPECT_EQ(iotest::run(file, Op::Read, buffer.data(), 65536, 100).error, WAIT_TIMEOUT) << "chunk 1 does not";
  EXPECT_EQ(camdriver::pendingIoCount(file), 0);
  CloseHandle(file);
}

}  // namespace
