#pragma once
// Named sections (file mappings backed by the paging file).
//
// A section is a file in the runtime folder, mapped with mmap. A new one is zero-filled; an existing
// one keeps its creator's size (CreateFileMappingA then sets ERROR_ALREADY_EXISTS). It lives while
// any handle or view of it is open in any process; after the last close the name is free again, and
// a file left behind by a process that died counts as gone. Sections without a name are private to
// the process.
#include <cstddef>

#include "winsys/types.h"

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD FILE_MAP_COPY = 0x0001;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// Only INVALID_HANDLE_VALUE (paging-file backed) is supported as file; protect is PAGE_READWRITE or
// PAGE_READONLY; the size must not be 0. An existing section smaller than the size asked for is
// refused with ERROR_INVALID_PARAMETER, so that nobody is handed fewer bytes than they asked for.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name);
// Opens an existing section; ERROR_FILE_NOT_FOUND when there is none. FILE_MAP_READ alone gives a
// handle whose views can only be read.
HANDLE OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name);
// bytesToMap 0 maps the whole section from the offset (a multiple of 64 KiB). A view opened with
// FILE_MAP_READ only is mapped read-only, FILE_MAP_COPY alone copy-on-write.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytesToMap);
// Fails with ERROR_INVALID_ADDRESS for an address where no view starts.
BOOL UnmapViewOfFile(LPCVOID address);

namespace winsys {
// The real size of a section (what its creator gave it), 0 for a handle that is not a section.
std::size_t sectionSize(HANDLE mapping);
// The size of the mapped view that starts at address, 0 when none does.
std::size_t viewSize(LPCVOID address);
}  // namespace winsys
