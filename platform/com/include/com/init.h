#pragma once
// Per-thread initialisation. Every thread that creates objects initialises first and uninitialises
// once per successful initialisation; the last uninitialisation in the process unloads the server
// modules that agree to it.
#include "com/hresult.h"

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

// S_OK the first time on a thread, S_FALSE when it already was (each needs its CoUninitialize);
// RPC_E_CHANGED_MODE when the thread was initialised with the other model (needs none).
HRESULT CoInitializeEx(LPVOID reserved, DWORD model);
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

namespace com {
bool isInitialized();

// Initialises the calling thread for its lifetime (the apartment model unless told otherwise).
class ScopedInit {
 public:
  explicit ScopedInit(DWORD model = COINIT_APARTMENTTHREADED) : result_(CoInitializeEx(nullptr, model)) {}
  ScopedInit(const ScopedInit&) = delete;
  ScopedInit& operator=(const ScopedInit&) = delete;
  ~ScopedInit() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};
}  // namespace com
