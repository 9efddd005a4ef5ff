/*
 * Checks the memory streams and the value and string helpers on top of them, from the bytes
 * written to the values read back. The output tests fill a stream and take its buffer with detach,
 * which passes ownership to the test and leaves the stream to start a new buffer. The input tests
 * read from fixed byte strings, many of them cut short, and look at both the result and the stream
 * state. File streams get the same string helpers, since those must work on more than memory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "test_env.h"
#include "wox/memstream.h"

namespace {

// The caller owns a detached buffer and releases it with free, so the stream has to allocate it
// with the malloc family; delete[] would not match.
struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};
using Detached = std::unique_ptr<char, FreeDeleter>;

// Takes the content out of the stream, so a second call returns only what was written in between.
// The explicit size keeps NUL bytes in the result.
std::string bytesOf(wox::omemstream& out) {
  unsigned size = 0;
  Detached buffer(out.detach(size));
  return std::string(buffer.get(), size);
}

}  // namespace

// Numbers go out low byte first: -2 as FE FF, 0x01020304 as 04 03 02 01. A string is a four-byte
// count and its bytes without a terminator, so the total is 1 + 2 + 4 + 4 + 7 + 7 = 25.
TEST(MemStream, WireLayoutOfValuesAndStrings) {
  wox::omemstream out(1024);
  wox::writeValue(out, static_cast<std::uint8_t>(2));
  wox::writeValue(out, static_cast<std::int16_t>(-2));
  wox::writeValue(out, static_cast<std::int32_t>(0x01020304));
  wox::writeString(out, "");
  wox::writeString(out, "abc");
  wox::writeString(out, std::string("a\0b", 3));
  EXPECT_EQ(bytesOf(out), std::string("\x02\xFE\xFF\x04\x03\x02\x01"
                                      "\x00\x00\x00\x00"
                                      "\x03\x00\x00\x00"
                                      "abc"
                                      "\x03\x00\x00\x00"
                                      "a\0b",
                                      25));
}

TEST(MemStream, OutputGrowthAndDetach) {
  struct Case {
    int initialSize;
    unsigned written;
    // The expected capacity, not the bytes used. It doubles when full: 1024 bytes fit exactly, one
    // more gives 2048, and 5000 bytes end at 8192. An initial size of zero or less leads to 1024
    // on the first write.
    unsigned length;
  } cases[] = {{1024, 1024, 1024}, {1024, 1025, 2048}, {0, 1, 1024}, {-5, 1, 1024}, {16, 5000, 8192}};
  for (const Case& c : cases) {
    wox::omemstream out(c.initialSize);
    for (unsigned i = 0; i < c.written; ++i) out.put(static_cast<char>(i));
    ASSERT_TRUE(out.good());
    EXPECT_EQ(out.buffer().length(), c.length) << c.initialSize << " + " << c.written;
    unsigned size = 0;
    Detached buffer(out.detach(size));
    EXPECT_EQ(size, c.written);
    // Each byte holds the low eight bits of its index, so the last of 5000 must be 4999 & 0xFF =
    // 135. This shows that growing kept the data in place.
    EXPECT_EQ(static_cast<unsigned char>(buffer.get()[c.written - 1]), (c.written - 1) & 0xFF);
  }
}

TEST(MemStream, DetachWithoutWritesAndWritingAfterwards) {
  wox::omemstream empty(0);
  // Starts at 7 so that the zero below can only come from detach.
  unsigned size = 7;
  EXPECT_EQ(empty.detach(size), nullptr);
  EXPECT_EQ(size, 0u);

  wox::omemstream out(8);
  out << "xy";
  Detached first(out.detach(size));
  EXPECT_EQ(size, 2u);
  out << "z";  // a new buffer
  EXPECT_EQ(bytesOf(out), "z");
  EXPECT_EQ(out.tellp(), std::streampos(-1));  // the output answers no seek
}

TEST(MemStream, ReadingValuesAndStrings) {
  // One byte 07, two bytes for 0x1234, the count 3 with "abc", then a count of 0: 1 + 2 + 4 + 3 +
  // 4 = 14 bytes.
  const std::string wire("\x07\x34\x12\x03\x00\x00\x00"
                         "abc\x00\x00\x00\x00",
                         14);
  wox::imemstream in(wire.data(), static_cast<unsigned>(wire.size()));
  std::uint8_t kind = 0;
  std::int16_t code = 0;
  std::string text = "old", empty = "old";
  wox::readValue(in, kind);
  wox::readValue(in, code);
  wox::readString(in, text);
  wox::readString(in, empty);
  // Using up the data exactly is no error; only the read past the end sets fail and eof.
  EXPECT_TRUE(in.good());
  EXPECT_EQ(kind, 7);
  EXPECT_EQ(code, 0x1234);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(empty, "");
  std::uint8_t past = 0;
  wox::readValue(in, past);
  EXPECT_TRUE(in.fail());
  EXPECT_TRUE(in.eof());
}

// A count larger than the data gives the bytes that are there and a failed stream: count 2
// followed by one byte yields "A". The old content is replaced even when the count itself cannot
// be read.
TEST(MemStream, StringCountsBeyondTheDataAreNotTrusted) {
  struct Case {
    std::string wire;
    std::string expected;
  } cases[] = {
      {std::string("\x02\x00\x00\x00\x41", 5), "A"},
      {std::string("\xFF\xFF\xFF\xFF", 4), ""},            // 4 GiB announced, nothing there
      {std::string("\x00\x00\x00\x40xyz", 7), "xyz"},      // 1 GiB announced
      {std::string("\x05\x00", 2), ""},                    // the count itself is cut
  };
  for (const Case& c : cases) {
    wox::imemstream in(c.wire.data(), static_cast<unsigned>(c.wire.size()));
    std::string s = "old";
    wox::readString(in, s);
    EXPECT_EQ(s, c.expected);
    EXPECT_TRUE(in.fail());
  }
  wox::imemstream nothing;
  std::string s = "old";
  wox::readString(nothing, s);
  EXPECT_EQ(s, "");
  wox::imemstream emptyRange("", 0);
  wox::readString(emptyRange, s);
  EXPECT_EQ(s, "");
}

// A file stream buffers a few kilobytes at a time: the whole count must still arrive, and a file cut
// short gives what it holds and a failed stream.
TEST(MemStream, StringsArriveWholeFromFileStreams) {
  std::string payload(20000, '\0');
  // The pattern repeats only every 256 bytes and includes NUL, so a lost or shifted chunk or a
  // stop at a NUL shows up.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7 + 1);
  const std::string path = testenv::testDirectory() + "/string.bin";
  {
    std::ofstream out(path, std::ios::binary);
    wox::writeString(out, payload);
    out << "tail";
  }
  struct Case {
    const char* name;
    std::size_t keep;  // bytes of the file left after the count
    std::string expected;
    bool failed;
  } cases[] = {
      {"whole", payload.size() + 4, payload, false},
      {"cut", 15000, payload.substr(0, 15000), true},
      {"count only", 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases run from the longest to the shortest because the file is only ever cut; growing it
    // again would fill it with zeros. The extra 4 is the count in front.
    std::filesystem::resize_file(path, 4 + c.keep);
    std::ifstream in(path, std::ios::binary);
    std::string s = "old";
    wox::readString(in, s);
    EXPECT_EQ(s.size(), c.expected.size());
    // Compared as a bool so that a failure does not print thousands of binary bytes.
    EXPECT_TRUE(s == c.expected);
    EXPECT_EQ(in.fail(), c.failed);
    // Reading "tail" next proves that readString consumed exactly its own bytes and nothing behind
    // them.
    if (!c.failed) {
      std::string tail(4, ' ');
      in.read(&tail[0], 4);
      EXPECT_EQ(tail, "tail");
    }
  }
}

TEST(MemStream, InputPositionOnlyMovesForward) {
  const char data[] = "0123456789";
  wox::imemstream in(data, 10);
  char five[5];
  in.read(five, 5);
  EXPECT_EQ(in.tellg(), std::streampos(5));
  in.seekg(0);
  EXPECT_TRUE(in.fail());
  // tellg answers -1 on a failed stream, so the state is cleared before checking that the refused
  // seek left the position at 5.
  in.clear();
  EXPECT_EQ(in.tellg(), std::streampos(5));
  in.seekg(2, std::ios_base::cur);  // relative seeks answer the position and move nothing
  EXPECT_EQ(in.get(), '5');
}

TEST(MemStream, DefaultInputStreamFailsEveryRead) {
  wox::imemstream in;
  std::int32_t value = 9;
  wox::readValue(in, value);
  EXPECT_TRUE(in.fail());
}
