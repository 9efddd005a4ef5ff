// Bringing the player's window to the front on each system version.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foreground.h"

namespace {

// These two handles are the ones isWindow accepts, so nullptr stands for an invalid window in the
// cases below.
const HWND kPlayer = hwndFromId(0x1234);
const HWND kOther = hwndFromId(0x5678);

// A window system that records every call and answers as configured.
class RecordingSystem : public ForegroundWindowSystem {
public:
  DWORD platform = VER_PLATFORM_WIN32_NT;
  DWORD major = 6;
  DWORD minor = 1;
  bool extendedQueryWorks = true;
  bool basicQueryWorks = true;
  // Starting with another window in front gives an attempt something to do; the "already in front"
  // cases put kPlayer here instead.
  HWND foreground = kOther;
  bool attachWorks = true;
  bool setWorks = true;  // a successful set makes the window the foreground one
  bool iconic = false;
  bool sendInputPresent = true;
  DWORD lockTimeout = 200000;
  std::vector<std::string> calls;

  BOOL getVersion(OSVERSIONINFOW* info) override {
    // The caller announces which record it passed through the size field, so the extended and the
    // basic query can be made to fail separately. A failed query leaves the version fields
    // untouched.
    const bool extended = info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW);
    if (extended ? !extendedQueryWorks : !basicQueryWorks) return FALSE;
    info->dwPlatformId = platform;
    info->dwMajorVersion = major;
    info->dwMinorVersion = minor;
    return TRUE;
  }
  HWND getForegroundWindow() override { return foreground; }
  BOOL setForegroundWindow(HWND window) override {
    // The call is noted before its outcome is decided, so a refused set still shows up in the
    // expected lists.
    calls.push_back("set " + name(window));
    if (!setWorks || !isWindow(window)) return FALSE;
    foreground = window;
    return TRUE;
  }
  BOOL isWindow(HWND window) override { return window == kPlayer || window == kOther; }
  // The player's window and the other one report different threads, 7 and 9, so that attaching one
  // thread's input to the other's has a meaning.
  DWORD getWindowThread(HWND window) override { return window == kPlayer ? 7 : 9; }
  BOOL attachThreadInput(DWORD, DWORD, BOOL on) override {
    // A failed attach is recorded too. In the "attaching fails" case the list therefore holds
    // "attach" with no "detach" after it.
    calls.push_back(on ? "attach" : "detach");
    return attachWorks;
  }
  BOOL bringWindowToTop(HWND window) override {
    calls.push_back("top " + name(window));
    return TRUE;
  }
  BOOL systemParametersInfo(UINT action, UINT, void* pvParam, UINT flags) override {
    if (action == SPI_GETFOREGROUNDLOCKTIMEOUT) {
      *static_cast<DWORD*>(pvParam) = lockTimeout;
      calls.push_back("get timeout");
    } else {
      // When setting, the new value travels in the pointer argument itself, so the pointer is
      // turned into a number and not dereferenced. When reading, it is the address of a DWORD to
      // fill.
      lockTimeout = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(pvParam));
      calls.push_back("set timeout " + std::to_string(lockTimeout) + (flags == SPIF_SENDCHANGE ? " sendchange" : ""));
    }
    return TRUE;
  }
  bool hasSendInput() override { return sendInputPresent; }
  UINT sendInput(UINT count, const BYTE* records, int size) override {
    // The check covers one record of the given size, which matches the count of 1 that the cases
    // expect. "input 1 28 zero" reads as one record of 28 bytes, all of them 0.
    const bool zero = std::all_of(records, records + size, [](BYTE b) { return b == 0; });
    calls.push_back("input " + std::to_string(count) + " " + std::to_string(size) + (zero ? " zero" : ""));
    return count;
  }
  BOOL isIconic(HWND) override { return iconic; }
  BOOL openIcon(HWND window) override {
    calls.push_back("restore " + name(window));
    return TRUE;
  }

private:
  static std::string name(HWND window) { return window == kPlayer ? "player" : window ? "other" : "null"; }
};

using Calls = std::vector<std::string>;

struct Case {
  const char* what;
  DWORD platform, major, minor;
  HWND window;
  HWND foreground;
  bool attachWorks;
  bool setWorks;
  bool iconic;
  Calls calls;
};

TEST(Foreground, EachVersionTakesItsWay) {
  // The old time-out has to be read before it is overwritten, and the window is set while the
  // value is 0. The closing 200000 is the value that was read, handed back.
  const Calls zeroTimeoutSet = {"get timeout", "set timeout 0 sendchange", "set player", "set timeout 200000 sendchange"};
  // The richest row is "2000, refused": the empty input and a plain set come first, then a set
  // with the threads attached, then one with the time-out at 0. Vista and later start at the
  // attaching step, and a failed attach goes straight to the time-out step. Versions from 2000 on
  // stop at once for a null handle or a window already in front, while NT 4 passes even null on
  // and ME repeats its steps for a window in front.
  const Case cases[] = {
      {"95", 1, 4, 0, kPlayer, kOther, true, true, false, {"set player"}},
      {"98 always sets the time-out to 0 and back", 1, 4, 10, kPlayer, kOther, true, true, false, zeroTimeoutSet},
      {"ME, already in front", 1, 4, 90, kPlayer, kPlayer, true, true, false, zeroTimeoutSet},
      {"NT 4", 2, 4, 0, kPlayer, kOther, true, true, false, {"set player"}},
      {"NT 4, invalid handle", 2, 4, 0, nullptr, kOther, true, true, false, {"set null"}},
      {"XP", 2, 5, 1, kPlayer, kOther, true, true, false, {"input 1 28 zero", "set player"}},
      {"XP, minimised", 2, 5, 1, kPlayer, kOther, true, true, true, {"input 1 28 zero", "set player", "restore player"}},
      {"2000, refused", 2, 5, 0, kPlayer, kOther, true, false, false,
       {"input 1 28 zero", "set player", "attach", "top player", "set player", "detach", "get timeout",
        "set timeout 0 sendchange", "top player", "set player", "set timeout 200000 sendchange"}},
      {"2003, already in front", 2, 5, 2, kPlayer, kPlayer, true, true, false, {}},
      {"2000, invalid handle", 2, 5, 0, nullptr, kOther, true, true, false, {}},
      {"Vista, attaching works", 2, 6, 0, kPlayer, kOther, true, true, false,
       {"attach", "top player", "set player", "detach"}},
      {"7, attaching fails", 2, 6, 1, kPlayer, kOther, false, true, false,
       {"attach", "get timeout", "set timeout 0 sendchange", "top player", "set player",
        "set timeout 200000 sendchange"}},
      {"10, already in front", 2, 10, 0, kPlayer, kPlayer, true, true, false, {}},
      {"8, invalid handle", 2, 6, 2, nullptr, kOther, true, true, false, {}},
      {"unknown platform", 3, 6, 1, kPlayer, kOther, true, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingSystem system;
    system.platform = c.platform;
    system.major = c.major;
    system.minor = c.minor;
    system.foreground = c.foreground;
    system.attachWorks = c.attachWorks;
    system.setWorks = c.setWorks;
    system.iconic = c.iconic;
    // Declared after system, so it ends first and the recording system is still alive while it is
    // in use.
    ScopedForegroundWindowSystem use(system);
    bringWindowToFront(c.window);
    EXPECT_EQ(system.calls, c.calls);
    // This holds both for the ways that change the time-out and for those that leave it alone.
    EXPECT_EQ(system.lockTimeout, 200000u);
  }
}

TEST(Foreground, MissingInputEntryEndsTheAttempt) {
  RecordingSystem system;
  system.major = 5;
  system.minor = 1;
  system.sendInputPresent = false;
  ScopedForegroundWindowSystem use(system);
  bringWindowToFront(kPlayer);
  // On 5.1 the input step comes before the first set, so without that entry not even "set player"
  // is recorded.
  EXPECT_TRUE(system.calls.empty());
}

// With the extended query failing, the basic record decides: major 6 gives true and 5 gives false.
// When both fail the answer is false, although the system is configured as 6.
TEST(Foreground, VersionQueryFallsBackToTheBasicRecord) {
  struct VersionCase {
    bool extended, basic;
    DWORD major;
    bool vista;
  } cases[] = {{true, true, 6, true}, {false, true, 6, true}, {false, true, 5, false}, {false, false, 6, false}};
  for (const VersionCase& c : cases) {
    RecordingSystem system;
    system.extendedQueryWorks = c.extended;
    system.basicQueryWorks = c.basic;
    system.major = c.major;
    ScopedForegroundWindowSystem use(system);
    EXPECT_EQ(isVistaOrLater(), c.vista);
  }
}

TEST(Foreground, TheWindowsLayerLeavesTheTimeoutAsItWas) {
  // Without a native window system nothing comes in front: the attempt changes nothing it keeps.
  DWORD before = 0;
  // No recording system is installed in this test, so both reads and the attempt between them go
  // through the default layer.
  foregroundWindowSystem().systemParametersInfo(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &before, 0);
  bringWindowToFront(kPlayer);
  DWORD after = 0;
  foregroundWindowSystem().systemParametersInfo(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &after, 0);
  EXPECT_EQ(after, before);
}

}  // namespace
