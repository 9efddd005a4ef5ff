/*
 * Checks the answers of the version, computer name and user name calls. The version tests fill in
 * a record's size field first, since the call accepts or refuses the record by it. The name tests
 * take the expected text from the host through gethostname and getpwuid, then repeat the call with
 * a size that leaves no room for the terminator.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "winsys/errors.h"
#include "winsys/names.h"
#include "winsys/version.h"

namespace {

TEST(Version, BasicAndExtendedRecordsAnswerTheFixedVersion) {
  OSVERSIONINFOEXA extended{};
  extended.dwOSVersionInfoSize = sizeof extended;
  // A non-zero start shows that the call itself clears the field.
  extended.wReserved = 0x55;
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended)));
  EXPECT_EQ(extended.dwMajorVersion, 6u);
  EXPECT_EQ(extended.dwMinorVersion, 1u);
  EXPECT_EQ(extended.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(extended.wProductType, VER_NT_WORKSTATION);
  EXPECT_EQ(extended.wReserved, 0);

  OSVERSIONINFOW wide{};
  wide.dwOSVersionInfoSize = sizeof wide;
  ASSERT_TRUE(GetVersionExW(&wide));
  EXPECT_EQ(wide.dwMajorVersion, 6u);
  // Five DWORDs make 20 bytes and 128 two-byte characters make 256, together 276.
  EXPECT_EQ(wide.dwOSVersionInfoSize, 276u);
}

TEST(Version, WrongRecordSizesFail) {
  // The basic narrow record takes 20 + 128 = 148 bytes; 147 and 149 miss it by one, and 276 is the
  // basic wide record.
  const DWORD sizes[] = {0, 147, 149, 276};
  for (DWORD size : sizes) {
    OSVERSIONINFOEXW record{};
    record.dwOSVersionInfoSize = size;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&record))) << size;
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  }
  OSVERSIONINFOA narrow{};
  narrow.dwOSVersionInfoSize = sizeof narrow;
  EXPECT_FALSE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&narrow)));
}

TEST(Version, ScopedVersionIsAnsweredAndRestored) {
  {
    // The override lasts as long as this object, so the block must close before the fixed version
    // is checked again.
    winsys::ScopedSystemVersion xp({5, 1, 2600});
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(info.dwBuildNumber, 2600u);
  }
  EXPECT_EQ(winsys::systemVersion().major, 6u);
  EXPECT_EQ(winsys::systemVersion().minor, 1u);
}

TEST(Names, ComputerNameIsTheHostName) {
  char host[256] = {};
  // One byte is held back so that host stays terminated even if the name is cut.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const DWORD length = static_cast<DWORD>(std::string(host).size());

  char buffer[256];
  DWORD size = sizeof buffer;
  ASSERT_TRUE(GetComputerNameA(buffer, &size));
  EXPECT_EQ(std::string(buffer), host);
  // Success counts without the terminator, failure with it: for a host called "box" 3, then 4.
  EXPECT_EQ(size, length);

  size = length;  // no room for the terminator
  EXPECT_FALSE(GetComputerNameA(buffer, &size));
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(size, length + 1);
}

TEST(Names, UserNameIsTheLoginName) {
  const passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  // Copied because getpwuid may reuse its record on a later lookup.
  const std::string login = entry->pw_name;

  char buffer[256];
  DWORD size = sizeof buffer;
  ASSERT_TRUE(GetUserNameA(buffer, &size));
  EXPECT_EQ(std::string(buffer), login);
  // Here the terminator counts on success too: "root" gives 5 both times.
  EXPECT_EQ(size, login.size() + 1);

  size = static_cast<DWORD>(login.size());
  EXPECT_FALSE(GetUserNameA(buffer, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, login.size() + 1);
}

}  // namespace
