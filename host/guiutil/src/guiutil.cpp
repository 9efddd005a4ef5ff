/*
 * Passes message boxes on to MessageBoxW and keeps one string table for the whole process.
 * Registering and loading lock the same mutex, so they may run on different threads.
 */
#include "wox/guiutil.h"

#include <mutex>

#include "winsys/message_box.h"

namespace wox {
namespace {
struct State {
  std::mutex lock;
  std::map<unsigned int, std::u16string> strings;
};
State& state() {
  static State value;
  return value;
}
}  // namespace

int messageBox(void* window, const std::u16string& text, const std::u16string& caption, int type) {
  const UINT boxType = type < 0 ? ::MB_OK : static_cast<UINT>(type);
  return MessageBoxW(static_cast<HWND>(window), text.c_str(), caption.c_str(), boxType);
}

int loadString(std::u16string& text, unsigned int id) {
  std::lock_guard<std::mutex> guard(state().lock);
  auto it = state().strings.find(id);
  // A stored empty text also answers 0, just like a missing id.
  if (it == state().strings.end()) {
    text.clear();
    return 0;
  }
  text = it->second;
  return static_cast<int>(text.size());
}

void registerStringTable(const std::map<unsigned int, std::u16string>& table) {
  std::lock_guard<std::mutex> guard(state().lock);
  // A later table replaces the texts of ids already present and keeps the rest.
  for (const auto& entry : table) state().strings[entry.first] = entry.second;
}

}  // namespace wox
