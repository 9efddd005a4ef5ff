/*
 * Keeps the list of recognizers in the registry and reads it back. Languages are written as
 * hexadecimal words and parsed the same way, so what installRecognizer stores is what
 * installedRecognizers returns. Which recognizers a machine gets is decided apart from that, by
 * builtInRecognizers, which writes nothing itself.
 */
#include "ink/installed_recognizers.h"

#include <sstream>

#include "winsys/registry.h"
#include "winsys/registry_key.h"
#include "zinnia_models.h"

namespace ink {

namespace {

std::string readString(HKEY key, const char* subKey, const char* name) {
  DWORD size = 0;
  // The first call only asks for the size; a missing value or one of another type reads as an
  // empty string.
  if (RegGetValueA(key, subKey, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS || size == 0) return {};
  std::string text(size, '\0');
  if (RegGetValueA(key, subKey, name, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS) return {};
  // The size reported counts the terminating null, which must not stay in the text.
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
      // The whole word must be a number from 1 to FFFF: "409 809" gives both, while "409x", "0"
      // and "10000" are left out.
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
  winsys::RegistryKey key;
  if (winsys::RegistryKey::open(HKEY_LOCAL_MACHINE, kRecognizersKey, key) != ERROR_SUCCESS) return result;
  for (DWORD index = 0;; ++index) {
    char name[256];
    // Set anew on each round, because the call overwrites it with the length of the name found.
    DWORD length = sizeof name;
    const LONG status = RegEnumKeyExA(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // A name too long for the buffer is passed over without ending the enumeration.
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    result.push_back({name, parseLanguages(readString(key.get(), name, "Languages"))});
  }
  return result;
}

bool installRecognizer(const InstalledRecognizer& recognizer) {
  std::ostringstream languages;
  for (size_t i = 0; i < recognizer.languages.size(); ++i) {
    // Written without a prefix: 0x409 and 0xC0A become "409 c0a".
    languages << (i ? " " : "") << std::hex << recognizer.languages[i];
  }
  const std::string path = std::string(kRecognizersKey) + "\\" + recognizer.name;
  const std::string value = languages.str();
  winsys::RegistryKey key;
  if (winsys::RegistryKey::create(HKEY_LOCAL_MACHINE, path, key) != ERROR_SUCCESS) return false;
  return key.writeString("Languages", value) == ERROR_SUCCESS;
}

void uninstallRecognizers() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRecognizersKey), RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRecognizersKey); }

std::vector<InstalledRecognizer> builtInRecognizers(const std::string& modelFolder) {
  // English (United States, United Kingdom), German, French, Spanish, Italian, Dutch, Portuguese (Brazil).
  std::vector<InstalledRecognizer> recognizers{{"Latin", {0x409, 0x809, 0x407, 0x40C, 0xC0A, 0x410, 0x413, 0x416}}};
  for (unsigned lcid : installedZinniaLanguages(modelFolder)) {
    // Every language but Japanese gets the Chinese name. A further model language needs a name of
    // its own, since the name is also the registry key and two equal names would share one entry.
    recognizers.push_back({lcid == kJapanese ? "Japanese" : "Chinese (Simplified)", {lcid}});
  }
  return recognizers;
}

}  // namespace ink
