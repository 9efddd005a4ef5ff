#pragma once
// zinnia's handwriting models: which languages have one, where the model files are, and one loaded
// copy of each per process.
#include <string>
#include <vector>

namespace ink {

class ZinniaModel;

constexpr unsigned kJapanese = 0x411;
constexpr unsigned kChineseSimplified = 0x804;

// The folder of the models: $ZAMO_ZINNIA_MODELS when set, else Debian's folder of them.
std::string zinniaModelFolder();

// The languages that zinnia recognises, whether their model is installed or not.
const std::vector<unsigned>& zinniaLanguages();
bool isZinniaLanguage(unsigned lcid);

// The model file of the language in folder; empty for a language without one.
std::string zinniaModelFile(const std::string& folder, unsigned lcid);

// The languages whose model in folder opens.
std::vector<unsigned> installedZinniaLanguages(const std::string& folder);

// The loaded model of the language from zinniaModelFolder(), kept for the life of the process, with
// its threads; null when it is missing or does not open (tried again on the next call).
const ZinniaModel* zinniaModel(unsigned lcid);

}  // namespace ink
