#include "zamo_frame_handover.h"

#include <sched.h>

#include <algorithm>
#include <cstring>

#include "winsys/handles.h"
#include "winsys/section.h"

namespace zamoprotocol {

namespace {
// The data section ends in the hand-over's sequence word: odd while the player writes a frame, moved
// on by two for every frame written. A page that reads the same even word before and after its copy
// has copied one frame whole. The frame bytes stop before it.
constexpr std::size_t kSequenceBytes = sizeof(std::uint64_t);
// Tries before a page gives up on a frame that the player keeps overwriting; it takes the next one.
constexpr int kReadAttempts = 8;

std::size_t frameRoom(std::size_t dataSize) { return dataSize < kSequenceBytes ? 0 : (dataSize - kSequenceBytes) & ~std::size_t{7}; }

std::uint64_t* sequenceWord(char* data, std::size_t dataSize) {
  return dataSize < kSequenceBytes ? nullptr : reinterpret_cast<std::uint64_t*>(data + frameRoom(dataSize));
}

// A mapped view, unmapped when the scope ends.
class View {
public:
  View(HANDLE section, DWORD access)
      : address_(section ? MapViewOfFile(section, access, 0, 0, 0) : nullptr),
        size_(address_ ? winsys::viewSize(address_) : 0) {}
  ~View() {
    if (address_) UnmapViewOfFile(address_);
  }
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  char* bytes() const { return static_cast<char*>(address_); }
  std::size_t size() const { return size_; }

private:
  void* address_;
  std::size_t size_;
};

// An open section handle, closed when the scope ends.
class OpenSection {
public:
  explicit OpenSection(const char* name) : handle_(OpenFileMappingA(FILE_MAP_READ, FALSE, name)) {}
  ~OpenSection() {
    if (handle_) CloseHandle(handle_);
  }
  OpenSection(const OpenSection&) = delete;
  OpenSection& operator=(const OpenSection&) = delete;
  HANDLE get() const { return handle_; }

private:
  HANDLE handle_;
};
}  // namespace

FrameHandOver::FrameHandOver()
    : data_(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kFrameDataSectionSize,
                               kFrameDataSection)),
      size_(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(FrameSizeRecord),
                               kFrameSizeSection)) {
  if (data_) dataView_ = static_cast<char*>(MapViewOfFile(data_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (size_) sizeView_ = static_cast<char*>(MapViewOfFile(size_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  dataViewSize_ = dataView_ ? winsys::viewSize(dataView_) : 0;
  sizeViewSize_ = sizeView_ ? winsys::viewSize(sizeView_) : 0;
  sequence_ = sequenceWord(dataView_, dataViewSize_);
}

FrameHandOver::~FrameHandOver() {
  if (dataView_) UnmapViewOfFile(dataView_);
  if (sizeView_) UnmapViewOfFile(sizeView_);
  if (data_) CloseHandle(data_);
  if (size_) CloseHandle(size_);
}

bool FrameHandOver::publish(const char* bytes, int size, const RECT& shown) {
  if (!dataView_ || !sequence_ || !sizeView_ || sizeViewSize_ < sizeof(FrameSizeRecord)) return false;
  const std::size_t count =
      std::min<std::size_t>(bytes && size > 0 ? static_cast<std::size_t>(size) : 0, frameRoom(dataViewSize_));
  FrameSizeRecord values{static_cast<std::int32_t>(count), shown.left, shown.top, shown.right - shown.left,
                         shown.bottom - shown.top};
  // A player that died while writing left the word odd: the count goes on from the next even one.
  const std::uint64_t before = (__atomic_load_n(sequence_, __ATOMIC_RELAXED) + 1) | 1;
  __atomic_store_n(sequence_, before, __ATOMIC_RELAXED);
  __atomic_thread_fence(__ATOMIC_RELEASE);
  std::memcpy(sizeView_, &values, sizeof values);
  if (count) std::memcpy(dataView_, bytes, count);
  __atomic_store_n(sequence_, before + 1, __ATOMIC_RELEASE);
  return true;
}

namespace {
// The record's count as a reader may trust it: 0 where it lies below 0 or beyond the frame bytes' room.
void checkCount(FrameSizeRecord& record, std::size_t dataSize) {
  if (record.byteCount < 0 || static_cast<std::size_t>(record.byteCount) > dataSize) record.byteCount = 0;
}

// Copies what the record and the bytes hold between two equal even sequence words; a copy that the
// player wrote over meanwhile is taken again. None is left when every try met the player writing.
void copyWholeFrame(const View& data, const View& size, FrameSizeRecord& record, std::vector<char>* bytes) {
  const std::uint64_t* sequence = sequenceWord(data.bytes(), data.size());
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (attempt) sched_yield();
    const std::uint64_t before = __atomic_load_n(sequence, __ATOMIC_ACQUIRE);
    if (before & 1) continue;
    std::memcpy(&record, size.bytes(), sizeof record);
    checkCount(record, frameRoom(data.size()));
    if (bytes) bytes->assign(data.bytes(), data.bytes() + record.byteCount);
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
    if (__atomic_load_n(sequence, __ATOMIC_RELAXED) == before) return;
  }
  record = FrameSizeRecord{};
  if (bytes) bytes->clear();
}

bool readSections(FrameSizeRecord& record, std::vector<char>* bytes) {
  record = FrameSizeRecord{};
  if (bytes) bytes->clear();
  OpenSection dataSection(kFrameDataSection);
  OpenSection sizeSection(kFrameSizeSection);
  View data(dataSection.get(), FILE_MAP_READ);
  View size(sizeSection.get(), FILE_MAP_READ);
  if (!data.bytes() || !size.bytes()) return false;
  if (size.size() < sizeof record || !sequenceWord(data.bytes(), data.size())) return true;
  copyWholeFrame(data, size, record, bytes);
  return true;
}
}  // namespace

bool readFrameHandOver(FrameSizeRecord& record, std::vector<char>& bytes) { return readSections(record, &bytes); }

bool readFrameRecord(FrameSizeRecord& record) { return readSections(record, nullptr); }

}  // namespace zamoprotocol
