#include "zamo_frame_pixels.h"

#include <cstring>

#include "winsys/handles.h"
#include "winsys/section.h"

namespace zamoprotocol {
namespace {

constexpr std::size_t kPixelsOffset = 64;

struct Header {
  std::uint32_t sequence;
  std::int32_t jpegBytes;
  std::uint64_t jpegHash;
  std::int32_t width;
  std::int32_t height;
};

std::uint32_t loadSequence(const void* header) {
  return __atomic_load_n(static_cast<const std::uint32_t*>(header), __ATOMIC_ACQUIRE);
}

void storeSequence(void* header, std::uint32_t value) {
  __atomic_store_n(static_cast<std::uint32_t*>(header), value, __ATOMIC_RELEASE);
}

bool fits(std::int64_t width, std::int64_t height, std::size_t sectionSize) {
  return width > 0 && height > 0 && kPixelsOffset + width * height * 4 <= static_cast<std::int64_t>(sectionSize);
}

}  // namespace

std::uint64_t frameHash(const char* bytes, std::size_t size) {
  constexpr std::uint64_t kPrime = 1099511628211ull;
  std::uint64_t hash = 1469598103934665603ull;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    hash = (hash ^ word) * kPrime;
  }
  for (; i < size; ++i) hash = (hash ^ static_cast<std::uint8_t>(bytes[i])) * kPrime;
  return hash;
}

FramePixels::FramePixels()
    : section_(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kFramePixelsSectionSize,
                                  kFramePixelsSection)) {
  if (!section_) return;
  view_ = static_cast<std::uint8_t*>(MapViewOfFile(section_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  viewSize_ = view_ ? winsys::viewSize(view_) : 0;
}

FramePixels::~FramePixels() {
  if (view_) UnmapViewOfFile(view_);
  if (section_) CloseHandle(section_);
}

bool FramePixels::publish(const std::uint8_t* bits, int width, int height, int bytesPerLine, std::int32_t jpegBytes,
                          std::uint64_t jpegHash) {
  if (!view_ || !bits || !fits(width, height, viewSize_)) return false;
  const std::uint32_t sequence = loadSequence(view_) | 1u;
  storeSequence(view_, sequence);
  const Header header{sequence, jpegBytes, jpegHash, width, height};
  std::memcpy(view_, &header, sizeof header);
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(view_ + kPixelsOffset + row * y, bits + static_cast<std::size_t>(bytesPerLine) * y, row);
  storeSequence(view_, sequence + 1);
  return true;
}

namespace {

// The picture in a mapped section, when it is the one decoded from these bytes and was read whole.
bool readView(const std::uint8_t* view, std::size_t size, const std::vector<char>& jpeg,
              const PixelDestination& destination) {
  if (!view || size < kPixelsOffset) return false;
  const std::uint32_t before = loadSequence(view);
  if (before & 1u) return false;
  Header header{};
  std::memcpy(&header, view, sizeof header);
  if (header.jpegBytes != static_cast<std::int32_t>(jpeg.size()) || !fits(header.width, header.height, size) ||
      header.jpegHash != frameHash(jpeg.data(), jpeg.size()))
    return false;
  std::uint32_t* pixels = destination(header.width, header.height);
  if (!pixels) return false;
  std::memcpy(pixels, view + kPixelsOffset, static_cast<std::size_t>(header.width) * header.height * 4);
  return loadSequence(view) == before;
}

}  // namespace

bool readFramePixels(const std::vector<char>& jpeg, const PixelDestination& destination) {
  FramePixelsReader reader;
  return reader.read(jpeg, destination);
}

FramePixelsReader::~FramePixelsReader() { close(); }

bool FramePixelsReader::read(const std::vector<char>& jpeg, const PixelDestination& destination) {
  if (view_ && readView(view_, viewSize_, jpeg, destination)) return true;
  close();
  return open() && readView(view_, viewSize_, jpeg, destination);
}

bool FramePixelsReader::open() {
  section_ = OpenFileMappingA(FILE_MAP_READ, FALSE, kFramePixelsSection);
  if (!section_) return false;
  view_ = static_cast<const std::uint8_t*>(MapViewOfFile(section_, FILE_MAP_READ, 0, 0, 0));
  viewSize_ = view_ ? winsys::viewSize(view_) : 0;
  return view_ != nullptr;
}

void FramePixelsReader::close() {
  if (view_) UnmapViewOfFile(view_);
  if (section_) CloseHandle(section_);
  view_ = nullptr;
  viewSize_ = 0;
  section_ = nullptr;
}

}  // namespace zamoprotocol
