#include "zinnia_model.h"

#include <zinnia.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

namespace ink {

namespace {

std::unique_ptr<zinnia::Recognizer> newRecognizer() { return std::unique_ptr<zinnia::Recognizer>(zinnia::Recognizer::create()); }

// The models shipped are some 26 MB; a file far larger is no model.
constexpr off_t kLargestModel = 512 << 20;

// The bytes of the regular file at path, read whole. Anything else (a FIFO, a device, a folder) is
// not opened for reading at all: it could block recognition or never end.
std::optional<std::vector<std::uint32_t>> regularFileWords(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::vector<std::uint32_t>> words;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kLargestModel &&
      status.st_size % sizeof(std::uint32_t) == 0) {
    words.emplace(static_cast<size_t>(status.st_size) / sizeof(std::uint32_t));
    auto* at = reinterpret_cast<char*>(words->data());
    size_t left = static_cast<size_t>(status.st_size);
    while (left > 0) {
      const ssize_t got = ::read(fd, at, left);
      if (got <= 0) break;
      at += got;
      left -= static_cast<size_t>(got);
    }
    if (left > 0) words.reset();  // the file changed under us
  }
  ::close(fd);
  return words;
}

std::vector<ZinniaMatch> matchesOf(const zinnia::Result* result) {
  std::vector<ZinniaMatch> matches;
  for (size_t i = 0; result && i < result->size(); ++i) matches.push_back({result->value(i), result->score(i)});
  return matches;
}

}  // namespace

std::unique_ptr<ZinniaModel> ZinniaModel::open(const std::string& path, size_t parts) {
  if (path.empty()) return nullptr;
  std::optional<std::vector<std::uint32_t>> words = regularFileWords(path);
  if (!words) return nullptr;
  const std::string_view bytes(reinterpret_cast<const char*>(words->data()), words->size() * sizeof(std::uint32_t));
  if (!isZinniaModel(bytes)) return nullptr;
  std::unique_ptr<zinnia::Recognizer> whole = newRecognizer();
  if (!whole || !whole->open(bytes.data(), bytes.size())) return nullptr;
  std::vector<ZinniaModelPart> split = parts > 1 ? splitZinniaModel(bytes, parts) : std::vector<ZinniaModelPart>{};
  return std::unique_ptr<ZinniaModel>(new ZinniaModel(std::move(*words), std::move(whole), std::move(split)));
}

ZinniaModel::ZinniaModel(std::vector<std::uint32_t> words, std::unique_ptr<zinnia::Recognizer> whole,
                         std::vector<ZinniaModelPart> split)
    : words_(std::move(words)), whole_(std::move(whole)), split_(std::move(split)) {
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
