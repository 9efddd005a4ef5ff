// Clean-up of the runtime folder: what dead processes left goes, live objects and objects being
// created stay, and nothing else in the folder is touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "child_process.h"
#include "named_object_file.h"
#include "owned_handle.h"
#include "test_env.h"
#include "window_fixture.h"
#include "winsys/foreground.h"
#include "winsys/runtime.h"
#include "winsys/section.h"
#include "winsys/sync.h"

namespace {

using testenv::ChildProcess;
using testenv::OwnedHandle;
using winsys::UniqueFd;

bool exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

sockaddr_un socketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

bool listening(const std::string& path) {
  const sockaddr_un address = socketAddress(path);
  UniqueFd probe(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  return ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

std::string sectionPath(const char* name) { return winsys::runtimeObjectPath("sec", name); }
std::string mutexPath(const char* name) { return winsys::runtimeObjectPath("mtx", name); }

// The paths of the objects a child made before it died without closing them.
struct Leftovers {
  std::string section, mutex, window, nativeWindow;
};

// Cleans first, so that the window socket that refuses connections afterwards is the child's.
Leftovers leaveObjectsBehind() {
  winsys::removeStaleRuntimeObjects();
  ChildProcess child([](ChildProcess::Channel&) {
    CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "left");
    CreateMutexA(nullptr, TRUE, "leftMutex");
    const HWND window = windowtest::createTestWindow();
    return window && winsys::publishNativeWindow(window, 0x1234) ? 0 : 1;  // ends without closing anything
  });
  EXPECT_EQ(child.wait(), 0);
  const std::string folder = winsys::runtimeDirectory();
  Leftovers left{sectionPath("left"), mutexPath("leftMutex"), "", ""};
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("wnd.", 0) == 0 && !listening(entry.path().string())) {
      left.window = entry.path().string();
      left.nativeWindow = folder + "/n" + name;
    }
  }
  return left;
}

TEST(StaleRuntimeObjects, LeftoversOfADeadProcessGoLiveObjectsStay) {
  const std::string folder = winsys::runtimeDirectory();
  OwnedHandle liveSection(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "live"));
  OwnedHandle liveMutex(CreateMutexA(nullptr, FALSE, "liveMutex"));
  const HWND liveWindow = windowtest::createTestWindow();
  ASSERT_TRUE(liveSection && liveMutex && liveWindow);
  ASSERT_TRUE(winsys::publishNativeWindow(liveWindow, 0x5678));
  const std::string liveNative = folder + "/nwnd." + winsys::windowSocketPath(hwndId(liveWindow)).substr(folder.size() + 5);
  const Leftovers left = leaveObjectsBehind();
  ASSERT_FALSE(left.window.empty());
  // A publication cut short by the kill leaves its half-written file too.
  const std::string halfPublished = left.nativeWindow + ".new";
  std::ofstream(halfPublished) << "12";
  const std::string lefts[] = {left.section, left.mutex, left.window, left.nativeWindow, halfPublished};
  for (const std::string& path : lefts) ASSERT_TRUE(exists(path)) << path;

  // Entries of the kinds' names that are no objects of this system: never followed, opened or removed.
  const std::string outside = testenv::testDirectory() + "/outside";
  std::ofstream(outside) << "keep";
  struct Foreign {
    std::string path;
    int (*make)(const std::string& path, const std::string& outside);
  } foreign[] = {
      {folder + "/sec.link", [](const std::string& p, const std::string& o) { return symlink(o.c_str(), p.c_str()); }},
      {folder + "/mtx.fifo", [](const std::string& p, const std::string&) { return mkfifo(p.c_str(), 0600); }},
      {folder + "/sec.folder", [](const std::string& p, const std::string&) { return mkdir(p.c_str(), 0700); }},
      {folder + "/wnd.plain", [](const std::string& p, const std::string&) { return mknod(p.c_str(), S_IFREG | 0600, 0); }},
      {folder + "/nwnd.plain", [](const std::string& p, const std::string&) { return mknod(p.c_str(), S_IFREG | 0600, 0); }},
      {folder + "/nwnd.abc", [](const std::string& p, const std::string& o) { return symlink(o.c_str(), p.c_str()); }},
  };
  for (const Foreign& f : foreign) ASSERT_EQ(f.make(f.path, outside), 0) << f.path;

  EXPECT_EQ(winsys::removeStaleRuntimeObjects(), 5);
  for (const std::string& path : lefts) EXPECT_FALSE(exists(path)) << path;
  EXPECT_TRUE(listening(winsys::windowSocketPath(hwndId(liveWindow))));
  EXPECT_EQ(winsys::publishedNativeWindow(liveWindow), 0x5678u);
  EXPECT_TRUE(exists(liveNative));
  OwnedHandle again(OpenFileMappingA(FILE_MAP_READ, FALSE, "live"));
  EXPECT_TRUE(again);
  EXPECT_TRUE(exists(mutexPath("liveMutex")));
  for (const Foreign& f : foreign) EXPECT_TRUE(exists(f.path)) << f.path;
  EXPECT_TRUE(exists(outside));
  EXPECT_EQ(winsys::removeStaleRuntimeObjects(), 0);

  for (const Foreign& f : foreign) std::filesystem::remove(f.path);
  DestroyWindow(liveWindow);
}

// A creator between making its object's file and making the object live holds the kind's folder
// lock; the clean-up leaves that kind alone until the next time.
TEST(StaleRuntimeObjects, ObjectsBeingCreatedAreLeftAlone) {
  const std::string folder = winsys::runtimeDirectory();
  struct Case {
    const char* kind;
    std::string path;
    int socketType;  // 0: a section file
  } cases[] = {
      {"sec", sectionPath("nascent"), 0},
      {"wnd", winsys::windowSocketPath(0x7FFFFFFF), SOCK_SEQPACKET},
  };
  winsys::removeStaleRuntimeObjects();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto creating = std::make_unique<winsys::detail::FolderLock>(folder, c.kind);
    ASSERT_TRUE(creating->held());
    UniqueFd object;
    const sockaddr_un address = socketAddress(c.path);
    if (c.socketType) {
      object.reset(::socket(AF_UNIX, c.socketType | SOCK_CLOEXEC, 0));
      ASSERT_EQ(::bind(object.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    } else {
      object.reset(::open(c.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    }
    ASSERT_TRUE(object);

    EXPECT_EQ(winsys::removeStaleRuntimeObjects(), 0);
    EXPECT_TRUE(exists(c.path));
    if (c.socketType) {
      EXPECT_EQ(::listen(object.get(), 4), 0);
    } else {
      struct flock holder {};
      holder.l_type = F_RDLCK;
      EXPECT_EQ(fcntl(object.get(), F_OFD_SETLK, &holder), 0);
    }
    creating.reset();
    EXPECT_EQ(winsys::removeStaleRuntimeObjects(), 0);
    EXPECT_TRUE(exists(c.path));

    object.reset();  // its creator is gone now: the next clean-up takes it
    EXPECT_EQ(winsys::removeStaleRuntimeObjects(), 1);
    EXPECT_FALSE(exists(c.path));
  }
}

TEST(StaleRuntimeObjects, CreatingAWindowCleansUp) {
  const Leftovers left = leaveObjectsBehind();
  ASSERT_TRUE(exists(left.section));
  // A process's first window cleans at once (a forked child counts as a process of its own).
  ChildProcess creator([&left](ChildProcess::Channel&) {
    const HWND window = windowtest::createTestWindow();
    if (!window) return 1;
    // A forked child draws the same window ids as its siblings: the new window may have the old name.
    const bool socketGone = !exists(left.window) || winsys::windowSocketPath(hwndId(window)) == left.window;
    return !exists(left.section) && !exists(left.mutex) && socketGone ? 0 : 2;
  });
  EXPECT_EQ(creator.wait(), 0);
}

}  // namespace
