// Pictures of the simulated camera as the device controller fetches them: the reply with the size,
// then chunks of at most 65536 bytes behind an 8-byte header; scan data behind the fixed header
// (models 1, 3, 4) or whole files (model 2).
#include <gtest/gtest.h>

#include <QImage>

#include "camsim/frames.h"
#include "camsim/simulator.h"
#include "io_helpers.h"

namespace {

using iotest::Op;
constexpr DWORD kWait = 5000;
constexpr DWORD kPictureCommand = 0x808E;

// The outcome of one fetch. ok means that the joined payloads have exactly the announced size, so
// a picture announced with size 0 is ok and has no chunks.
struct Fetched {
  bool ok = false;
  DWORD announced = 0;
  std::vector<unsigned char> reply;
  std::vector<std::vector<unsigned char>> chunks;  // as read, header included
  camsim::Bytes data;                              // the payloads joined
  // Set only when reading a chunk goes wrong. It stays 0 if the request or the reply failed, or if
  // the sizes differ, so ok has to be looked at as well.
  DWORD failure = 0;
};

// Requests a picture and reads the reply and as many chunks as the announced size needs.
Fetched fetch(HANDLE writer, HANDLE reader, DWORD argument) {
  Fetched f;
  auto request = iotest::packet(kPictureCommand, argument);
  if (!iotest::run(writer, Op::Write, request.data(), 32, kWait).ok) return f;
  f.reply.resize(32);
  const auto r = iotest::run(reader, Op::Read, f.reply.data(), 32, kWait);
  if (!r.ok || r.bytes != 32) return f;
  f.announced = iotest::u32At(f.reply, 12);
  // The size is checked only between chunks, so the last one can carry data past the announced
  // size; the comparison after the loop then makes ok false.
  while (f.data.size() < f.announced) {
    std::vector<unsigned char> chunk(65536);
    const auto c = iotest::run(reader, Op::Read, chunk.data(), 65536, kWait);
    // A read that succeeds with fewer than 8 bytes has no whole header to skip. It is reported as
    // ERROR_BAD_LENGTH, chosen here, while a failed read keeps its own error.
    if (!c.ok || c.bytes < 8) {
      f.failure = c.ok ? ERROR_BAD_LENGTH : c.error;
      return f;
    }
    // Cut to the bytes read before joining, or the unused rest of the 65536 would count as picture
    // data.
    chunk.resize(c.bytes);
    f.data.insert(f.data.end(), chunk.begin() + 8, chunk.end());
    f.chunks.push_back(std::move(chunk));
  }
  f.ok = f.data.size() == f.announced;
  return f;
}

// Decodes the picture twice, with camsim and with Qt, and expects the same frame counter from
// both. The size and the returned counter are those of the camsim decoding.
std::uint32_t counterOf(const camsim::Bytes& jpeg, int* width = nullptr, int* height = nullptr) {
  camsim::Bytes rgb;
  int w = 0, h = 0;
  std::uint32_t counter = 0;
  EXPECT_TRUE(camsim::decodeJpeg(jpeg, &rgb, &w, &h));
  EXPECT_TRUE(camsim::readCounter(rgb.data(), w, h, static_cast<std::size_t>(w) * 3, &counter));
  if (width) *width = w;
  if (height) *height = h;
  // The same picture through Qt.
  QImage image;
  EXPECT_TRUE(image.loadFromData(jpeg.data(), static_cast<int>(jpeg.size()), "JPEG"));
  image = image.convertToFormat(QImage::Format_RGB888);
  std::uint32_t qtCounter = 0;
  // Qt pads each row to a multiple of 4 bytes, so the stride comes from the image: 1022 pixels
  // take 3066 bytes but a row of 3068.
  EXPECT_TRUE(camsim::readCounter(image.constBits(), image.width(), image.height(),
                                  static_cast<std::size_t>(image.bytesPerLine()), &qtCounter));
  EXPECT_EQ(qtCounter, counter);
  return counter;
}

TEST(FixedHeader, HasTheLayoutTheHostBuildsIn) {
  const camsim::Bytes header = camsim::fixedHeader(1024, 768);
  // Fatal on a mismatch, since the checks below index up to the last byte, 574.
  ASSERT_EQ(header.size(), 575u);
  struct Field {
    std::size_t offset;
    std::vector<unsigned char> bytes;
  };
  // The offsets follow from the JPEG segment lengths. The quantization segment has its length at
  // 4, and 4 + 0x84 = 136, where the Huffman segment starts; 138 + 0x1A2 = 556 is the frame
  // header, and 558 + 0x11 = 575 the end. In the frame header the height, 0x0300 = 768, comes
  // before the width, 0x0400 = 1024.
  for (const Field& f : std::vector<Field>{{0, {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x84, 0x00, 2, 2}},
                                           {71, {0x01, 2, 2, 2, 3}},
                                           {136, {0xFF, 0xC4, 0x01, 0xA2, 0x00}},
                                           {169, {0x10}},
                                           {348, {0x01}},
                                           {377, {0x11}},
                                           {556, {0xFF, 0xC0, 0x00, 0x11, 8, 0x03, 0x00, 0x04, 0x00, 3}},
                                           {566, {1, 0x21, 0, 2, 0x11, 1, 3, 0x11, 1}}}) {
    SCOPED_TRACE(f.offset);
    EXPECT_EQ(camsim::Bytes(header.begin() + f.offset, header.begin() + f.offset + f.bytes.size()), f.bytes);
  }
  EXPECT_EQ(header[7 + 15], 5) << "table 0, 16th value in zig-zag order";
  // Table 1 has its id at 71 and its 64 values from 72, so 72 + 63 is the last one before the
  // Huffman segment.
  EXPECT_EQ(header[72 + 13], 8);
  EXPECT_EQ(header[72 + 63], 12);
}

TEST(SimPictures, ScanDataBehindTheFixedHeaderDecodesWithItsCounter) {
  camsim::Simulator sim;
  for (int model : {1, 3, 4}) {
    SCOPED_TRACE(model);
    camsim::SimCamera& camera = sim.plug(model);
    HANDLE file = iotest::open(camera.devicePath() + "\\LumaquilXRO");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Every model gets a newly plugged camera, so the counter is expected to start at 1 again for
    // each.
    for (std::uint32_t frame = 1; frame <= 2; ++frame) {
      const Fetched f = fetch(file, file, 0);
      ASSERT_TRUE(f.ok);
      EXPECT_GT(f.chunks.size(), 1u) << "pictures of this size take several chunks";
      for (const auto& chunk : f.chunks) EXPECT_LE(chunk.size(), 65536u);
      // Only model 4 is asked for its size through the reply, at bytes 16 and 20; for the others
      // the test takes 1024 x 768.
      const int width = model == 4 ? static_cast<int>(iotest::u32At(f.reply, 16)) : 1024;
      const int height = model == 4 ? static_cast<int>(iotest::u32At(f.reply, 20)) : 768;
      if (model == 4) {
        // One comparison for both numbers: 1280 wide and 960 high give 1280960.
        EXPECT_EQ(width * 1000 + height, 1280 * 1000 + 960);
      }
      camsim::Bytes jpeg = camsim::fixedHeader(width, height);
      jpeg.insert(jpeg.end(), f.data.begin(), f.data.end());
      int w = 0, h = 0;
      EXPECT_EQ(counterOf(jpeg, &w, &h), frame);
      EXPECT_EQ(w, width);
      EXPECT_EQ(h, height);
    }
    EXPECT_EQ(camera.state().frames, 2u);
    CloseHandle(file);
  }
}

TEST(SimPictures, ModelTwoSendsWholeFilesAtFourResolutions) {
  camsim::Simulator sim;
  camsim::SimCamera& camera = sim.plug(2);
  HANDLE writer = iotest::open(camera.devicePath() + "\\PIPE04");
  HANDLE reader = iotest::open(camera.devicePath() + "\\PIPE03");
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  for (DWORD index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    const Fetched f = fetch(writer, reader, index);
    ASSERT_TRUE(f.ok);
    int w = 0, h = 0;
    // The same camera serves all four requests, so its counter runs from 1 to 4 across the
    // resolutions.
    EXPECT_EQ(counterOf(f.data, &w, &h), index + 1);
    EXPECT_EQ(w, camsim::kD3kxResolutions[index].width);
    EXPECT_EQ(h, camsim::kD3kxResolutions[index].height);
  }
  // With size 0 announced, fetch returns without reading a chunk, so nothing here waits for a
  // time-out.
  EXPECT_EQ(fetch(writer, reader, 4).announced, 0u) << "no fifth resolution";
  CloseHandle(writer);
  CloseHandle(reader);
}

TEST(SimPictures, ModelTwoAnswersNameAndVersions) {
  camsim::Simulator sim;
  camsim::SimCamera& camera = sim.plug(2);
  HANDLE writer = iotest::open(camera.devicePath() + "\\PIPE02");
  HANDLE reader = iotest::open(camera.devicePath() + "\\PIPE01");
  struct Case {
    DWORD command, argument;
    std::string text;
  };
  for (const Case& c : {Case{0x8B10, 0, "D-3kx"}, Case{0x8B11, 0, "H 1.04"}, Case{0x8B11, 2, "E 0.98"},
                        Case{0x8B11, 3, ""}}) {
    auto request = iotest::packet(c.command, c.argument);
    ASSERT_TRUE(iotest::run(writer, Op::Write, request.data(), 32, kWait).ok);
    // One byte more than the reply: the 33rd stays 0 and ends the string even if the text fills
    // the packet from byte 12 to 31.
    std::vector<unsigned char> reply(33, 0);
    ASSERT_TRUE(iotest::run(reader, Op::Read, reply.data(), 32, kWait).ok);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&reply[12])), c.text);
  }
  CloseHandle(writer);
  CloseHandle(reader);
}

TEST(SimPictures, PictureFaults) {
  using camsim::FaultKind;
  struct Case {
    const char* name;
    camsim::Fault fault;
    bool ok;
    DWORD announced;  // 0xFFFFFFFF: the picture's own size
    DWORD failure;
  };
  // Marks the rows whose announced size is not compared with a fixed number.
  const DWORD own = 0xFFFFFFFFu;
  camsim::Fault mismatch(FaultKind::SizeMismatch, camsim::FaultTarget::Command, kPictureCommand);
  // The camera announces 100 bytes fewer than it sends. fetch still reads everything as long as
  // the last chunk carries more than 100 bytes, and ends with ok false and failure 0.
  mismatch.sizeDelta = -100;
  camsim::Fault shortChunk(FaultKind::ChunkShort);
  shortChunk.chunk = 1;
  camsim::Fault longChunk(FaultKind::ChunkLong);
  camsim::Fault unplug(FaultKind::UnplugMidPicture);
  unplug.chunk = 2;
  const Case cases[] = {
      {"size 0", camsim::Fault(FaultKind::SizeZero, camsim::FaultTarget::Command, kPictureCommand), true, 0, 0},
      {"huge size", camsim::Fault(FaultKind::SizeHuge), false, 0x7FFFFFF0u, ERROR_DEVICE_NOT_CONNECTED},
      {"size unlike the data", mismatch, false, own, 0},
      {"chunk shorter than its header", shortChunk, false, own, ERROR_BAD_LENGTH},
      {"chunk longer than 65536", longChunk, false, own, ERROR_MORE_DATA},
      {"unplug mid-picture", unplug, false, own, ERROR_DEVICE_NOT_CONNECTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new simulator for each case, so no fault is carried into the next one.
    camsim::Simulator sim;
    camsim::SimCamera& camera = sim.plug(1);
    HANDLE file = iotest::open(camera.devicePath() + "\\LumaquilXRO");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // An undisturbed picture first shows that the camera works, so that a failure afterwards comes
    // from the fault.
    const Fetched clean = fetch(file, file, 0);
    ASSERT_TRUE(clean.ok);
    camera.inject(c.fault);
    // fetch would go on asking for chunks up to 0x7FFFFFF0 bytes; the unplug at chunk 2 ends that
    // early with a definite error.
    if (c.failure == ERROR_DEVICE_NOT_CONNECTED && c.fault.kind == FaultKind::SizeHuge) camera.inject(unplug);
    const Fetched f = fetch(file, file, 0);
    EXPECT_EQ(f.ok, c.ok);
    if (c.announced != own) {
      EXPECT_EQ(f.announced, c.announced);
    }
    if (c.fault.kind == FaultKind::SizeMismatch) {
      EXPECT_EQ(f.announced + 100, f.data.size());
    }
    // A 0 in the table means that the error is not compared.
    if (c.failure) {
      EXPECT_EQ(f.failure, c.failure);
    }
    CloseHandle(file);
  }
}

TEST(SimPictures, BrokenJpegDoesNotDecode) {
  camsim::Simulator sim;
  camsim::SimCamera& camera = sim.plug(2);
  camera.inject(camsim::Fault(camsim::FaultKind::BrokenJpeg));
  HANDLE writer = iotest::open(camera.devicePath() + "\\PIPE04");
  HANDLE reader = iotest::open(camera.devicePath() + "\\PIPE03");
  const Fetched f = fetch(writer, reader, 0);
  // The transfer itself succeeds: this fault shows only when the bytes are decoded.
  ASSERT_TRUE(f.ok);
  camsim::Bytes rgb;
  int w = 0, h = 0;
  EXPECT_FALSE(camsim::decodeJpeg(f.data, &rgb, &w, &h));
  // An image that Qt cannot decode is null and has width 0.
  EXPECT_FALSE(QImage::fromData(f.data.data(), static_cast<int>(f.data.size()), "JPEG").width() > 0);
  CloseHandle(writer);
  CloseHandle(reader);
}

TEST(Faults, ParseTheDaemonsFaultTexts) {
  struct Case {
    const char* text;
    bool ok;
    camsim::FaultKind kind;
    camsim::FaultTarget target;
    std::uint32_t code;
    std::uint32_t ms;
    bool lasting;
  };
  using K = camsim::FaultKind;
  using T = camsim::FaultTarget;
  const Case cases[] = {
      {"delay cmd=0xE0 ms=7000", true, K::Delay, T::Command, 0xE0, 7000, false},
      {"state-zero request=0x22200C lasting", true, K::StateZero, T::Request, 0x22200C, 0, true},
      {"drop", true, K::Drop, T::Command, camsim::kAnyCode, 0, false},
      {"explode", false, K::Delay, T::Command, 0, 0, false},
      {"delay ms=-5", false, K::Delay, T::Command, 0, 0, false},
      {"delay cmd=", false, K::Delay, T::Command, 0, 0, false},
      {"", false, K::Delay, T::Command, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto fault = camsim::parseFault(c.text, &error);
    ASSERT_EQ(fault.has_value(), c.ok) << error;
    // Refused texts end here, so in their rows only text and ok matter.
    if (!fault) continue;
    EXPECT_EQ(fault->kind, c.kind);
    EXPECT_EQ(fault->target, c.target);
    EXPECT_EQ(fault->code, c.code);
    EXPECT_EQ(fault->delayMs, c.ms);
    EXPECT_EQ(fault->lasting, c.lasting);
  }
  std::string error;
  const auto refuse = camsim::parseFault("refuse-open endpoint=PIPE03", &error);
  // Fatal, because the next line dereferences the result.
  ASSERT_TRUE(refuse);
  EXPECT_EQ(refuse->endpoint, "PIPE03");
  EXPECT_EQ(camsim::parseFault("chunk-short chunk=3", &error)->chunk, 3);
}

}  // namespace
