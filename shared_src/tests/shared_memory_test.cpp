/*
 * Tests a named memory section through its whole life: creation, replacement, failure, sharing
 * with another process and release. Opening a section by name serves as a probe for whether it
 * still exists, and the size of the mapped view is compared with the size the object reports. The
 * test across processes uses a child that fills the section and keeps it open until signalled, so
 * both sides hold it at once.
 */
#include "wox/shared_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "child_process.h"
#include "located.h"
#include "winsys/errors.h"
#include "winsys/section.h"
#include "wox/exception.h"

namespace {

using testenv::ChildProcess;

bool allZero(const void* bytes, std::size_t size) {
  const auto* begin = static_cast<const unsigned char*>(bytes);
  return std::all_of(begin, begin + size, [](unsigned char b) { return b == 0; });
}

// The message of the FatalException that f throws, or an empty string.
template <class F>
std::string fatalMessage(F f) {
  try {
    f();
  } catch (const wox::FatalException& error) {
    EXPECT_EQ(error.code(), 0);
    return error.message();
  }
  // Reached when f throws nothing. The empty result then differs from the message the caller
  // expects, so a missing exception fails the test.
  return {};
}

TEST(SharedMemory, ClosedObject) {
  wox::SharedMemory memory;
  EXPECT_EQ(memory.view(), nullptr);
  EXPECT_EQ(memory.size(), 0u);
  EXPECT_EQ(memory.name(), "");
  EXPECT_EQ(memory.close(), 0);
  EXPECT_EQ(memory.close(), 0);
}

TEST(SharedMemory, CreateMapsANewZeroFilledSection) {
  wox::SharedMemory memory("ZAMOSIZE", 300);
  ASSERT_NE(memory.view(), nullptr);
  EXPECT_EQ(memory.size(), 300u);
  EXPECT_EQ(memory.name(), "ZAMOSIZE");
  EXPECT_EQ(winsys::viewSize(memory.view()), 300u);
  EXPECT_TRUE(allZero(memory.view(), 300));
  std::memcpy(memory.view(), "frame", 5);

  // A second create on the object lets go of the first section.
  void* other = memory.create("ZAMODATA", 10);
  EXPECT_EQ(other, memory.view());
  EXPECT_EQ(memory.name(), "ZAMODATA");
  // A named section exists only while something holds it open, so a failed open shows that the
  // object gave up its first section.
  EXPECT_FALSE(OpenFileMappingA(FILE_MAP_READ, FALSE, "ZAMOSIZE"));

  // close answers nonzero when it had something to close and 0 when it had not. The name stays
  // readable afterwards, while view and size are reset.
  EXPECT_NE(memory.close(), 0);
  EXPECT_EQ(memory.view(), nullptr);
  EXPECT_EQ(memory.size(), 0u);
  EXPECT_EQ(memory.name(), "ZAMODATA");
  EXPECT_FALSE(OpenFileMappingA(FILE_MAP_READ, FALSE, "ZAMODATA"));
}

TEST(SharedMemory, FailuresLeaveNothingOpen) {
  // This object must stay alive during the loop: it keeps the 100-byte section in existence, so
  // that asking for 101 bytes meets one that is too small.
  wox::SharedMemory small("small", 100);
  wox::SharedMemory memory("mine", 10);
  struct Case {
    std::string name;
    unsigned size;
    std::string message;
  } cases[] = {
      // An existing section smaller than asked for must not be written past.
      {"small", 101, "CreateFileMapping failure:87, name = small, size = 101"},
      {"empty", 0, "CreateFileMapping failure:87, name = empty, size = 0"},
  };
  for (const Case& c : cases) {
    const std::string message = fatalMessage([&] { memory.create(c.name, c.size); });
    EXPECT_EQ(woxtest::textAfterLocation(message, "shared_memory.cpp"), c.message);
    EXPECT_EQ(memory.view(), nullptr);
    EXPECT_EQ(memory.size(), 0u);
    EXPECT_EQ(memory.close(), 0);
  }
  EXPECT_FALSE(OpenFileMappingA(FILE_MAP_READ, FALSE, "mine")) << "create closes what the object had";
}

TEST(SharedMemoryAcrossProcesses, ReadsWhatAnotherProcessWrote) {
  constexpr unsigned creatorSize = 8192;
  ChildProcess creator([](ChildProcess::Channel& channel) {
    wox::SharedMemory memory("ZAMODATA", creatorSize);
    auto* bytes = static_cast<unsigned char*>(memory.view());
    // The pattern wraps at 256, for instance byte 100 holds 700 - 512 = 188, so shifted or missing
    // data would not match.
    for (unsigned i = 0; i < creatorSize; ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    // The signal comes after the filling, so the parent never reads a half-written section. The
    // await then keeps the section open until the parent has finished with it.
    channel.signal();
    channel.await();
    return 0;
  });
  ASSERT_TRUE(creator.channel().await());

  wox::SharedMemory memory("ZAMODATA", 100);
  EXPECT_EQ(memory.size(), 100u) << "the size asked for";
  EXPECT_EQ(winsys::viewSize(memory.view()), creatorSize) << "the creator's section is mapped whole";
  const auto* bytes = static_cast<const unsigned char*>(memory.view());
  bool same = true;
  // Reading beyond the 100 bytes asked for is possible because the view covers all 8192 bytes of
  // the creator's section.
  for (unsigned i = 0; i < creatorSize; ++i) same = same && bytes[i] == static_cast<unsigned char>(i * 7);
  EXPECT_TRUE(same);

  wox::SharedMemory larger;
  EXPECT_EQ(woxtest::textAfterLocation(fatalMessage([&] { larger.create("ZAMODATA", creatorSize + 1); }),
                                       "shared_memory.cpp"),
            "CreateFileMapping failure:87, name = ZAMODATA, size = 8193");
  EXPECT_EQ(larger.view(), nullptr);

  creator.channel().signal();
  EXPECT_EQ(creator.wait(), 0);
  // Both holders have to let go before the name is free: the child by ending, which wait confirms,
  // and this object by closing.
  memory.close();
  // Gone after the last close: the name starts afresh with another size.
  memory.create("ZAMODATA", 50);
  EXPECT_EQ(winsys::viewSize(memory.view()), 50u);
  EXPECT_TRUE(allZero(memory.view(), 50));
}

}  // namespace
