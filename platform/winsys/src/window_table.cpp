/*
 * Keeps the classes, by lower-case name, and the windows, by id, in two maps behind one mutex.
 * Functions reach the maps through a Locked object, which holds the mutex until the function
 * returns and first drops windows inherited through a fork. Lookups return copies, so the mutex is
 * free again when the caller uses the result. callWindowProc depends on this, since a window
 * procedure may call back into these functions.
 */
#include "window_table.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <utility>

#include "process_identity.h"

namespace winsys::detail {
namespace {

// "MyClass" and "MYCLASS" both become "myclass". The lambda takes unsigned char because tolower is
// undefined for negative values other than EOF.
std::string folded(const std::string& name) {
  std::string out = name;
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

struct Tables {
  std::mutex mutex;
  // The fork generation that the window map belongs to.
  unsigned generation = forkGeneration();
  std::map<std::string, WindowClass> classes;
  std::map<DWORD, WindowRecord> windows;
};

// A global, because pthread_atfork handlers take no argument.
Tables* tablesInstance = nullptr;

// A forked child keeps the classes but owns none of its parent's windows; the lock is held across
// fork so that the child never inherits it locked.
void lockForFork() { tablesInstance->mutex.lock(); }
// Runs in the parent and in the child, as each has its own copy of the locked mutex.
void unlockAfterFork() { tablesInstance->mutex.unlock(); }

Tables& tables() {
  static Tables* instance = [] {
    tablesInstance = new Tables;  // outlives every static destructor that may still destroy windows
    // Registered once, and after tablesInstance is set, because the handlers dereference it.
    pthread_atfork(lockForFork, unlockAfterFork, unlockAfterFork);
    return tablesInstance;
  }();
  return *instance;
}

// Locks the tables and forgets the windows of a parent process.
class Locked {
public:
  Locked() : tables_(tables()), lock_(tables_.mutex) {
    if (tables_.generation != forkGeneration()) {
      tables_.windows.clear();
      tables_.generation = forkGeneration();
    }
  }
  Tables* operator->() { return &tables_; }

private:
  // Must stay declared before lock_: members are initialized in this order, and lock_ needs the
  // mutex from tables_.
  Tables& tables_;
  std::lock_guard<std::mutex> lock_;
};

// The result points into the record, so it may be used only while the tables are locked.
LONG_PTR* field(WindowRecord& record, int index) {
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR*>(&record.proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR*>(&record.instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR*>(&record.parent);
    case GWLP_USERDATA: return &record.userData;
    default: return nullptr;
  }
}

}  // namespace

bool registerWindowClass(const WindowClass& windowClass) {
  Locked t;
  // emplace leaves an existing entry alone and reports false.
  return t->classes.emplace(folded(windowClass.name), windowClass).second;
}

bool unregisterWindowClass(const std::string& name) {
  Locked t;
  return t->classes.erase(folded(name)) > 0;
}

std::optional<WindowClass> findWindowClass(const std::string& name) {
  Locked t;
  auto it = t->classes.find(folded(name));
  if (it == t->classes.end()) return std::nullopt;
  return it->second;
}

void insertWindow(const WindowRecord& record) {
  Locked t;
  t->windows[record.id] = record;
}

void eraseWindow(DWORD id) {
  Locked t;
  t->windows.erase(id);
}

std::optional<WindowRecord> findWindow(DWORD id) {
  Locked t;
  auto it = t->windows.find(id);
  if (it == t->windows.end()) return std::nullopt;
  return it->second;
}

std::optional<LONG_PTR> windowLong(DWORD id, int index) {
  Locked t;
  auto it = t->windows.find(id);
  if (it == t->windows.end()) return std::nullopt;
  LONG_PTR* value = field(it->second, index);
  // A known window with an unknown index reads as 0; nullopt is kept for a missing window.
  return value ? *value : 0;
}

std::optional<LONG_PTR> setWindowLong(DWORD id, int index, LONG_PTR value) {
  Locked t;
  auto it = t->windows.find(id);
  if (it == t->windows.end()) return std::nullopt;
  LONG_PTR* target = field(it->second, index);
  if (!target) return 0;
  return std::exchange(*target, value);
}

std::vector<DWORD> windowsOfThread(DWORD thread) {
  Locked t;
  std::vector<DWORD> ids;
  for (const auto& [id, record] : t->windows)
    if (record.thread == thread) ids.push_back(id);
  return ids;
}

std::optional<LRESULT> callWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::optional<WindowRecord> record = findWindow(hwndId(window));
  if (!record) return std::nullopt;
  // The procedure can become null when GWLP_WNDPROC is set to 0.
  if (!record->proc) return DefWindowProcA(window, message, wParam, lParam);
  return record->proc(window, message, wParam, lParam);
}

}  // namespace winsys::detail
