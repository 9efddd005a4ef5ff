#include "ink/installed_recognizers.h"

#include <sstream>

#include "winsys/registry.h"

namespace ink {

namespace {

class Key {
 public:
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

std::string readString(HKEY key, const char* subKey, const char* name) {
  DWORD size = 0;
  if (RegGetValueA(key, subKey, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS || size == 0) return {};
  std::string text(size, '\0');
  if (RegGetValueA(key, subKey, name, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS) return {};
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  return text;
}

std::vector<unsigned> parseLanguages(const std::string& text) {
  std::vector<unsigned> languages;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    try {
      size_t used = 0;
      const unsigned long value = std::stoul(word, &used, 16);
      if (used == word.size() && value > 0 && value <= 0xFFFF) languages.push_back(static_cast<unsigned>(value));
    } catch (const std::exception&) {
      // not a number: left out
    }
  }
  return languages;
}

}  // namespace

std::vector<InstalledRecognizer> installedRecognizers() {
  std::vector<InstalledRecognizer> result;
  Key key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecognizersKey, 0, KEY_READ, key.out()) != ERROR_SUCCESS) return result;
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD length = sizeof name;
    const LONG status = RegEnumKeyExA(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    result.push_back({name, parseLanguages(readString(key.get(), name, "Languages"))});
  }
  return result;
}

bool installRecognizer(const InstalledRecognizer& recognizer) {
  std::ostringstream languages;
  for (size_t i = 0; i < recognizer.languages.size(); ++i) {
    languages << (i ? " " : "") << std::hex << recognizer.languages[i];
  }
  const std::string path = std::string(kRecognizersKey) + "\\" + recognizer.name;
  const std::string value = languages.str();
  Key key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.out(), nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  return RegSetValueExA(key.get(), "Languages", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

void uninstallRecognizers() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRecognizersKey), RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRecognizersKey); }

}  // namespace ink
