// Receiver names and the receiver list in the registry.
#include <cstdio>

#include "interproc_internal.h"
#include "wox/exception.h"
#include "wox/interproc_messages.h"
#include "wox/interproc_receiver.h"

namespace wox::interproc {

// The dot is refused because setName joins process and receiver with one, and the getters split at
// the first dot. An empty part passes; setName rejects an empty receiver itself.
void checkReceiverName(const std::string& part) {
  for (const char c : part) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!allowed) throw LogicError(WOX_LOCATED("invalid char in receiver name:" + part));
  }
}

// mutex_ is declared before key_, so the list is locked before the key is opened. If opening
// fails, the destructor does not run, but the mutex member is still destroyed.
ReceiverListKey::ReceiverListKey() : mutex_(kReceiverListMutex, kReceiverListLockTimeoutMs) {
  const LONG error = RegCreateKeyExA(HKEY_CURRENT_USER, kReceiverListKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  if (error != ERROR_SUCCESS) throw FatalException(WOX_LOCATED("Failed to open key:" + toString(error)));
}

ReceiverListKey::~ReceiverListKey() { RegCloseKey(key_); }

// A name reserved with window 0 exists too, which readWindow alone could not tell from a missing
// one.
bool ReceiverListKey::exists(const std::string& fullName) const {
  DWORD type = REG_NONE;
  DWORD size = 0;
  return RegQueryValueExA(key_, fullName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
         type == REG_DWORD;
}

DWORD ReceiverListKey::readWindow(const std::string& fullName) const {
  DWORD type = REG_NONE;
  DWORD window = 0;
  DWORD size = sizeof window;
  if (RegQueryValueExA(key_, fullName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&window), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof window)
    return 0;
  return window;
}

void ReceiverListKey::writeWindow(const std::string& fullName, DWORD window) {
  const LONG error =
      RegSetValueExA(key_, fullName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&window), sizeof window);
  if (error != ERROR_SUCCESS)
    throw FatalException(WOX_LOCATED("Failed to register receiver entry: " + toString(error)));
}

void ReceiverListKey::remove(const std::string& fullName) { RegDeleteValueA(key_, fullName.c_str()); }

std::vector<std::string> ReceiverListKey::namesOfProcess(const std::string& process) const {
  // The dot keeps similar processes apart: "app" finds "app.main" but not "app2.main".
  const std::string prefix = process + ".";
  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    char name[256];
    // Set anew in each round because the call replaces the buffer size with the length of the name
    // found.
    DWORD nameLength = sizeof name;
    DWORD type = REG_NONE;
    BYTE data[4];
    DWORD dataLength = sizeof data;
    if (RegEnumValueA(key_, index, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS) break;
    const std::string found(name, nameLength);
    if (type == REG_DWORD && found.size() > prefix.size() && found.compare(0, prefix.size(), prefix) == 0)
      names.push_back(found);
  }
  return names;
}

// Test and write happen under one lock, so two processes using the list this way cannot both
// reserve a name. The 0 marks it as taken but without a window yet; starting the receiver fills
// that in.
bool registerReceiverName(const std::string& fullName, bool overwrite) {
  ReceiverListKey list;
  if (!overwrite && list.exists(fullName)) return false;
  list.writeWindow(fullName, 0);
  return true;
}

// A missing name and one reserved but not started both read as 0 here.
HWND listedWindow(const std::string& fullName) {
  ReceiverListKey list;
  return hwndFromId(list.readWindow(fullName));
}

// Sender and receiver must build the same name, since the receiver opens the section by it. With 8
// hexadecimal digits for each number the text takes 33 bytes including its end, so 48 suffice.
std::string sectionName(HWND window, DWORD thread) {
  char name[48];
  std::snprintf(name, sizeof name, "WOXLIBINTERPROC%x_%x", hwndId(window), thread);
  return name;
}

}  // namespace wox::interproc

namespace wox {

void removeProcessEntries(const std::string& process) {
  interproc::ReceiverListKey list;
  // The names are collected in full before the first delete, because removing values while
  // enumerating would shift the indexes and skip entries. The lock is held throughout.
  for (const std::string& name : list.namesOfProcess(process)) list.remove(name);
}

}  // namespace wox
