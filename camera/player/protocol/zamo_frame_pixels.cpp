#include "zamo_frame_pixels.h"

#include <array>
#include <atomic>
#include <mutex>

#include "winsys/handles.h"
#include "winsys/section.h"

namespace zamoprotocol {
namespace {

// The header lies in the section's first 64 KiB (the granularity of views), the slots after it.
constexpr std::size_t kHeaderBytes = 64 * 1024;
constexpr std::size_t kSlotBytes = static_cast<std::size_t>(kFramePixelsMaxWidth) * kFramePixelsMaxHeight * 4;
constexpr std::size_t kSectionBytes = kHeaderBytes + kFramePixelsSlots * kSlotBytes;
static_assert(kSlotBytes % kHeaderBytes == 0, "slots start on view boundaries");
static_assert(kSectionBytes <= 0xFFFFFFFFu, "the section's size fits its 32-bit size argument");

struct SlotInfo {
  std::int32_t width;
  std::int32_t height;
};

// Written by the player alone, except readerClaims, which the pages count up and down. A slot's info
// changes only while the slot is free.
struct Header {
  std::uint64_t published;
  std::uint32_t readerClaims[kFramePixelsSlots];
  SlotInfo info[kFramePixelsSlots];
};
static_assert(sizeof(Header) <= kHeaderBytes, "the header fits its view");

// The published word: the serial of the publication (upper half), the JPEG byte count (28 bits) and the
// slot plus one (4 bits, 0 for none). A new serial per publication: a reader that sees the same word
// before and after taking its claim knows that nothing was published in between.
constexpr std::uint64_t kCountLimit = 1u << 28;
std::uint64_t pack(std::uint32_t serial, std::uint32_t jpegBytes, int slot) {
  return (static_cast<std::uint64_t>(serial) << 32) | (static_cast<std::uint64_t>(jpegBytes) << 4) |
         static_cast<std::uint64_t>(slot + 1);
}
int slotOf(std::uint64_t word) { return static_cast<int>(word & 0xF) - 1; }
std::int32_t countOf(std::uint64_t word) { return static_cast<std::int32_t>((word >> 4) & (kCountLimit - 1)); }
std::uint32_t serialOf(std::uint64_t word) { return static_cast<std::uint32_t>(word >> 32); }

template <class T>
T load(const T& value) {
  return __atomic_load_n(&value, __ATOMIC_SEQ_CST);
}

}  // namespace

// One mapping of the section: the header read and written, the slots as the side may use them. The
// player's own holds on its slots are counted here, in the process: a player that dies leaves none.
struct PixelsMapping {
  HANDLE section = nullptr;
  Header* header = nullptr;
  std::uint8_t* pixels = nullptr;
  bool writer = false;
  std::array<std::atomic<int>, kFramePixelsSlots> writerClaims{};

  ~PixelsMapping() {
    if (pixels) UnmapViewOfFile(pixels);
    if (header) UnmapViewOfFile(header);
    if (section) CloseHandle(section);
  }

  bool map(HANDLE opened, bool forWriting) {
    section = opened;
    writer = forWriting;
    if (!section || winsys::sectionSize(section) < kSectionBytes) return false;
    header = static_cast<Header*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, kHeaderBytes));
    // The page never writes pixels: its view of the slots is read-only.
    pixels = static_cast<std::uint8_t*>(MapViewOfFile(section, forWriting ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ, 0,
                                                     static_cast<DWORD>(kHeaderBytes), kSectionBytes - kHeaderBytes));
    return header && pixels;
  }

  std::uint8_t* slot(int index) const { return pixels + kSlotBytes * static_cast<std::size_t>(index); }
  std::uint32_t& readerClaims(int index) const { return header->readerClaims[index]; }

  void release(int index) {
    if (writer) writerClaims[index].fetch_sub(1);
    else __atomic_fetch_sub(&readerClaims(index), 1u, __ATOMIC_SEQ_CST);
  }
};

namespace {

// What a picture over a slot keeps: the mapping, and its hold on the slot until the last copy goes.
struct SlotHold {
  std::shared_ptr<PixelsMapping> mapping;
  int slot;
};

void releaseHold(void* info) {
  auto* hold = static_cast<SlotHold*>(info);
  hold->mapping->release(hold->slot);
  delete hold;
}

QImage pictureOver(const std::shared_ptr<PixelsMapping>& mapping, int slot, int width, int height) {
  auto* hold = new SlotHold{mapping, slot};
  const int bytesPerLine = width * 4;
  QImage picture = mapping->writer
                       ? QImage(mapping->slot(slot), width, height, bytesPerLine, QImage::Format_RGB32, releaseHold, hold)
                       : QImage(static_cast<const uchar*>(mapping->slot(slot)), width, height, bytesPerLine,
                                QImage::Format_RGB32, releaseHold, hold);
  if (picture.isNull()) releaseHold(hold);
  return picture;
}

bool fits(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kFramePixelsMaxWidth && height <= kFramePixelsMaxHeight;
}

// All writers of a process share one mapping: their holds on the slots must be counted together.
std::shared_ptr<PixelsMapping> writerMapping() {
  static std::mutex guard;
  static std::weak_ptr<PixelsMapping> shared;
  std::lock_guard<std::mutex> lock(guard);
  if (std::shared_ptr<PixelsMapping> existing = shared.lock()) return existing;
  auto mapping = std::make_shared<PixelsMapping>();
  if (!mapping->map(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                       static_cast<DWORD>(kSectionBytes), kFramePixelsSection),
                    true))
    return nullptr;
  shared = mapping;
  return mapping;
}

}  // namespace

FramePixels::FramePixels() : mapping_(writerMapping()) { publishNone(); }

FramePixels::~FramePixels() { publishNone(); }

QImage FramePixels::reserve(const QSize& size) {
  if (!mapping_ || !fits(size.width(), size.height())) return QImage();
  Header& header = *mapping_->header;
  for (int slot = 0; slot < kFramePixelsSlots; ++slot) {
    int free = 0;
    if (!mapping_->writerClaims[slot].compare_exchange_strong(free, 1)) continue;
    // Taken after the claim: a page that claimed the slot before sees it count, one that comes later
    // finds the slot no longer published.
    if (slotOf(load(header.published)) == slot || load(mapping_->readerClaims(slot)) != 0) {
      mapping_->release(slot);
      continue;
    }
    header.info[slot] = SlotInfo{size.width(), size.height()};
    return pictureOver(mapping_, slot, size.width(), size.height());
  }
  return QImage();
}

bool FramePixels::publish(const QImage& picture, std::int32_t jpegBytes) {
  if (!mapping_) return false;
  const uchar* bits = picture.constBits();
  int slot = -1;
  for (int index = 0; index < kFramePixelsSlots && bits; ++index)
    if (bits == mapping_->slot(index)) slot = index;
  const SlotInfo expected{picture.width(), picture.height()};
  if (slot < 0 || jpegBytes < 0 || static_cast<std::uint64_t>(jpegBytes) >= kCountLimit ||
      mapping_->header->info[slot].width != expected.width || mapping_->header->info[slot].height != expected.height) {
    publishNone();
    return false;
  }
  Header& header = *mapping_->header;
  __atomic_store_n(&header.published, pack(serialOf(load(header.published)) + 1, static_cast<std::uint32_t>(jpegBytes), slot),
                   __ATOMIC_SEQ_CST);
  return true;
}

void FramePixels::publishNone() {
  if (!mapping_) return;
  Header& header = *mapping_->header;
  __atomic_store_n(&header.published, pack(serialOf(load(header.published)) + 1, 0, -1), __ATOMIC_SEQ_CST);
}

FramePixelsReader::FramePixelsReader() = default;
FramePixelsReader::~FramePixelsReader() = default;

QImage FramePixelsReader::take(std::int32_t jpegBytes) {
  if (!mapping_) {
    auto mapping = std::make_shared<PixelsMapping>();
    if (!mapping->map(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kFramePixelsSection), false)) return QImage();
    mapping_ = std::move(mapping);
  }
  return takeFrom(mapping_, jpegBytes);
}

QImage FramePixelsReader::takeFrom(const std::shared_ptr<PixelsMapping>& mapping, std::int32_t jpegBytes) {
  const Header& header = *mapping->header;
  // A publication between the two looks at the word: try again, a few times at most.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::uint64_t word = load(header.published);
    const int slot = slotOf(word);
    if (slot < 0 || slot >= kFramePixelsSlots || countOf(word) != jpegBytes) return QImage();
    __atomic_fetch_add(&mapping->readerClaims(slot), 1u, __ATOMIC_SEQ_CST);
    if (load(header.published) != word) {
      mapping->release(slot);
      continue;
    }
    const SlotInfo info = header.info[slot];
    if (!fits(info.width, info.height)) {
      mapping->release(slot);
      return QImage();
    }
    return pictureOver(mapping, slot, info.width, info.height);
  }
  return QImage();
}

}  // namespace zamoprotocol
