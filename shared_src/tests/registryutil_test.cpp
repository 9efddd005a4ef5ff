/*
 * Exercises the string and number helpers for registry values, then the lookup of the host
 * program's data folder that builds on such values. The first fixture opens a scratch key for each
 * test and can store raw bytes of a chosen type, which lets tests plant values that the write
 * helpers would not produce. The second points the common data directory into the test's own
 * folder and registers a host version. The lookup then has to choose between the registered folder
 * and the common one.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "scoped_env.h"
#include "test_env.h"
#include "winsys/registry.h"
#include "wox/fileutil.h"
#include "wox/registryutil.h"

namespace {

class RegistryUtil : public ::testing::Test {
protected:
  HKEY key = nullptr;

  // A failed assertion here makes gtest skip the test body, so the tests can use key without
  // checking it.
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\WoxTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override { RegCloseKey(key); }

  // Stores the bytes exactly as given and adds no terminating zero. Callers that want one must
  // count it in the string's length, as in std::string("%HOME%/x\0", 9), which is eight characters
  // and the zero.
  void setRaw(const char* name, DWORD type, const std::string& bytes) {
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
  }
};

TEST_F(RegistryUtil, ValuesRoundTrip) {
  // The literal is split before the e because a hex escape takes every hex digit that follows;
  // unsplit, the e would become part of \x9F.
  ASSERT_EQ(wox::writeRegistryString(key, "Text", "gr\xC3\xBC\xC3\x9F" "e"), ERROR_SUCCESS);
  ASSERT_EQ(wox::writeRegistryString(key, "Empty", ""), ERROR_SUCCESS);
  ASSERT_EQ(wox::writeRegistryDword(key, "Number", 0xDEADBEEF), ERROR_SUCCESS);
  std::string text;
  EXPECT_EQ(wox::readRegistryString(key, "Text", text), ERROR_SUCCESS);
  EXPECT_EQ(text, "gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_EQ(wox::readRegistryString(key, "Empty", text), ERROR_SUCCESS);
  EXPECT_EQ(text, "");
  DWORD number = 0;
  EXPECT_EQ(wox::readRegistryDword(key, "Number", &number), ERROR_SUCCESS);
  EXPECT_EQ(number, 0xDEADBEEFu);

  DWORD type = 0, size = 0;
  // A null data pointer asks only for the type and the stored size. The text is g, r, two bytes
  // each for the two non-ASCII letters, and e: seven bytes, plus the zero.
  ASSERT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 8u) << "seven bytes and the terminating zero";
}

TEST_F(RegistryUtil, ValuesOfTheWrongKindAreRefused) {
  setRaw("Expand", REG_EXPAND_SZ, std::string("%HOME%/x\0", 9));
  setRaw("Inner", REG_SZ, std::string("ab\0cd\0", 6));
  setRaw("Unterminated", REG_SZ, "abc");
  setRaw("Binary", REG_BINARY, "1234");
  setRaw("Short", REG_DWORD, std::string("\x01\x02", 2));
  setRaw("Long", REG_SZ, std::string(100, 'x'));
  wox::writeRegistryDword(key, "Number", 7);

  struct StringCase {
    const char* name;
    LONG result;
    const char* text;
  };
  // A string ends at its first zero byte, so "Inner" yields "ab", while "Unterminated" is still
  // read whole. Refused and missing values must leave the caller's string as it was.
  const StringCase strings[] = {{"Expand", ERROR_SUCCESS, "%HOME%/x"},  // not expanded
                                {"Inner", ERROR_SUCCESS, "ab"},
                                {"Unterminated", ERROR_SUCCESS, "abc"},
                                {"Binary", E_FAIL, "unchanged"},
                                {"Number", E_FAIL, "unchanged"},
                                {"Missing", ERROR_FILE_NOT_FOUND, "unchanged"}};
  for (const StringCase& c : strings) {
    std::string text = "unchanged";
    EXPECT_EQ(wox::readRegistryString(key, c.name, text), c.result) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
  // "Short" has the right type but two bytes instead of four; "Binary" has four bytes but the
  // wrong type. Type and size must both match before the number is written.
  const std::pair<const char*, LONG> dwords[] = {
      {"Binary", E_FAIL}, {"Short", E_FAIL}, {"Long", E_FAIL}, {"Expand", E_FAIL}, {"Missing", ERROR_FILE_NOT_FOUND}};
  for (const auto& [name, result] : dwords) {
    DWORD number = 99;
    EXPECT_EQ(wox::readRegistryDword(key, name, &number), result) << name;
    EXPECT_EQ(number, 99u) << name;
  }
}

TEST_F(RegistryUtil, WriteFailuresAreReported) {
  // The failure is injected for two calls, one for each of the writes below.
  winsys::injectRegistryFailure("RegSetValueExA", ERROR_ACCESS_DENIED, 2);
  EXPECT_EQ(wox::writeRegistryString(key, "Text", "x"), static_cast<LONG>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(wox::writeRegistryDword(key, "Number", 1), static_cast<LONG>(ERROR_ACCESS_DENIED));
}

class HostDataFolder : public ::testing::Test {
protected:
  const std::string dir = testenv::testDirectory();
  const std::string fallback = dir + "/common/Korvane Software Engineering/Dravelin";

  // The test's common folder comes first in the search list, ahead of /usr/share, which is why the
  // fallback path lies below it.
  const testenv::ScopedEnv dataDirs{"XDG_DATA_DIRS", dir + "/common:/usr/share"};

  // Writes CurrentVersion into the host key and AppDataFolder into a subkey named after
  // installedVersion. The two versions are separate parameters so that a test can make them
  // disagree. RegCreateKeyA opens a key that exists already, so repeated calls overwrite these
  // values rather than fail.
  static void registerHost(const char* version, const char* installedVersion, const std::string& folder) {
    HKEY host = nullptr, installed = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Korvane Software Engineering\\Dravelin Software", &host),
              ERROR_SUCCESS);
    wox::writeRegistryString(host, "CurrentVersion", version);
    ASSERT_EQ(RegCreateKeyA(host, installedVersion, &installed), ERROR_SUCCESS);
    wox::writeRegistryString(installed, "AppDataFolder", folder);
    RegCloseKey(installed);
    RegCloseKey(host);
  }
};

TEST_F(HostDataFolder, RegisteredFolderWhenItExists) {
  ASSERT_TRUE(wox::makeDirectories(dir + "/hostdata"));
  registerHost("2.1", "2.1", dir + "/hostdata");
  EXPECT_EQ(wox::getHostDataFolder(), dir + "/hostdata");
  // The lookup must not create the common folder as a side effect when the registered one is used.
  EXPECT_FALSE(wox::isDirectory(fallback));
}

TEST_F(HostDataFolder, CommonFolderOtherwiseMadeWhenMissing) {
  struct Case {
    const char* version;
    const char* installedVersion;
    std::string folder;
  };
  const Case cases[] = {
      {"2.1", "2.1", dir + "/not-there"},
      {"2.1", "2.1", "hostdata"},  // relative: not taken
      {"2.1", "2.0", dir},         // the current version has no entry
  };
  ASSERT_TRUE(wox::makeDirectories(dir + "/hostdata"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    registerHost(c.version, c.installedVersion, c.folder);
    EXPECT_EQ(wox::getHostDataFolder(), fallback);
    // Only the first turn shows that the folder gets made; later turns find it in place and must
    // still return it.
    EXPECT_TRUE(wox::isDirectory(fallback));
  }
}

TEST_F(HostDataFolder, CommonFolderWithoutAnyRegistration) {
  EXPECT_EQ(wox::getHostDataFolder(), fallback);
  EXPECT_TRUE(wox::isDirectory(fallback));
}

}  // namespace
