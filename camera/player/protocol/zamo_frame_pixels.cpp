#include "zamo_frame_pixels.h"

#include <array>
#include <atomic>
#include <mutex>

#include "winsys/handles.h"
#include "winsys/process_liveness.h"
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

// A page's claim on a slot names the page's process, so that the claim ends with that process even
// when it dies holding the picture. Each picture taken has a claim of its own.
constexpr int kClaimsPerSlot = 16;
using Claim = winsys::ProcessIdentity;  // 0: free

// Written by the player alone, except readerClaims, which the pages take and give back. A slot's info
// changes only while the slot is free.
struct Header {
  std::uint64_t published;
  Claim readerClaims[kFramePixelsSlots][kClaimsPerSlot];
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

bool exchange(Claim& claim, Claim expected, Claim desired) {
  return __atomic_compare_exchange_n(&claim, &expected, desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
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
  Claim* claims(int slot) const { return header->readerClaims[slot]; }

  // A claim of this process on the slot: its index, or -1 when every claim of the slot is taken.
  int claim(int slot) {
    const Claim self = winsys::currentProcessIdentity();
    for (int pass = 0; pass < 2; ++pass) {
      for (int index = 0; index < kClaimsPerSlot; ++index)
        if (exchange(claims(slot)[index], 0, self)) return index;
      clearDeadClaims(slot);
    }
    return -1;
  }

  // Whether any page claims the slot; where forget is set, claims of processes that ended do not count
  // and are cleared.
  bool claimed(int slot, bool forget) {
    bool any = false;
    for (int index = 0; index < kClaimsPerSlot; ++index) {
      const Claim owner = load(claims(slot)[index]);
      if (owner == 0) continue;
      if (forget && !winsys::processAlive(owner) && exchange(claims(slot)[index], owner, 0)) continue;
      any = true;
    }
    return any;
  }
  void clearDeadClaims(int slot) { claimed(slot, true); }

  void release(int slot, int claimIndex) {
    if (writer) writerClaims[slot].fetch_sub(1);
    else exchange(claims(slot)[claimIndex], winsys::currentProcessIdentity(), 0);
  }
};

namespace {

// What a picture over a slot keeps: the mapping, and its hold on the slot until the last copy goes.
struct SlotHold {
  std::shared_ptr<PixelsMapping> mapping;
  int slot;
  int claim;
};

void releaseHold(void* info) {
  auto* hold = static_cast<SlotHold*>(info);
  hold->mapping->release(hold->slot, hold->claim);
  delete hold;
}

QImage pictureOver(const std::shared_ptr<PixelsMapping>& mapping, int slot, int claim, int width, int height) {
  auto* hold = new SlotHold{mapping, slot, claim};
  const int bytesPerLine = width * 4;
  QImage picture = mapping->writer
                       ? QImage(mapping->slot(slot), width, height, bytesPerLine, QImage::Format_RGB32, releaseHold, hold)
                       : QImage(static_cast<const uchar*>(mapping->slot(slot)), width, height, bytesPerLine,
                                QImage::Format_RGB32, releaseHold, hold);
  if (picture.isNull()) releaseHold(hold);
  return picture;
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
  if (!mapping_ || !frameSizeAllowed(size.width(), size.height())) return QImage();
  Header& header = *mapping_->header;
  // The pages' claims are taken as they stand first; only when they leave no slot free are the claims
  // of pages that died looked for and cleared.
  for (const bool forgetTheDead : {false, true}) {
    for (int slot = 0; slot < kFramePixelsSlots; ++slot) {
      int free = 0;
      if (!mapping_->writerClaims[slot].compare_exchange_strong(free, 1)) continue;
      // Taken after the claim: a page that claimed the slot before sees it count, one that comes later
      // finds the slot no longer published.
      if (slotOf(load(header.published)) == slot || mapping_->claimed(slot, forgetTheDead)) {
        mapping_->release(slot, -1);
        continue;
      }
      header.info[slot] = SlotInfo{size.width(), size.height()};
      return pictureOver(mapping_, slot, -1, size.width(), size.height());
    }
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
    const int claim = mapping->claim(slot);
    if (claim < 0) return QImage();
    if (load(header.published) != word) {
      mapping->release(slot, claim);
      continue;
    }
    const SlotInfo info = header.info[slot];
    if (!frameSizeAllowed(info.width, info.height)) {
      mapping->release(slot, claim);
      return QImage();
    }
    return pictureOver(mapping, slot, claim, info.width, info.height);
  }
  return QImage();
}

}  // namespace zamoprotocol
