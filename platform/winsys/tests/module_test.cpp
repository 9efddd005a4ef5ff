/*
 * Checks that GetModuleFileNameA names the file a piece of code or data was loaded from, with
 * winsys::moduleOf turning an address into the module handle. The program's own path, read from
 * /proc/self/exe, is the yardstick.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "winsys/clock.h"
#include "winsys/errors.h"
#include "winsys/module.h"

namespace {

std::string programPath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink writes no terminator, so the length it returns bounds the text; a failure gives an
  // empty string.
  return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string moduleFileName(HMODULE module) {
  char buffer[PATH_MAX];
  const DWORD length = GetModuleFileNameA(module, buffer, sizeof buffer);
  return std::string(buffer, length);
}

TEST(ModuleFileName, NamesTheProgramOrTheLibraryHoldingTheAddress) {
  // Static, so that its address lies in the program's image and not on the stack.
  static int inProgram = 0;
  EXPECT_EQ(moduleFileName(nullptr), programPath());
  EXPECT_EQ(moduleFileName(winsys::moduleOf(&inProgram)), programPath());
  const std::string library = moduleFileName(winsys::moduleOf(reinterpret_cast<const void*>(&GetTickCount)));
  EXPECT_TRUE(endsWith(library, "/libwinsys.so")) << library;
  EXPECT_EQ(library[0], '/');
}

TEST(ModuleFileName, ShortBufferGetsTheCutPathAndAnError) {
  char buffer[6];
  SetLastError(0);
  // Six bytes hold five characters and the terminator. A cut path is reported by returning the
  // full buffer size together with the error.
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), sizeof buffer);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(buffer), programPath().substr(0, 5));
}

TEST(ModuleFileName, AddressOutsideEveryModuleIsNotFound) {
  // Heap memory belongs to no loaded file.
  auto heap = std::make_unique<int>(0);
  char buffer[PATH_MAX];
  EXPECT_EQ(GetModuleFileNameA(winsys::moduleOf(heap.get()), buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace
