#pragma once
// Which recognizers are installed on this machine, and their languages: one key per recognizer under
// HKEY_LOCAL_MACHINE\SOFTWARE\Zamo\Ink\Recognizers, named after it, with the value "Languages"
// (REG_SZ: hexadecimal language identifiers separated by blanks, such as "409 809"). Recognizers come
// in the order of their names.
#include <string>
#include <vector>

namespace ink {

constexpr char kRecognizersKey[] = "SOFTWARE\\Zamo\\Ink\\Recognizers";

struct InstalledRecognizer {
  std::string name;
  std::vector<unsigned> languages;
};

// Identifiers that do not read as hexadecimal numbers are left out.
std::vector<InstalledRecognizer> installedRecognizers();
// Adds or replaces the recognizer's entry; false when the registry refuses.
bool installRecognizer(const InstalledRecognizer& recognizer);
// Removes every entry.
void uninstallRecognizers();

// The recognizers that this machine has: "Latin" for the Latin-script languages, and "Japanese" and
// "Chinese (Simplified)" when their zinnia model in modelFolder opens. Registering the ink objects'
// module installs these in place of any others.
std::vector<InstalledRecognizer> builtInRecognizers(const std::string& modelFolder);

}  // namespace ink
