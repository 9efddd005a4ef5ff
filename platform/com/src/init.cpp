/*
 * Counts initialisations per thread and initialised threads per process. The first call fixes the
 * thread's model, nested calls only raise its count, and when the last thread leaves, unused
 * modules are unloaded.
 */
#include "com/init.h"

#include <atomic>

#include "module_table.h"

namespace {
struct ThreadState {
  int count = 0;
  DWORD model = 0;
};
thread_local ThreadState threadState;
// Threads currently initialised in the process.
std::atomic<int> initialisedThreads{0};
}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD model) {
  if (model != COINIT_MULTITHREADED && model != COINIT_APARTMENTTHREADED) return E_INVALIDARG;
  ThreadState& state = threadState;
  if (state.count > 0) {
    // A refused call leaves the count alone, so it must not be paired with CoUninitialize.
    if (state.model != model) return RPC_E_CHANGED_MODE;
    ++state.count;
    return S_FALSE;
  }
  state.count = 1;
  state.model = model;
  ++initialisedThreads;
  return S_OK;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  ThreadState& state = threadState;
  if (state.count == 0) return;
  if (--state.count > 0) return;
  if (--initialisedThreads == 0) com::ModuleTable::instance().unloadUnused();
}

namespace com {
bool isInitialized() { return threadState.count > 0; }
}  // namespace com
