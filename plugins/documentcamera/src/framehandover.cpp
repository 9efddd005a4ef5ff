#include "framehandover.h"

#include <cstdint>
#include <cstring>

#include "winsys/handles.h"
#include "winsys/section.h"

const char kFrameDataBlock[] = "ZAMODATA";
const char kFrameSizeBlock[] = "ZAMOSIZE";

namespace {

// A read-only view of a named block, closed with the object.
class BlockView {
public:
  explicit BlockView(const char* name) : mapping_(OpenFileMappingA(FILE_MAP_READ, FALSE, name)) {
    if (mapping_) view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
    if (view_) size_ = winsys::viewSize(view_);
  }
  ~BlockView() {
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
  }
  BlockView(const BlockView&) = delete;
  BlockView& operator=(const BlockView&) = delete;

  const char* bytes() const { return static_cast<const char*>(view_); }
  std::size_t size() const { return size_; }
  bool isMapped() const { return view_ != nullptr; }

private:
  HANDLE mapping_;
  void* view_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

bool readHandedOverFrame(QPixmap& picture) {
  const BlockView data(kFrameDataBlock);
  const BlockView record(kFrameSizeBlock);
  if (!data.isMapped() || !record.isMapped()) return false;
  picture = QPixmap();
  std::int32_t byteCount = 0;
  if (record.size() < sizeof byteCount) return true;
  std::memcpy(&byteCount, record.bytes(), sizeof byteCount);
  // The record comes from another process: a count beyond the data block is not believed.
  if (byteCount <= 0 || static_cast<std::size_t>(byteCount) > data.size()) return true;
  if (!picture.loadFromData(reinterpret_cast<const uchar*>(data.bytes()), static_cast<uint>(byteCount), "JPEG"))
    picture = QPixmap();
  return true;
}
