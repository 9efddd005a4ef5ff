// Test main: gives each test a private folder with its own runtime folder, registry and XDG folders,
// so that test cases can run in parallel and a program run whole starts every test afresh. A process
// that already inherits ZAMO_TEST_DIR (a death-test child or a helper started by a test) keeps its
// parent's folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "per_test_folders.h"

// Sanitizer settings of every test program (read by the sanitizer runtimes before main).
extern "C" const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0";
}
extern "C" const char* __lsan_default_options() {
  return "suppressions=" ZAMO_DEFAULT_SOURCE_DIR "/cmake/lsan.supp:print_suppressions=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("ZAMO_BIN_DIR", ZAMO_DEFAULT_BIN_DIR, 0);
  setenv("ZAMO_LIB_DIR", ZAMO_DEFAULT_LIB_DIR, 0);
  setenv("ZAMO_SOURCE_DIR", ZAMO_DEFAULT_SOURCE_DIR, 0);
  bool owner = false;
  std::string dir;
  if (const char* inherited = std::getenv("ZAMO_TEST_DIR")) {
    dir = inherited;
  } else {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/zamo-test-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      perror("mkdtemp");
      return 2;
    }
    dir = pattern;
    owner = true;
    // What runs outside any test (static objects, test listing) gets the process folder.
    testenv::useTestFolder(dir);
  }
  ::testing::InitGoogleTest(&argc, argv);
  // Appended after gtest's printer, so that the failures it adds at a test's end count for that test.
  if (owner) ::testing::UnitTest::GetInstance()->listeners().Append(new testenv::PerTestFolders(dir));
  const pid_t self = getpid();
  int result = RUN_ALL_TESTS();
  if (owner && getpid() == self && !std::getenv("ZAMO_KEEP_TEST_DIR")) {
    testenv::removeLeftIpcObjects(dir);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  return result;
}
