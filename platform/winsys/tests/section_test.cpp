/*
 * Exercises shared memory sections within one process: creating and opening them by name, mapping
 * them, asking for sizes and releasing them. Handles and views sit in owners that release them at
 * the end of their scope. A section lives until its last handle and view are gone, so the order of
 * the resets decides what a later open finds. GetLastError is read straight after the call it
 * belongs to, before another call can change it.
 */
#include "winsys/section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "owned_handle.h"
#include "winsys/errors.h"
#include "winsys/sync.h"

namespace {

using testenv::OwnedHandle;

// A mapped view that is unmapped when the test leaves its scope.
struct ViewDeleter {
  void operator()(void* address) const {
    if (address) UnmapViewOfFile(address);
  }
};
using OwnedView = std::unique_ptr<unsigned char, ViewDeleter>;

OwnedHandle createSection(const char* name, DWORD size) {
  return OwnedHandle(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name));
}

// A length of 0 maps everything from the offset to the section's end. A failed map gives an empty
// owner, which callers test before reading.
OwnedView mapWhole(HANDLE section, DWORD access = FILE_MAP_ALL_ACCESS) {
  return OwnedView(static_cast<unsigned char*>(MapViewOfFile(section, access, 0, 0, 0)));
}

bool allZero(const unsigned char* bytes, std::size_t size) {
  return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}

TEST(Section, NewIsZeroFilledAndAnExistingOneKeepsItsCreatorsSize) {
  OwnedHandle creator = createSection("frames", 5000);
  ASSERT_TRUE(creator);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(winsys::sectionSize(creator.get()), 5000u);
  OwnedView view = mapWhole(creator.get());
  ASSERT_TRUE(view);
  EXPECT_EQ(winsys::viewSize(view.get()), 5000u);
  EXPECT_TRUE(allZero(view.get(), 5000));
  // Bytes 4990 to 4993 lie beyond the first 4096-byte page, so finding them again through a handle
  // that asked for 1 byte shows that the whole section was mapped.
  std::memcpy(view.get() + 4990, "tail", 4);

  struct Case {
    const char* name;
    DWORD size;
    bool opens;
  } cases[] = {
      {"frames", 1, true},
      {"frames", 5000, true},
      {"Global\\frames", 100, true},
      {"Local\\frames", 100, true},
      {"frames", 5001, false},  // never hand out fewer bytes than asked for
  };
  // The size asked for is a minimum: 1 and 100 open the existing 5000 bytes, while 5001 is
  // refused. Each round's handle and view are released before the next, and creator keeps the
  // section alive throughout.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
    OwnedHandle other = createSection(c.name, c.size);
    if (!c.opens) {
      EXPECT_FALSE(other);
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
      continue;
    }
    ASSERT_TRUE(other);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(winsys::sectionSize(other.get()), 5000u);
    OwnedView otherView = mapWhole(other.get());
    ASSERT_TRUE(otherView);
    EXPECT_EQ(std::memcmp(otherView.get() + 4990, "tail", 4), 0);
  }
}

TEST(Section, LivesWhileAHandleOrViewIsOpenAndIsGoneAfterTheLastClose) {
  OwnedHandle first = createSection("block", 100);
  ASSERT_TRUE(first);
  OwnedView view = mapWhole(first.get());
  ASSERT_TRUE(view);
  view.get()[0] = 7;
  // Closes the only handle; from here the view alone keeps the section and its name.
  first.reset();

  OwnedHandle reopened(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "block"));
  ASSERT_TRUE(reopened) << "a view keeps its section";
  // The temporary view is unmapped at the end of this statement, so it does not keep the section
  // alive past the resets below.
  EXPECT_EQ(mapWhole(reopened.get()).get()[0], 7);
  reopened.reset();
  view.reset();

  EXPECT_FALSE(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "block"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Asking for more than the old 100 bytes would fail if the first section still existed, so
  // success here means a new one.
  OwnedHandle again = createSection("block", 300);
  ASSERT_TRUE(again);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(winsys::sectionSize(again.get()), 300u);
  EXPECT_TRUE(allZero(mapWhole(again.get()).get(), 300));
}

TEST(Section, AccessOfHandlesAndViews) {
  OwnedHandle writer = createSection("shared", 64);
  OwnedView writerView = mapWhole(writer.get());
  ASSERT_TRUE(writerView);
  std::memcpy(writerView.get(), "hello", 5);

  OwnedHandle reader(OpenFileMappingA(FILE_MAP_READ, FALSE, "shared"));
  ASSERT_TRUE(reader);
  EXPECT_EQ(winsys::sectionSize(reader.get()), 64u);
  // The handle was opened for reading only, and a view cannot gain more access than its handle
  // has.
  EXPECT_FALSE(MapViewOfFile(reader.get(), FILE_MAP_WRITE, 0, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  OwnedView readView = mapWhole(reader.get(), FILE_MAP_READ);
  ASSERT_TRUE(readView);
  EXPECT_EQ(std::memcmp(readView.get(), "hello", 5), 0);

  // A copy-on-write view keeps its changes to itself.
  OwnedView copy = mapWhole(reader.get(), FILE_MAP_COPY);
  ASSERT_TRUE(copy);
  // Copy-on-write needs only read access to the section, because the change goes to a private
  // page; the writer's view still starts with h.
  copy.get()[0] = 'J';
  EXPECT_EQ(writerView.get()[0], 'h');

  // The view's size is the 5 bytes asked for, not the page that backs them.
  OwnedView part(static_cast<unsigned char*>(MapViewOfFile(writer.get(), FILE_MAP_READ, 0, 0, 5)));
  EXPECT_EQ(winsys::viewSize(part.get()), 5u);
}

TEST(Section, UnnamedSectionsArePrivate) {
  OwnedHandle a(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr));
  OwnedHandle b(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, ""));
  ASSERT_TRUE(a && b);
  OwnedView a1 = mapWhole(a.get()), a2 = mapWhole(a.get()), b1 = mapWhole(b.get());
  ASSERT_TRUE(a1 && a2 && b1);
  // Two views of one handle show the same bytes, while the other section keeps its zero at the
  // same offset.
  a1.get()[10] = 42;
  EXPECT_EQ(a2.get()[10], 42);
  EXPECT_EQ(b1.get()[10], 0);
}

// Each call's error number, or 0 when it succeeded.
DWORD createError(HANDLE file, DWORD protect, DWORD sizeLow) {
  // The name differs from the args section that the test keeps open, so a call that wrongly
  // succeeded would not merely be opening that one.
  OwnedHandle section(CreateFileMappingA(file, nullptr, protect, 0, sizeLow, "args2"));
  return section ? 0 : GetLastError();
}

DWORD mapError(HANDLE section, DWORD access, DWORD offset, SIZE_T bytes) {
  OwnedView view(static_cast<unsigned char*>(MapViewOfFile(section, access, 0, offset, bytes)));
  return view ? 0 : GetLastError();
}

TEST(Section, RefusesBadArguments) {
  OwnedHandle section = createSection("args", 4096);
  OwnedHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(section && event);
  struct Case {
    const char* what;
    DWORD error;
    DWORD expected;
  };
  // The calls run while the table is built, and the loop below compares their results. Offset 2048
  // fails for its alignment, while 0x10000 is aligned and fails because it lies beyond the 4096
  // bytes. A length of 4097 is one byte too many, and 4096 just fits.
  const Case cases[] = {
      {"file-backed", createError(event.get(), PAGE_READWRITE, 10), ERROR_INVALID_PARAMETER},
      {"size 0", createError(INVALID_HANDLE_VALUE, PAGE_READWRITE, 0), ERROR_INVALID_PARAMETER},
      {"executable", createError(INVALID_HANDLE_VALUE, 0x40, 10), ERROR_INVALID_PARAMETER},
      {"view of an event", mapError(event.get(), FILE_MAP_READ, 0, 0), ERROR_INVALID_HANDLE},
      {"unaligned offset", mapError(section.get(), FILE_MAP_READ, 2048, 0), ERROR_MAPPED_ALIGNMENT},
      {"past the end", mapError(section.get(), FILE_MAP_READ, 0, 4097), ERROR_ACCESS_DENIED},
      {"offset at the end", mapError(section.get(), FILE_MAP_READ, 0x10000, 0), ERROR_ACCESS_DENIED},
      {"no access", mapError(section.get(), 0, 0, 0), ERROR_INVALID_PARAMETER},
      {"whole", mapError(section.get(), FILE_MAP_READ, 0, 4096), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error, c.expected) << c.what;

  // The address of a local variable is valid memory but not the start of a view, so it must be
  // refused rather than unmapped.
  EXPECT_FALSE(UnmapViewOfFile(&section));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
  EXPECT_FALSE(OpenFileMappingA(FILE_MAP_READ, FALSE, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The size queries answer 0 for a handle or address of the wrong kind, so 0 never stands for a
  // real section here: creating one of size 0 is refused above.
  EXPECT_EQ(winsys::sectionSize(event.get()), 0u);
  EXPECT_EQ(winsys::viewSize(&section), 0u);
}

}  // namespace
