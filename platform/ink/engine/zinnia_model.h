#pragma once
// One of zinnia's models, its classes scored in parts side by side: zinnia gives each class a score
// of its own, so parts of the model rank their classes alone and their best merge into the whole
// model's list, score for score and in its order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "side_by_side.h"
#include "zinnia_model_split.h"

namespace zinnia {
class Character;
class Recognizer;
}  // namespace zinnia

namespace ink {

struct ZinniaMatch {
  std::string value;  // UTF-8
  float score = 0;    // larger is likelier
};

class ZinniaModel {
 public:
  // The model in the regular file at path, in up to parts parts; null for anything but a regular
  // file, and for a file that is no whole model or that zinnia does not open. A model that does not
  // split as expected is classified whole.
  static std::unique_ptr<ZinniaModel> open(const std::string& path, size_t parts);
  ~ZinniaModel();

  const zinnia::Recognizer& whole() const { return *whole_; }
  size_t parts() const { return parts_.empty() ? 1 : parts_.size(); }

  // The nbest likeliest classes, best first, exactly as the whole model ranks them.
  std::vector<ZinniaMatch> classify(const zinnia::Character& character, size_t nbest) const;

 private:
  ZinniaModel(std::vector<std::uint32_t> words, std::unique_ptr<zinnia::Recognizer> whole, std::vector<ZinniaModelPart> split);

  std::vector<std::uint32_t> words_;  // the file's bytes, which whole_ reads
  std::unique_ptr<zinnia::Recognizer> whole_;
  std::vector<ZinniaModelPart> split_;                    // the bytes that parts_ read
  std::vector<std::unique_ptr<zinnia::Recognizer>> parts_;  // empty when classified whole
  std::unique_ptr<SideBySide> workers_;
};

}  // namespace ink
