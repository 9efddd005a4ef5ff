/*
 * Provides Windows file mappings on top of POSIX shared memory. Creating or opening a mapping
 * wraps a file descriptor in a section object behind a handle; mapping a view looks that object
 * up, calls mmap and records the address in a process-wide table. Unmapping and size queries work
 * from that table, so they need only the address. Each recorded view shares ownership of its
 * section, and the table's mutex guards the records but is not held during mmap or munmap.
 */
#include "winsys/section.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "named_object_file.h"
#include "posix_error.h"
#include "winsys/errors.h"
#include "winsys/handles.h"

namespace winsys {
namespace {

// View offsets must be multiples of this 64 KiB step, as on Windows: 0x10000 is accepted, 0x1000
// is refused even where the host's pages are 4 KiB.
constexpr std::uint64_t allocationGranularity = 0x10000;

// A section: the named object's file, or a private memory file for an unnamed one. Views keep their
// section alive after its handle is closed, as they do on Windows.
class SectionObject : public KernelObject {
public:
  SectionObject(std::unique_ptr<detail::NamedObjectFile> named, detail::UniqueFd unnamed, std::size_t size,
                bool writable)
      : named_(std::move(named)), unnamed_(std::move(unnamed)), size_(size), writable_(writable) {}

  // One of the two sources is in use: named_ is null for an unnamed section, and unnamed_ is empty
  // for a named one.
  int fd() const { return named_ ? named_->fd() : unnamed_.get(); }
  std::size_t size() const { return size_; }
  bool writable() const { return writable_; }

private:
  std::unique_ptr<detail::NamedObjectFile> named_;
  detail::UniqueFd unnamed_;
  std::size_t size_;
  // Belongs to this object, not to the shared memory: one named section can be open read-only
  // through one handle and writable through another.
  bool writable_;
};

struct View {
  std::shared_ptr<SectionObject> section;
  std::size_t length;
};

struct ViewTable {
  std::mutex mutex;
  // Keyed by the address mmap returned, so an address inside a view, past its start, is not found.
  std::map<std::uintptr_t, View> views;
};

ViewTable& viewTable() {
  static ViewTable* instance = new ViewTable;  // outlives static destructors that unmap views
  return *instance;
}

HANDLE fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

// Moves the file offset, which mmap does not use. A failed seek gives 0: CreateFileMappingA then
// refuses the section as too small, and one opened by OpenFileMappingA has no offset that can be
// mapped.
std::size_t fileSize(int fd) {
  const off_t end = lseek(fd, 0, SEEK_END);
  return end < 0 ? 0 : static_cast<std::size_t>(end);
}

// The caller has checked that size is not zero and fits a signed offset. ftruncate extends the new
// memory file with zeros, so a fresh section reads as zeros.
HANDLE createUnnamed(std::uint64_t size, bool writable) {
  detail::UniqueFd fd(memfd_create("section", MFD_CLOEXEC));
  if (!fd || ftruncate(fd.get(), static_cast<off_t>(size)) != 0) return fail(detail::errorFromErrno(errno));
  SetLastError(ERROR_SUCCESS);
  return insertHandle(std::make_shared<SectionObject>(nullptr, std::move(fd), size, writable));
}

}  // namespace

std::size_t sectionSize(HANDLE mapping) {
  const auto section = lookupHandleAs<SectionObject>(mapping);
  return section ? section->size() : 0;
}

std::size_t viewSize(LPCVOID address) {
  ViewTable& table = viewTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  const auto it = table.views.find(reinterpret_cast<std::uintptr_t>(address));
  return it == table.views.end() ? 0 : it->second.length;
}

}  // namespace winsys

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name) {
  using namespace winsys;
  // The two halves form one 64-bit size: high 1 and low 0x1000 give 0x100001000.
  const std::uint64_t size = (static_cast<std::uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
  // Only sections without a backing file are supported, hence the INVALID_HANDLE_VALUE test. The
  // upper bound keeps the later cast to off_t from turning negative.
  if (file != INVALID_HANDLE_VALUE || size == 0 || (protect != PAGE_READWRITE && protect != PAGE_READONLY) ||
      size > static_cast<std::uint64_t>(PTRDIFF_MAX))
    return fail(ERROR_INVALID_PARAMETER);
  const bool writable = protect == PAGE_READWRITE;
  if (!name || !*name) return createUnnamed(size, writable);

  std::size_t actualSize = 0;
  const std::string path = detail::objectPath(detail::kSectionKind, name);
  // The callback fills actualSize, which is why the section object is built only after acquire has
  // returned. A new file is sized here; an existing one is only measured.
  auto result = detail::NamedObjectFile::acquire(detail::kSectionKind, path, true, [&](int fd, bool created) -> DWORD {
    if (created) {
      if (ftruncate(fd, static_cast<off_t>(size)) != 0) return detail::errorFromErrno(errno);
      actualSize = size;
      return ERROR_SUCCESS;
    }
    actualSize = fileSize(fd);
    // An existing section keeps its creator's size; one smaller than asked is refused, so that no
    // caller can write past its end.
    return actualSize < size ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  });
  if (!result.file) return fail(result.error);
  const DWORD disposition = result.created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS;
  HANDLE handle = insertHandle(
      std::make_shared<SectionObject>(std::move(result.file), detail::UniqueFd(), actualSize, writable));
  // Set after insertHandle so that nothing done there can overwrite it. A caller joining an
  // existing section gets a valid handle together with ERROR_ALREADY_EXISTS.
  SetLastError(disposition);
  return handle;
}

HANDLE OpenFileMappingA(DWORD access, BOOL, LPCSTR name) {
  using namespace winsys;
  if (!name || !*name) return fail(ERROR_INVALID_PARAMETER);
  std::size_t actualSize = 0;
  const std::string path = detail::objectPath(detail::kSectionKind, name);
  auto result = detail::NamedObjectFile::acquire(detail::kSectionKind, path, false, [&](int fd, bool) -> DWORD {
    actualSize = fileSize(fd);
    return ERROR_SUCCESS;
  });
  if (!result.file) return fail(result.error);
  // Only the write bit is kept from access; MapViewOfFile tests it when a writable shared view is
  // asked for.
  const bool writable = (access & FILE_MAP_WRITE) != 0;
  SetLastError(ERROR_SUCCESS);
  return insertHandle(
      std::make_shared<SectionObject>(std::move(result.file), detail::UniqueFd(), actualSize, writable));
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytesToMap) {
  using namespace winsys;
  const auto section = lookupHandleAs<SectionObject>(mapping);
  if (!section) return fail(ERROR_INVALID_HANDLE);
  const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
  if (offset % allocationGranularity != 0) return fail(ERROR_MAPPED_ALIGNMENT);
  // The offset is compared first, so the unsigned subtraction cannot wrap.
  if (offset >= section->size() || bytesToMap > section->size() - offset) return fail(ERROR_ACCESS_DENIED);
  // Zero bytes means the rest of the section: size 0x18000 at offset 0x10000 gives a view of
  // 0x8000.
  const std::size_t length = bytesToMap ? bytesToMap : section->size() - static_cast<std::size_t>(offset);

  int prot = PROT_READ;
  int flags = MAP_SHARED;
  if (access & FILE_MAP_WRITE) {
    if (!section->writable()) return fail(ERROR_ACCESS_DENIED);
    prot |= PROT_WRITE;
  } else if (access == FILE_MAP_COPY) {
    // Writes to a copy view stay in private pages and never reach the section, so this branch does
    // not ask whether the section is writable.
    prot |= PROT_WRITE;
    flags = MAP_PRIVATE;
  } else if (!(access & FILE_MAP_READ)) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  void* address = mmap(nullptr, length, prot, flags, section->fd(), static_cast<off_t>(offset));
  if (address == MAP_FAILED) return fail(detail::errorFromErrno(errno));

  ViewTable& table = viewTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.views[reinterpret_cast<std::uintptr_t>(address)] = View{section, length};
  SetLastError(ERROR_SUCCESS);
  return address;
}

BOOL UnmapViewOfFile(LPCVOID address) {
  using namespace winsys;
  View view;
  {
    ViewTable& table = viewTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.views.find(reinterpret_cast<std::uintptr_t>(address));
    if (it == table.views.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    view = std::move(it->second);
    // The entry goes before munmap: once the range is free, another thread's mmap may get the same
    // address, and a later erase would drop that new view's record. It also makes a second unmap
    // of the address fail with ERROR_INVALID_ADDRESS.
    table.views.erase(it);
  }
  munmap(const_cast<void*>(address), view.length);
  // The section may go with the view: that happens here, outside the table lock.
  view.section.reset();
  return TRUE;
}
