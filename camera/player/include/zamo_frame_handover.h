#pragma once
// The frame hand-over block: the JPEG bytes of the latest frame in the section "ZAMODATA" and their
// count and the displayed picture rectangle in the section "ZAMOSIZE". Written by the player, read
// by the camera page of the host; no lock between the two processes.
#include <cstdint>
#include <vector>

#include "winsys/rect.h"
#include "winsys/types.h"

namespace zamoprotocol {

constexpr const char* kFrameDataSection = "ZAMODATA";
constexpr unsigned kFrameDataSectionSize = 10000000;
// The data section's last 8 bytes hold the hand-over's sequence word, which lets a reader tell a
// frame copied whole from one the player wrote over meanwhile; the frame bytes fit in front of it.
constexpr unsigned kFrameDataRoom = kFrameDataSectionSize - 8;
constexpr const char* kFrameSizeSection = "ZAMOSIZE";

// Five little-endian int32 values.
struct FrameSizeRecord {
  std::int32_t byteCount;
  std::int32_t imageLeft;
  std::int32_t imageTop;
  std::int32_t imageWidth;
  std::int32_t imageHeight;
};
static_assert(sizeof(FrameSizeRecord) == 20, "the record is five int32 values");

// The writer's side: holds both sections, mapped, for its lifetime (creating them, or opening the
// existing ones of the name): mapping them anew for each frame costs a page fault per page written.
class FrameHandOver {
public:
  FrameHandOver();
  ~FrameHandOver();
  FrameHandOver(const FrameHandOver&) = delete;
  FrameHandOver& operator=(const FrameHandOver&) = delete;

  // Writes the record (the byte count cut to the frame bytes' room) and then the bytes, between two
  // moves of the sequence word. False,
  // with nothing written, when a section is missing or cannot be mapped.
  bool publish(const char* bytes, int size, const RECT& shown);

  HANDLE dataSection() const { return data_; }
  HANDLE sizeSection() const { return size_; }

private:
  HANDLE data_;
  HANDLE size_;
  char* dataView_ = nullptr;
  std::size_t dataViewSize_ = 0;
  char* sizeView_ = nullptr;
  std::size_t sizeViewSize_ = 0;
  std::uint64_t* sequence_ = nullptr;
};

// The reader's side (the camera page, and tests of the player): opens both sections by name and
// copies the record and the bytes it announces, both of one frame: a copy that the player wrote over
// meanwhile is taken again, a few times at most, and then none is taken. The record comes from
// another process: a byte count below 0 or beyond the frame bytes' room announces no frame, and a
// size section shorter than the record holds none; then nothing is copied and record.byteCount is 0.
// False, with nothing read, when either section is missing or cannot be mapped.
bool readFrameHandOver(FrameSizeRecord& record, std::vector<char>& bytes);
// The record alone, as readFrameHandOver reads and checks it, without the bytes.
bool readFrameRecord(FrameSizeRecord& record);

}  // namespace zamoprotocol
