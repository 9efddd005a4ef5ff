/*
 * Fetches a picture from the camera and later frees it. Execute checks the argument, takes the
 * camera's command lock and runs Transfer, which exchanges request and reply, takes the announced
 * size from the reply and lets readPictureChunks pull the data into a buffer on the camera's heap.
 * A finished buffer is published under a token that goes back in the caller's structure; the
 * release command withdraws that token before it frees the buffer.
 */
#include "picture_commands.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "jpeg_header.h"
#include "picture_chunks.h"
#include "picture_tokens.h"
#include "zamo_device_models.h"

template <class Base, class Data>
CPictureCmd<Base, Data>::CPictureCmd(CCameraBase& camera, const Layout& layout)
    : Base(camera), heap_(camera.GetHeap()), layout_(layout) {}

template <class Base, class Data>
CPictureCmd<Base, Data>::~CPictureCmd() {
  // Only the chunk buffer goes with the command; a published picture stays on the heap until its
  // token is released.
  heap_.Free(chunkBuffer_);
}

template <class Base, class Data>
const BYTE* CPictureCmd<Base, Data>::BuildRequest(void* argument, DWORD) {
  return this->Request(CAMCMD_JPEG_PICTURE, RequestArgument(*static_cast<Data*>(argument)));
}

template <class Base, class Data>
BYTE* CPictureCmd<Base, Data>::AllocPicture(DWORD size) {
  try {
    picture_ = heap_.Alloc(size);
  } catch (const std::bad_alloc&) {
    picture_ = nullptr;
  }
  return picture_;
}

template <class Base, class Data>
BYTE* CPictureCmd<Base, Data>::GrowPicture(DWORD size) {
  try {
    // When Resize throws, the assignment does not happen, so picture_ still names the old buffer
    // and Transfer can free it.
    picture_ = heap_.Resize(picture_, size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return picture_;
}

template <class Base, class Data>
BYTE* CPictureCmd<Base, Data>::GetChunkBuffer() {
  if (!chunkBuffer_) {
    try {
      chunkBuffer_ = heap_.Alloc(kChunkBufferSize);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return chunkBuffer_;
}

template <class Base, class Data>
int CPictureCmd<Base, Data>::Execute(void* argument) {
  auto* data = static_cast<Data*>(argument);
  if (!data || !AcceptsArgument(*data)) return this->camera_.Fail(DEVERR_INVALID_ARGUMENT);
  // Held across request, reply and chunks, so that no other holder of this lock can use the
  // channel in the middle of a picture.
  std::lock_guard<std::recursive_mutex> lock(this->camera_.GetCommandLock());
  return Transfer(data);
}

template <class Base, class Data>
int CPictureCmd<Base, Data>::Transfer(Data* data) {
  CCameraBase& camera = this->camera_;
  if (const int failed = this->Exchange(data, layout_.channel)) return failed;
  // A reply cut short would hand out a picture made of fields that never arrived.
  if (this->ReplyBytes() < ReplyBytesNeeded()) {
    camera.MarkOutOfStep();
    return camera.Fail(DEVERR_READ_FAILED);
  }

  const DWORD announced = FrameSize();
  if (announced == 0) {
    data->size = 0;
    data->data = 0;
    return camera.Fail(DEVERR_NO_PICTURE);
  }
  // Everything below leaves unread chunks on the channel when it fails.
  if (announced > static_cast<DWORD>(std::numeric_limits<LONG>::max()) - layout_.headerSize) {
    camera.MarkOutOfStep();
    return camera.Fail(DEVERR_READ_FAILED);
  }
  // Fits a positive LONG thanks to the check above: with a 575-byte header the largest announced
  // size let through is 2147483647 - 575 = 2147483072.
  const DWORD total = layout_.headerSize + announced;
  // The announced size only bounds the transfer: the buffer holds the header and grows with the
  // payload that has really arrived.
  BYTE* picture = AllocPicture(layout_.headerSize);
  if (!picture) {
    camera.MarkOutOfStep();
    return camera.Fail(layout_.noMemoryError);
  }
  if (layout_.headerSize) {
    std::memcpy(picture, layout_.header, layout_.headerSize);
    PatchHeader(picture);
  }
  const DWORD channel = layout_.channel;
  const ChunkReader read = [this, channel](BYTE* buffer, DWORD length) {
    return this->ReadBytes(channel, buffer, length);
  };
  const PayloadRoom room = [this](DWORD bytes) {
    // The reader counts payload only, so the header is added to the size here and skipped again in
    // the returned pointer. With a 575-byte header and 1000 payload bytes the buffer grows to
    // 1575.
    BYTE* grown = GrowPicture(layout_.headerSize + bytes);
    return grown ? grown + layout_.headerSize : nullptr;
  };
  BYTE* chunks = GetChunkBuffer();
  // A missing chunk buffer counts as a refused transfer and so reports DEVERR_READ_FAILED.
  const ChunksRead outcome = chunks ? readPictureChunks(read, chunks, room, announced) : ChunksRead::Refused;
  if (outcome != ChunksRead::Complete) {
    heap_.Free(picture_);
    picture_ = nullptr;
    camera.MarkOutOfStep();
    return camera.Fail(outcome == ChunksRead::OutOfMemory ? layout_.noMemoryError : DEVERR_READ_FAILED);
  }
  data->size = static_cast<LONG>(total);
  data->data = pictures::publish(&heap_, picture_, total);
  return data->size;
}

template <class Base, class Data>
CJpegReleaseCmd<Base, Data>::CJpegReleaseCmd(CCameraBase& camera) : Base(camera), heap_(camera.GetHeap()) {}

template <class Base, class Data>
int CJpegReleaseCmd<Base, Data>::Execute(void* argument) {
  auto* data = static_cast<Data*>(argument);
  if (!data || data->data == 0) return this->camera_.Fail(DEVERR_INVALID_ARGUMENT);
  // Withdrawing comes first, so a second release of the same token finds no entry and fails before
  // any memory is touched.
  BYTE* picture = pictures::withdraw(data->data, &heap_);
  if (!picture) return this->camera_.Fail(DEVERR_INVALID_ARGUMENT);
  try {
    heap_.Free(picture);
  } catch (const std::invalid_argument&) {
    return this->camera_.Fail(DEVERR_INVALID_ARGUMENT);
  }
  data->data = 0;
  data->size = 0;
  return 0;
}

// The template bodies are in this source file, so each pair of base and data that other sources
// use has to be instantiated here, or they would not link.
template class CPictureCmd<AbstZamoCommand, JpegPictureData>;
template class CPictureCmd<CD3kxCommand, JpegPictureDataEx>;
template class CJpegReleaseCmd<AbstZamoCommand, JpegPictureData>;
template class CJpegReleaseCmd<CD3kxCommand, JpegPictureDataEx>;

CJpegPicture::CJpegPicture(CZamoCamera& camera)
    : CPictureCmd(camera, Layout{camera.GetJpegHeader(), camera.GetJpegHeaderSize(), kCommandChannel,
                                 DEVERR_READ_FAILED}) {}

bool CV40qJpegPicture::GetReplyField(WORD index, DWORD* value) const {
  if (index < 1 || index > 5) return false;
  *value = Reply().u32At(12 + 4 * (index - 1u));
  return true;
}

void CV40qJpegPicture::PatchHeader(BYTE* picture) {
  DWORD width = 0;
  DWORD height = 0;
  // Fields 2 and 3 lie at reply bytes 12 + 4 * 1 = 16 and 12 + 4 * 2 = 20. Transfer has already
  // checked that the reply holds the 24 bytes this needs.
  GetReplyField(2, &width);
  GetReplyField(3, &height);
  patchJpegFrameSize(picture, static_cast<WORD>(width), static_cast<WORD>(height));
}

CD3kxJpegPicture::CD3kxJpegPicture(CCameraBase& camera)
    : CPictureCmd(camera, Layout{nullptr, 0, kPictureChannel, DEVERR_INVALID_ARGUMENT}) {}

bool CD3kxJpegPicture::AcceptsArgument(const JpegPictureDataEx& data) const {
  return data.resolution >= 0 && data.resolution <= 3;
}

DWORD CD3kxJpegPicture::RequestArgument(const JpegPictureDataEx& data) const {
  return static_cast<DWORD>(data.resolution);
}
