#include "zamo_frame_handover.h"

#include <algorithm>
#include <cstring>

#include "winsys/handles.h"
#include "winsys/section.h"

namespace zamoprotocol {

namespace {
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
}

FrameHandOver::~FrameHandOver() {
  if (dataView_) UnmapViewOfFile(dataView_);
  if (sizeView_) UnmapViewOfFile(sizeView_);
  if (data_) CloseHandle(data_);
  if (size_) CloseHandle(size_);
}

bool FrameHandOver::publish(const char* bytes, int size, const RECT& shown) {
  if (!dataView_ || !sizeView_ || sizeViewSize_ < sizeof(FrameSizeRecord)) return false;
  const std::size_t count = std::min<std::size_t>(bytes && size > 0 ? static_cast<std::size_t>(size) : 0, dataViewSize_);
  FrameSizeRecord values{static_cast<std::int32_t>(count), shown.left, shown.top, shown.right - shown.left,
                         shown.bottom - shown.top};
  std::memcpy(sizeView_, &values, sizeof values);
  if (count) std::memcpy(dataView_, bytes, count);
  return true;
}

namespace {
// The record's count as a reader may trust it: 0 where it lies below 0 or beyond the data section.
void checkCount(FrameSizeRecord& record, std::size_t dataSize) {
  if (record.byteCount < 0 || static_cast<std::size_t>(record.byteCount) > dataSize) record.byteCount = 0;
}
}  // namespace

bool readFrameHandOver(FrameSizeRecord& record, std::vector<char>& bytes) {
  record = FrameSizeRecord{};
  bytes.clear();
  OpenSection dataSection(kFrameDataSection);
  OpenSection sizeSection(kFrameSizeSection);
  View data(dataSection.get(), FILE_MAP_READ);
  View size(sizeSection.get(), FILE_MAP_READ);
  if (!data.bytes() || !size.bytes()) return false;
  if (size.size() < sizeof record) return true;
  std::memcpy(&record, size.bytes(), sizeof record);
  checkCount(record, data.size());
  bytes.assign(data.bytes(), data.bytes() + record.byteCount);
  return true;
}

bool readFrameRecord(FrameSizeRecord& record) {
  record = FrameSizeRecord{};
  OpenSection dataSection(kFrameDataSection);
  OpenSection sizeSection(kFrameSizeSection);
  if (!dataSection.get()) return false;
  View size(sizeSection.get(), FILE_MAP_READ);
  if (!size.bytes()) return false;
  if (size.size() < sizeof record) return true;
  std::memcpy(&record, size.bytes(), sizeof record);
  checkCount(record, winsys::sectionSize(dataSection.get()));
  return true;
}

}  // namespace zamoprotocol
