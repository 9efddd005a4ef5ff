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

class Mapped {
public:
  Mapped(HANDLE section, DWORD access) : address_(section ? MapViewOfFile(section, access, 0, 0, 0) : nullptr) {}
  ~Mapped() {
    if (address_) UnmapViewOfFile(address_);
  }
  Mapped(const Mapped&) = delete;
  Mapped& operator=(const Mapped&) = delete;
  std::uint8_t* bytes() const { return static_cast<std::uint8_t*>(address_); }
  std::size_t size() const { return address_ ? winsys::viewSize(address_) : 0; }

private:
  void* address_;
};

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

bool readFramePixels(const std::vector<char>& jpeg, const PixelDestination& destination) {
  const HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, kFramePixelsSection);
  if (!section) return false;
  bool ok = false;
  {
    Mapped view(section, FILE_MAP_READ);
    const std::uint32_t before = view.bytes() && view.size() >= kPixelsOffset ? loadSequence(view.bytes()) : 1u;
    Header header{};
    if ((before & 1u) == 0) std::memcpy(&header, view.bytes(), sizeof header);
    if ((before & 1u) == 0 && header.jpegBytes == static_cast<std::int32_t>(jpeg.size()) &&
        fits(header.width, header.height, view.size()) && header.jpegHash == frameHash(jpeg.data(), jpeg.size())) {
      if (std::uint32_t* pixels = destination(header.width, header.height)) {
        std::memcpy(pixels, view.bytes() + kPixelsOffset, static_cast<std::size_t>(header.width) * header.height * 4);
        ok = loadSequence(view.bytes()) == before;
      }
    }
  }
  CloseHandle(section);
  return ok;
}

}  // namespace zamoprotocol
