#pragma once
// Brings a window of another process (the player's main window) to the front, the way that works on
// the running system version.
#include "winsys/types.h"
#include "winsys/version.h"
#include "winsys/window.h"

constexpr UINT SPI_GETFOREGROUNDLOCKTIMEOUT = 0x2000;
constexpr UINT SPI_SETFOREGROUNDLOCKTIMEOUT = 0x2001;
constexpr UINT SPIF_SENDCHANGE = 0x0002;
// One mouse input record without movement, buttons or flags.
constexpr int kInputRecordSize = 28;

// The window-system calls that foreground activation makes. The default one answers from the
// windows layer; tests put in their own.
class ForegroundWindowSystem {
public:
  virtual ~ForegroundWindowSystem() = default;
  virtual BOOL getVersion(OSVERSIONINFOW* info);
  virtual HWND getForegroundWindow();
  virtual BOOL setForegroundWindow(HWND window);
  virtual BOOL isWindow(HWND window);
  virtual DWORD getWindowThread(HWND window);
  virtual BOOL attachThreadInput(DWORD attach, DWORD attachTo, BOOL on);
  virtual BOOL bringWindowToTop(HWND window);
  // pvParam: the address of the value for the get, the value itself for the set.
  virtual BOOL systemParametersInfo(UINT action, UINT param, void* pvParam, UINT flags);
  // False when the synthetic-input entry point cannot be found.
  virtual bool hasSendInput();
  virtual UINT sendInput(UINT count, const BYTE* records, int recordSize);
  virtual BOOL isIconic(HWND window);
  virtual BOOL openIcon(HWND window);

private:
  // The foreground lock time-out of this process's view of the system.
  DWORD lockTimeout_ = 200000;
};

ForegroundWindowSystem& foregroundWindowSystem();
// Replaces the window system while alive.
class ScopedForegroundWindowSystem {
public:
  explicit ScopedForegroundWindowSystem(ForegroundWindowSystem& replacement);
  ~ScopedForegroundWindowSystem();
  ScopedForegroundWindowSystem(const ScopedForegroundWindowSystem&) = delete;
  ScopedForegroundWindowSystem& operator=(const ScopedForegroundWindowSystem&) = delete;

private:
  ForegroundWindowSystem* previous_;
};

void bringWindowToFront(HWND window);
bool isVistaOrLater();
void forceForegroundWindow(HWND window);
void foregroundBySendInput(HWND window);
