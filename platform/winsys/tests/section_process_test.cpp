// Sections shared between processes.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <memory>
#include <new>
#include <vector>

#include "child_process.h"
#include "owned_handle.h"
#include "winsys/errors.h"
#include "winsys/runtime.h"
#include "winsys/section.h"

namespace {

using testenv::ChildProcess;
using testenv::OwnedHandle;

bool fileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

TEST(SectionAcrossProcesses, FileOfACreatorThatDiedCountsAsGone) {
  ChildProcess child([](ChildProcess::Channel&) {
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "orphan");
    auto* bytes = static_cast<unsigned char*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!bytes) return 1;
    // A mark that would show through below if the new section took over the dead creator's bytes.
    bytes[0] = 0xAB;
    return 0;  // ends without closing anything
  });
  ASSERT_EQ(child.wait(), 0);
  ASSERT_TRUE(fileExists(winsys::runtimeObjectPath("sec", "orphan")));

  EXPECT_FALSE(OpenFileMappingA(FILE_MAP_READ, FALSE, "orphan"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The size differs from the orphan's 4096, so the checks for 100 bytes and for ERROR_SUCCESS
  // tell a new section from a reopened one.
  OwnedHandle fresh(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, "orphan"));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(winsys::sectionSize(fresh.get()), 100u);
  auto* bytes = static_cast<unsigned char*>(MapViewOfFile(fresh.get(), FILE_MAP_READ, 0, 0, 0));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes[0], 0);
  UnmapViewOfFile(bytes);
  fresh.reset();
  EXPECT_FALSE(fileExists(winsys::runtimeObjectPath("sec", "orphan")));
}

// Several processes create, use and close one name at once. Whoever holds the section counts itself
// in it, and in a tally that all processes share by other means; if a create ever raced with a last
// close, two holders would see different sections and the counts would part.
TEST(SectionAcrossProcesses, CreateAndCloseRacesKeepOneSection) {
  struct Tally {
    pthread_mutex_t mutex;
    int holders;
  };
  // Mapped before the children are forked, so they inherit the same memory at the same address and
  // the captured pointer stays valid in them.
  void* shared = mmap(nullptr, sizeof(Tally), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* tally = new (shared) Tally{};
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // A mutex is private to its process by default; using it from several needs this attribute.
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutex_init(&tally->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);

  const auto body = [tally](ChildProcess::Channel&) {
    for (int round = 0; round < 150; ++round) {
      HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "contended");
      if (!section || winsys::sectionSize(section) != 4096) return 1;
      auto* count = static_cast<int*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
      if (!count) return 2;
      pthread_mutex_lock(&tally->mutex);
      // Both counters change under one lock. With two holders already in, a third sees 3 and 3;
      // had it been given a separate section, it would see 1 and 3.
      const bool agreeOnEntry = ++*count == ++tally->holders;
      pthread_mutex_unlock(&tally->mutex);
      pthread_mutex_lock(&tally->mutex);
      // Post-decrement compares the values from before this holder leaves, so both still include
      // it.
      const bool agreeOnExit = (*count)-- == tally->holders--;
      pthread_mutex_unlock(&tally->mutex);
      // Released only after counting out: the section's counter is back at zero before the last
      // close can remove it, which matches the zero a new section starts with.
      UnmapViewOfFile(count);
      CloseHandle(section);
      if (!agreeOnEntry || !agreeOnExit) return 3;
    }
    return 0;
  };
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int i = 0; i < 4; ++i) children.push_back(std::make_unique<ChildProcess>(body));
  for (auto& child : children) EXPECT_EQ(child->wait(), 0);
  // Safe only after the waits above, since the children use the mutex until they end.
  pthread_mutex_destroy(&tally->mutex);
  munmap(shared, sizeof(Tally));
  EXPECT_FALSE(fileExists(winsys::runtimeObjectPath("sec", "contended")));
}

}  // namespace
