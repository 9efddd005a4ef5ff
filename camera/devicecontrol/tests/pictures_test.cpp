// Picture transfers: assembly from chunks, the header of models 1, 3 and 4, model 4's frame size,
// model 2's whole files, refused transfers and the release by token.
#include <algorithm>
#include <cstring>
#include <limits>

#include "camera_fixture.h"
#include "control_codes.h"
#include "device_control.h"
#include "jpeg_header.h"
#include "picture_access.h"
#include "picture_chunks.h"

namespace {

// Looks the picture up by its token, as a caller would, and checks that the size in the structure
// agrees with the registered one. An unknown token gives empty bytes.
Bytes pictureOf(const JpegPictureData& data) {
  DWORD size = 0;
  const BYTE* bytes = devctl::pictureBytes(data.data, &size);
  EXPECT_EQ(static_cast<DWORD>(data.size), size);
  return bytes ? Bytes(bytes, bytes + size) : Bytes();
}

Bytes headerPlus(const Bytes& payload) {
  Bytes expected(JpegHeaderTemplate.size() + payload.size());
  std::copy(JpegHeaderTemplate.begin(), JpegHeaderTemplate.end(), expected.begin());
  std::copy(payload.begin(), payload.end(), expected.begin() + JpegHeaderTemplate.size());
  return expected;
}

class PictureTest : public CameraFixture {
protected:
  JpegPictureData take(CCameraBase& cam, int expectedResult) {
    // No transfer yields a size of -7, so a test can tell a structure left untouched from one set
    // to 0.
    JpegPictureData data{-7, 0};
    EXPECT_EQ(expectedResult, cam.Control(DEVCTL_L_GET_PICTURE, &data));
    return data;
  }
  std::size_t heapBlocks() { return camera->GetHeap().BlockCount(); }
};

struct ChunkSplit {
  std::vector<std::size_t> chunks;
};
void PrintTo(const ChunkSplit& c, std::ostream* os) { *os << c.chunks.size() << " chunks"; }

class ChunkedPicture : public PictureTest, public ::testing::WithParamInterface<ChunkSplit> {};

TEST_P(ChunkedPicture, AThousandBytePictureFollowsTheHeader) {
  CCameraBase& cam = openCamera(kModelD3k);
  const Bytes payload = payloadBytes(1000);
  transport.queueReply(0, 1000);
  std::size_t at = 0;
  // Cuts the payload into consecutive pieces, so the pieces of a split have to add up to the
  // announced 1000 bytes.
  for (std::size_t n : GetParam().chunks) {
    transport.queueChunk(0, Bytes(payload.begin() + at, payload.begin() + at + n));
    at += n;
  }

  // The result counts the header too: 575 + 1000 = 1575, although the camera announces only its
  // own 1000.
  const JpegPictureData data = take(cam, 1575);
  EXPECT_EQ(1575, data.size);
  EXPECT_NE(0u, data.data);
  EXPECT_EQ(headerPlus(payload), pictureOf(data));
  EXPECT_EQ(request(0x808E, 0), transport.writes[0].at(0));
  // An empty queue shows that the picture was read to its last chunk, with nothing left for the
  // next request to find.
  EXPECT_TRUE(transport.reads[0].empty());
}

// The last split puts an empty chunk between data chunks: it must neither end the picture nor
// shift the bytes behind it.
INSTANTIATE_TEST_SUITE_P(Splits, ChunkedPicture,
                         ::testing::Values(ChunkSplit{{1000}}, ChunkSplit{{500, 500}}, ChunkSplit{{1, 0, 999}}));

TEST_F(PictureTest, Model4PatchesItsFrameSizeAndLeavesTheTemplateAlone) {
  CDeviceInfo record1(kModelD3k);
  FakeTransport transport1;
  auto model1 = makeCamera(kModelD3k, &record1, &transport1);
  ASSERT_EQ(1, model1->Open());
  CCameraBase& model4 = openCamera(kModelV40q);
  // Model 4's reply carries width and height behind the size; model 1's reply below leaves them at
  // 0 and its header keeps the template's values.
  transport.queueReply(0, 10, 1280, 960);
  transport.queueChunk(0, payloadBytes(10));
  transport1.queueReply(0, 10);
  transport1.queueChunk(0, payloadBytes(10));

  // Model 4 goes first on purpose: if it patched the shared template instead of its own picture,
  // the model 1 picture taken next would show 1280 x 960.
  const Bytes four = pictureOf(take(model4, 585));
  JpegPictureData data1{};
  ASSERT_EQ(585, model1->Control(DEVCTL_L_GET_PICTURE, &data1));
  const Bytes one = pictureOf(data1);

  ASSERT_EQ(585u, four.size());
  EXPECT_EQ((Bytes{0x03, 0xC0, 0x05, 0x00}), Bytes(four.begin() + 561, four.begin() + 565));
  EXPECT_EQ(headerPlus(payloadBytes(10)), one) << "a later model 1 frame keeps 1024 x 768";
  EXPECT_EQ(0x03, JpegHeaderTemplate[561]);
  EXPECT_EQ(0x00, JpegHeaderTemplate[562]);
}

TEST_F(PictureTest, Model2ReceivesWholeFilesOnThePictureChannel) {
  CCameraBase& cam = openCamera(kModelD3kx);
  const Bytes file = payloadBytes(70000, 9);
  transport.queueReply(1, 70000);
  // With its 8-byte header this chunk is exactly 65536 bytes long; the second carries the
  // remaining 4472.
  transport.queueChunk(1, Bytes(file.begin(), file.begin() + 65528));
  transport.queueChunk(1, Bytes(file.begin() + 65528, file.end()));
  JpegPictureDataEx data{0, 0, 3};

  // The result is the file's own size: model 2 sends complete files, so no header is put in front.
  ASSERT_EQ(70000, cam.Control(DEVCTL_M_GET_PICTURE, &data));
  // Request and chunks both use channel 1, with the resolution as the request's argument; channel
  // 0 stays unused.
  EXPECT_EQ(request(0x808E, 3), transport.writes[1].at(0));
  EXPECT_TRUE(transport.writes[0].empty());
  DWORD size = 0;
  const BYTE* bytes = devctl::pictureBytes(data.data, &size);
  ASSERT_EQ(70000u, size);
  EXPECT_EQ(file, Bytes(bytes, bytes + size));
}

TEST_F(PictureTest, Model2RefusesAResolutionOutOfRangeWithoutSending) {
  CCameraBase& cam = openCamera(kModelD3kx);
  // The values just outside the range: other tests take pictures with 0 and 3.
  for (LONG resolution : {4, -1}) {
    JpegPictureDataEx data{0, 0, resolution};
    EXPECT_EQ(devctl::asResult(DEVERR_INVALID_ARGUMENT), cam.Control(DEVCTL_M_GET_PICTURE, &data));
  }
  EXPECT_TRUE(transport.log.empty());
}

TEST_F(PictureTest, AnAnnouncedEmptyPictureReadsNoChunk) {
  CCameraBase& cam = openCamera(kModelV20q);
  transport.queueReply(0, 0);
  // This chunk is bait: it must still be queued at the end, which proves that a size of 0 stops
  // the transfer before a chunk is read.
  transport.queueChunk(0, payloadBytes(10));

  const JpegPictureData data = take(cam, devctl::asResult(DEVERR_NO_PICTURE));
  // Unlike a refused transfer, an empty picture does write the structure: the size changes from -7
  // to 0.
  EXPECT_EQ(0, data.size);
  EXPECT_EQ(0u, data.data);
  EXPECT_EQ(DEVERR_NO_PICTURE, record->GetLastError());
  EXPECT_EQ(1u, transport.reads[0].size());
}

// A transfer that goes wrong publishes nothing, frees its buffer and leaves the structure as it was;
// the camera is reset before its next request.
struct BadTransfer {
  const char* name;
  DWORD announced;
  std::vector<Bytes> chunks;  // raw chunk bytes, header included
};
void PrintTo(const BadTransfer& c, std::ostream* os) { *os << c.name; }

std::vector<BadTransfer> badTransfers() {
  // A raw chunk of 8 header bytes and 100 payload bytes. Against an announced 99 it is one byte
  // too long; against 200 it is half the picture, and the empty entry behind it then fails the
  // read.
  Bytes full(8, 0);
  const Bytes payload = payloadBytes(100);
  full.insert(full.end(), payload.begin(), payload.end());
  // The first two sizes sit at the edges of 32-bit arithmetic once the 575 header bytes are added:
  // 0xFFFFFFFF wraps round to 574, and 0x7FFFFFFF - 574 becomes 0x80000000, one past the largest
  // signed value. The last case sends one empty chunk more than the limit allows.
  return {
      {"SizeOverflowsTheBuffer", 0xFFFFFFFFu, {}},
      {"SizeOverflowsBehindTheHeader", 0x7FFFFFFFu - 574u, {}},
      {"ChunkShorterThanItsHeader", 100, {Bytes(5, 0)}},
      {"PayloadPastTheAnnouncedSize", 99, {full}},
      {"ReadFailsMidway", 200, {full, Bytes()}},
      {"SizeFarAboveTheData", 0x7FFFF000u, {full, Bytes()}},
      {"EndlessEmptyChunks", 100, std::vector<Bytes>(kMaxEmptyChunks + 1, Bytes(8, 0))},
  };
}

class RefusedTransfer : public PictureTest, public ::testing::WithParamInterface<BadTransfer> {};

TEST_P(RefusedTransfer, PublishesNothingAndResyncs) {
  CCameraBase& cam = openCamera(kModelD3k);
  transport.queueReply(0, GetParam().announced);
  for (const Bytes& chunk : GetParam().chunks) transport.reads[0].push_back(chunk);
  // Taken after opening, so blocks the camera holds while idle do not count as leaks.
  const std::size_t blocksBefore = heapBlocks();

  const JpegPictureData data = take(cam, devctl::asResult(DEVERR_READ_FAILED));
  EXPECT_EQ(-7, data.size);
  EXPECT_EQ(0u, data.data);
  EXPECT_EQ(DEVERR_READ_FAILED, record->GetLastError());
  EXPECT_EQ(blocksBefore, heapBlocks()) << "the picture and chunk buffers are freed";
  // The peak also reveals a large buffer that was freed again, which the block count cannot. 100
  // is the most payload that arrives in these cases, even where nearly 2 GB are announced.
  EXPECT_LE(cam.GetHeap().PeakBytes(), kJpegHeaderSize + kChunkBufferSize + 100)
      << "no more than the header, the chunk buffer and the payload that arrived";

  // Reopening the fake does not drop queued entries, so leftovers would be read as the next reply.
  transport.reads[0].clear();
  // Cleared after the failure, so the entries compared below belong to the next request: the
  // resync waits for that request instead of running when the transfer fails.
  transport.log.clear();
  transport.queueReply(0, 3);
  transport.queueChunk(0, {1, 2, 3});
  EXPECT_EQ(578, take(cam, 578).size);
  // The order matters: the device is closed and opened again, then sent the driver request, all
  // before the new picture command is written.
  EXPECT_EQ((std::vector<std::string>{"close", "open", "ioctl:222000"}),
            std::vector<std::string>(transport.log.begin(), transport.log.begin() + 3));
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedTransfer, ::testing::ValuesIn(badTransfers()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureTest, EmptyChunksBelowTheLimitAreTolerated) {
  CCameraBase& cam = openCamera(kModelD3k);
  transport.queueReply(0, 4);
  // Exactly the limit, one fewer than in the refused case; the picture completes with 575 + 4 =
  // 579 bytes.
  for (int i = 0; i < kMaxEmptyChunks; ++i) transport.queueChunk(0, {});
  transport.queueChunk(0, {9, 8, 7, 6});
  EXPECT_EQ(579, take(cam, 579).size);
}

TEST_F(PictureTest, ANullArgumentIsRefusedBeforeAnythingIsSent) {
  CCameraBase& cam = openCamera(kModelV40q);
  EXPECT_EQ(devctl::asResult(DEVERR_INVALID_ARGUMENT), cam.Control(DEVCTL_L_GET_PICTURE, nullptr));
  EXPECT_TRUE(transport.log.empty());
}

TEST_F(PictureTest, ReleaseFreesThePictureOnceAndRefusesUnknownTokens) {
  CCameraBase& cam = openCamera(kModelD3k);
  const std::size_t idle = heapBlocks();
  transport.queueReply(0, 1);
  transport.queueChunk(0, {1});
  JpegPictureData data = take(cam, 576);
  // Keeps the token, since the release sets the caller's structure to zero.
  const JpegPictureData copy = data;
  // A finished picture holds one block: the chunk buffer is already freed.
  EXPECT_EQ(idle + 1, heapBlocks());

  EXPECT_EQ(0, cam.Control(DEVCTL_L_RELEASE_PICTURE, &data));
  EXPECT_EQ(0, data.size);
  EXPECT_EQ(0u, data.data);
  EXPECT_EQ(idle, heapBlocks());
  EXPECT_EQ(nullptr, devctl::pictureBytes(copy.data, nullptr));

  JpegPictureData stale = copy;
  // Three kinds of bad token are refused: the zero left by the release, one already released, and
  // one never given out. A second release therefore frees nothing.
  EXPECT_EQ(devctl::asResult(DEVERR_INVALID_ARGUMENT), cam.Control(DEVCTL_L_RELEASE_PICTURE, &data));
  EXPECT_EQ(devctl::asResult(DEVERR_INVALID_ARGUMENT), cam.Control(DEVCTL_L_RELEASE_PICTURE, &stale));
  JpegPictureData made_up{10, 0x7777};
  EXPECT_EQ(devctl::asResult(DEVERR_INVALID_ARGUMENT), cam.Control(DEVCTL_L_RELEASE_PICTURE, &made_up));
  EXPECT_EQ(devctl::asResult(DEVERR_INVALID_ARGUMENT), cam.Control(DEVCTL_L_RELEASE_PICTURE, nullptr));
}

TEST_F(PictureTest, ACameraDoesNotReleaseAnotherCamerasPicture) {
  CDeviceInfo otherRecord(kModelD3kx);
  FakeTransport otherTransport;
  auto other = makeCamera(kModelD3kx, &otherRecord, &otherTransport);
  ASSERT_EQ(1, other->Open());
  otherTransport.queueReply(1, 2);
  otherTransport.queueChunk(1, {1, 2});
  JpegPictureDataEx theirs{0, 0, 0};
  ASSERT_EQ(2, other->Control(DEVCTL_M_GET_PICTURE, &theirs));

  CCameraBase& cam = openCamera(kModelD3k);
  // A token is found whichever camera made it, so only the release itself can check the owner.
  // This one is valid but belongs to the other camera.
  JpegPictureData mine{theirs.size, theirs.data};
  EXPECT_EQ(devctl::asResult(DEVERR_INVALID_ARGUMENT), cam.Control(DEVCTL_L_RELEASE_PICTURE, &mine));
  // The refusal must leave the picture in place: its bytes are still found, and its own camera can
  // release it afterwards.
  EXPECT_NE(nullptr, devctl::pictureBytes(theirs.data, nullptr));
  EXPECT_EQ(0, other->Control(DEVCTL_M_RELEASE_PICTURE, &theirs));
}

TEST_F(PictureTest, PicturesNeverReleasedGoWithTheirCamera) {
  CCameraBase& cam = openCamera(kModelV20q);
  transport.queueReply(0, 1);
  transport.queueChunk(0, {1});
  const JpegPictureData data = take(cam, 576);
  ASSERT_NE(nullptr, devctl::pictureBytes(data.data, nullptr));

  // The picture lives in the camera's heap, so its token has to become unknown along with the
  // camera; otherwise the lookup would answer a pointer into freed memory.
  camera.reset();
  EXPECT_EQ(nullptr, devctl::pictureBytes(data.data, nullptr));
}

}  // namespace
