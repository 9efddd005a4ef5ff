#pragma once
// Listeners and registry reads for the inter-process message tests.
#include <functional>
#include <string>
#include <vector>

#include "winsys/registry.h"
#include "wox/interproc_listener.h"
#include "wox/interproc_messages.h"

namespace interproctest {

inline std::vector<char> bytes(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }
inline std::string text(const std::vector<char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Records what arrives; requests are answered by a replaceable function (by default: "re:" + request).
struct RecordingListener : wox::InterProcMsgListener {
  std::vector<std::vector<char>> data;
  std::vector<std::string> texts;
  std::vector<std::pair<WPARAM, LPARAM>> posts;
  std::vector<unsigned> maxReplies;
  std::function<std::vector<char>(const std::vector<char>&)> answer = [](const std::vector<char>& request) {
    return bytes("re:" + text(request));
  };

  void onPost(WPARAM wParam, LPARAM lParam) override { posts.emplace_back(wParam, lParam); }
  void onData(const std::vector<char>& message) override { data.push_back(message); }
  void onText(const std::string& message) override { texts.push_back(message); }
  void onRequest(const std::vector<char>& request, std::vector<char>& reply, unsigned maxReply) override {
    maxReplies.push_back(maxReply);
    reply = answer(request);
  }
  std::string onTextRequest(const std::string& request, unsigned maxReply) override {
    maxReplies.push_back(maxReply);
    return "text:" + request;
  }
};

// The listed value of a receiver name: its registry type and data; type REG_NONE when missing.
struct Listed {
  DWORD type = REG_NONE;
  DWORD value = 0;
};

inline Listed listed(const std::string& fullName) {
  Listed result;
  HKEY key = nullptr;
  // The path as other programs of the user expect it, spelled out rather than taken from the library.
  const char* path = "Software\\Korvane Software Engineering\\wox_lib\\inter_proc\\receiver_list";
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return result;
  DWORD size = sizeof result.value;
  if (RegQueryValueExA(key, fullName.c_str(), nullptr, &result.type, reinterpret_cast<BYTE*>(&result.value), &size) !=
      ERROR_SUCCESS)
    result.type = REG_NONE;
  RegCloseKey(key);
  return result;
}

inline void list(const std::string& fullName, DWORD type, DWORD value) {
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, wox::kReceiverListKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegSetValueExA(key, fullName.c_str(), 0, type, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

}  // namespace interproctest
