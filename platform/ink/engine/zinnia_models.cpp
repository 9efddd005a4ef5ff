#include "zinnia_models.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "zinnia_model.h"

namespace ink {

namespace {

constexpr char kDefaultFolder[] = "/usr/share/tegaki/models/zinnia";

struct ModelName {
  unsigned lcid;
  const char* file;
};
constexpr ModelName kModels[] = {
    {kJapanese, "handwriting-ja.model"},
    {kChineseSimplified, "handwriting-zh_CN.model"},
};

// zinnia takes some 7 ms to score the 6,000 and more classes of a model on one core; a few cores
// bring that to a few ms without taking the machine.
size_t partsPerModel() { return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4); }

}  // namespace

std::string zinniaModelFolder() {
  const char* folder = std::getenv("ZAMO_ZINNIA_MODELS");
  return folder && *folder ? folder : kDefaultFolder;
}

const std::vector<unsigned>& zinniaLanguages() {
  static const std::vector<unsigned> languages = [] {
    std::vector<unsigned> all;
    for (const ModelName& model : kModels) all.push_back(model.lcid);
    return all;
  }();
  return languages;
}

bool isZinniaLanguage(unsigned lcid) {
  const auto& languages = zinniaLanguages();
  return std::find(languages.begin(), languages.end(), lcid) != languages.end();
}

std::string zinniaModelFile(const std::string& folder, unsigned lcid) {
  for (const ModelName& model : kModels) {
    if (model.lcid == lcid) return folder + "/" + model.file;
  }
  return {};
}

std::vector<unsigned> installedZinniaLanguages(const std::string& folder) {
  std::vector<unsigned> installed;
  for (unsigned lcid : zinniaLanguages()) {
    if (ZinniaModel::open(zinniaModelFile(folder, lcid), 1)) installed.push_back(lcid);
  }
  return installed;
}

const ZinniaModel* zinniaModel(unsigned lcid) {
  // A model is some 26 MB, mapped once per path; recognition only reads it, from any thread.
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<ZinniaModel>> loaded;
  const std::string path = zinniaModelFile(zinniaModelFolder(), lcid);
  if (path.empty()) return nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = loaded.find(path);
  if (found != loaded.end()) return found->second.get();
  std::unique_ptr<ZinniaModel> model = ZinniaModel::open(path, partsPerModel());
  if (!model) return nullptr;
  return loaded.emplace(path, std::move(model)).first->second.get();
}

}  // namespace ink
