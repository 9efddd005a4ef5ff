#include "zinnia_model.h"

#include <zinnia.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>

namespace ink {

namespace {

std::unique_ptr<zinnia::Recognizer> newRecognizer() { return std::unique_ptr<zinnia::Recognizer>(zinnia::Recognizer::create()); }

std::string contentsOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<ZinniaMatch> matchesOf(const zinnia::Result* result) {
  std::vector<ZinniaMatch> matches;
  for (size_t i = 0; result && i < result->size(); ++i) matches.push_back({result->value(i), result->score(i)});
  return matches;
}

}  // namespace

std::unique_ptr<ZinniaModel> ZinniaModel::open(const std::string& path, size_t parts) {
  std::unique_ptr<zinnia::Recognizer> whole = newRecognizer();
  if (!whole || path.empty() || !whole->open(path.c_str())) return nullptr;
  std::vector<ZinniaModelPart> split = parts > 1 ? splitZinniaModel(contentsOf(path), parts) : std::vector<ZinniaModelPart>{};
  return std::unique_ptr<ZinniaModel>(new ZinniaModel(std::move(whole), std::move(split)));
}

ZinniaModel::ZinniaModel(std::unique_ptr<zinnia::Recognizer> whole, std::vector<ZinniaModelPart> split)
    : whole_(std::move(whole)), split_(std::move(split)) {
  size_t classes = 0;
  for (const ZinniaModelPart& part : split_) {
    parts_.push_back(newRecognizer());
    classes += part.classes;
    if (!parts_.back() || !parts_.back()->open(part.data(), part.size()) || parts_.back()->size() != part.classes) {
      classes = 0;
      break;
    }
  }
  if (classes != whole_->size()) {
    parts_.clear();
    split_.clear();
    return;
  }
  workers_ = std::make_unique<SideBySide>(parts_.size() - 1);
}

ZinniaModel::~ZinniaModel() = default;

std::vector<ZinniaMatch> ZinniaModel::classify(const zinnia::Character& character, size_t nbest) const {
  if (parts_.empty()) {
    const std::unique_ptr<zinnia::Result> result(whole_->classify(character, nbest));
    return matchesOf(result.get());
  }
  std::vector<std::unique_ptr<zinnia::Result>> results(parts_.size());
  workers_->run(parts_.size(), [&](size_t part) { results[part].reset(parts_[part]->classify(character, nbest)); });
  // zinnia ranks by score, then the later class first; the parts hold the classes in their order.
  std::vector<std::tuple<float, size_t, const char*>> ranked;
  for (size_t part = 0; part < results.size(); ++part) {
    if (!results[part]) return {};  // the character has no features: the whole model answers nothing too
    for (size_t i = 0; i < results[part]->size(); ++i) ranked.emplace_back(results[part]->score(i), part, results[part]->value(i));
  }
  const size_t kept = std::min(nbest, ranked.size());
  std::partial_sort(ranked.begin(), ranked.begin() + kept, ranked.end(), std::greater<>());
  std::vector<ZinniaMatch> matches;
  for (size_t i = 0; i < kept; ++i) matches.push_back({std::get<2>(ranked[i]), std::get<0>(ranked[i])});
  return matches;
}

}  // namespace ink
