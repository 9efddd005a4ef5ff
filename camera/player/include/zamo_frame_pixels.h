#pragma once
// The decoded picture of the latest frame, beside the hand-over block, so that the camera page need
// not decode the frame a second time: the section "ZAMOPIXELS" holds a header and the pixels (32 bits
// each, 0xffRRGGBB in native byte order) of the picture decoded from the JPEG bytes whose count and
// hash the header names. No lock between the processes: the writer makes the header's sequence odd
// while it writes; a reader that sees it odd, or changed after its copy, takes nothing and decodes the
// JPEG bytes itself.
#include <cstdint>
#include <functional>
#include <vector>

#include "winsys/types.h"

namespace zamoprotocol {

constexpr const char* kFramePixelsSection = "ZAMOPIXELS";
// Room for pictures up to 2048 x 1536.
constexpr unsigned kFramePixelsSectionSize = 64 + 2048 * 1536 * 4;

// The hash that ties a picture to the JPEG bytes it was decoded from (FNV-1a over 64-bit words, then
// the remaining bytes).
std::uint64_t frameHash(const char* bytes, std::size_t size);

// The writer's side (the player): holds the section for its lifetime.
class FramePixels {
public:
  FramePixels();
  ~FramePixels();
  FramePixels(const FramePixels&) = delete;
  FramePixels& operator=(const FramePixels&) = delete;

  // False, with nothing written, when the picture does not fit or the section cannot be mapped.
  bool publish(const std::uint8_t* bits, int width, int height, int bytesPerLine, std::int32_t jpegBytes,
               std::uint64_t jpegHash);

private:
  HANDLE section_;
  // Mapped for the writer's lifetime: a picture per frame is too much to map anew each time.
  std::uint8_t* view_ = nullptr;
  std::size_t viewSize_ = 0;
};

// Where a reader wants width * height pixels, row after row without padding.
using PixelDestination = std::function<std::uint32_t*(int width, int height)>;

// The reader's side (the camera page): copies the picture decoded from exactly these JPEG bytes, when
// the section holds it whole; false otherwise (no section, another frame, a write in progress, a header
// whose sizes do not fit the section), and then what the destination holds is no picture.
bool readFramePixels(const std::vector<char>& jpeg, const PixelDestination& destination);

// A reader that keeps the section open and mapped from one frame to the next: mapping it anew costs a
// fault per page read. When a read fails on the kept view, the section is opened anew and read once more
// (a writer that came after the one whose section was kept).
class FramePixelsReader {
public:
  FramePixelsReader() = default;
  ~FramePixelsReader();
  FramePixelsReader(const FramePixelsReader&) = delete;
  FramePixelsReader& operator=(const FramePixelsReader&) = delete;

  bool read(const std::vector<char>& jpeg, const PixelDestination& destination);

private:
  bool open();
  void close();

  HANDLE section_ = nullptr;
  const std::uint8_t* view_ = nullptr;
  std::size_t viewSize_ = 0;
};

}  // namespace zamoprotocol
