/*
 * Brings a window to the foreground in a way chosen by the system version. bringWindowToFront
 * picks a plain call, a call under a zero lock time-out, foregroundBySendInput or
 * forceForegroundWindow; the last also serves as the fallback for foregroundBySendInput. System
 * calls go through sys(), so a ScopedForegroundWindowSystem can replace them all at once.
 */
#include "foreground.h"

#include <cstring>

#include "winsys/foreground.h"

namespace {

// Returns the pointer by reference, so that the scoped replacement can redirect it.
ForegroundWindowSystem*& current() {
  static ForegroundWindowSystem defaultSystem;
  static ForegroundWindowSystem* system = &defaultSystem;
  return system;
}

ForegroundWindowSystem& sys() { return *current(); }

// The set action takes its number in the pointer argument itself, not behind an address.
void* valueArgument(DWORD value) { return reinterpret_cast<void*>(static_cast<ULONG_PTR>(value)); }

// Sets the lock time-out to 0 around the calls in between, then puts the old value back.
template <class Body>
void withZeroLockTimeout(Body body) {
  DWORD saved = 0;
  // The old value must be read before the next call overwrites it.
  sys().systemParametersInfo(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &saved, 0);
  sys().systemParametersInfo(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, valueArgument(0), SPIF_SENDCHANGE);
  body();
  sys().systemParametersInfo(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, valueArgument(saved), SPIF_SENDCHANGE);
}

}  // namespace

// The windows layer answers for the native windows behind the handles (X11 where the host runs on it).
// It has no input queues to attach: that way always fails, and the zero time-out way runs.
BOOL ForegroundWindowSystem::getVersion(OSVERSIONINFOW* info) { return GetVersionExW(info); }
HWND ForegroundWindowSystem::getForegroundWindow() { return GetForegroundWindow(); }
BOOL ForegroundWindowSystem::setForegroundWindow(HWND window) { return SetForegroundWindow(window); }
BOOL ForegroundWindowSystem::isWindow(HWND window) { return window && IsWindow(window); }
DWORD ForegroundWindowSystem::getWindowThread(HWND window) { return window ? GetWindowThreadProcessId(window, nullptr) : 0; }
BOOL ForegroundWindowSystem::attachThreadInput(DWORD, DWORD, BOOL) { return FALSE; }
BOOL ForegroundWindowSystem::bringWindowToTop(HWND window) { return BringWindowToTop(window); }
// The time-out lives in this object's lockTimeout_, so a get returns what the last set stored.
// Other actions are answered with FALSE.
BOOL ForegroundWindowSystem::systemParametersInfo(UINT action, UINT, void* pvParam, UINT) {
  if (action == SPI_GETFOREGROUNDLOCKTIMEOUT && pvParam) {
    *static_cast<DWORD*>(pvParam) = lockTimeout_;
    return TRUE;
  }
  if (action == SPI_SETFOREGROUNDLOCKTIMEOUT) {
    lockTimeout_ = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(pvParam));
    return TRUE;
  }
  return FALSE;
}
bool ForegroundWindowSystem::hasSendInput() { return false; }
UINT ForegroundWindowSystem::sendInput(UINT, const BYTE*, int) { return 0; }
BOOL ForegroundWindowSystem::isIconic(HWND window) { return IsIconic(window); }
BOOL ForegroundWindowSystem::openIcon(HWND window) { return OpenIcon(window); }

ForegroundWindowSystem& foregroundWindowSystem() { return sys(); }

// Only the address is kept, so the replacement must outlive this object.
ScopedForegroundWindowSystem::ScopedForegroundWindowSystem(ForegroundWindowSystem& replacement)
    : previous_(current()) {
  current() = &replacement;
}

ScopedForegroundWindowSystem::~ScopedForegroundWindowSystem() { current() = previous_; }

void bringWindowToFront(HWND window) {
  OSVERSIONINFOW info;
  std::memset(&info, 0, sizeof info);
  // The call reads the structure's size from this field, so it is set beforehand. If the call
  // fails, the zeroed platform number matches no branch below and nothing happens.
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  sys().getVersion(&info);
  if (info.dwPlatformId == 1) {
    // On platform 1, version 4.10 uses the zero time-out and 4.0 the plain call.
    if (info.dwMinorVersion > 0) {
      withZeroLockTimeout([window] { sys().setForegroundWindow(window); });
    } else {
      sys().setForegroundWindow(window);
    }
  } else if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    // On the NT platform 6.1 goes to forceForegroundWindow, 5.1 to foregroundBySendInput and 4.0
    // to the plain call.
    if (isVistaOrLater()) {
      forceForegroundWindow(window);
    } else if (info.dwMajorVersion > 4) {
      foregroundBySendInput(window);
    } else {
      sys().setForegroundWindow(window);
    }
  }
}

bool isVistaOrLater() {
  OSVERSIONINFOEXW extended;
  std::memset(&extended, 0, sizeof extended);
  extended.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
  auto* info = reinterpret_cast<OSVERSIONINFOW*>(&extended);
  if (!sys().getVersion(info)) {
    // Asks again with the smaller size for a system that refuses the extended structure. Both
    // structures begin with the same fields, so the major version can be read either way.
    extended.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (!sys().getVersion(info)) return false;
  }
  return extended.dwMajorVersion > 5;
}

void forceForegroundWindow(HWND window) {
  // Nothing to do for a window already in front or a handle that is no window.
  if (sys().getForegroundWindow() == window || !sys().isWindow(window)) return;
  const DWORD foregroundThread = sys().getWindowThread(sys().getForegroundWindow());
  const DWORD windowThread = sys().getWindowThread(window);
  if (sys().attachThreadInput(windowThread, foregroundThread, TRUE)) {
    sys().bringWindowToTop(window);
    sys().setForegroundWindow(window);
    // Undoes the attachment with the same pair of threads before the result is judged, so they do
    // not stay joined.
    sys().attachThreadInput(windowThread, foregroundThread, FALSE);
    // Looks at the actual foreground window rather than at return values; if it is another one,
    // the zero time-out way follows.
    if (sys().getForegroundWindow() == window) return;
  }
  withZeroLockTimeout([window] {
    sys().bringWindowToTop(window);
    sys().setForegroundWindow(window);
  });
}

void foregroundBySendInput(HWND window) {
  if (!sys().isWindow(window) || sys().getForegroundWindow() == window) return;
  if (!sys().hasSendInput()) return;
  BYTE record[kInputRecordSize];
  std::memset(record, 0, sizeof record);
  // One all-zero record goes out before the foreground call, because Windows lets the process that
  // received the last input event set the foreground window.
  sys().sendInput(1, record, kInputRecordSize);
  if (!sys().setForegroundWindow(window)) forceForegroundWindow(window);
  // Runs after either way, so a minimized window is also opened.
  if (sys().isIconic(window)) sys().openIcon(window);
}
