#pragma once
// zinnia's binary model cut by class into parts that zinnia opens as models of their own, so that the
// classes can be scored side by side. The file holds a header (a check word that mixes in the file's
// size, the version, the number of classes) and then per class its character (16 bytes), a bias and
// its sparse weights (index and value pairs up to an index of -1).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ink {

struct ZinniaModelPart {
  std::vector<std::uint32_t> words;  // a whole model file; words keep zinnia's weights aligned
  size_t firstClass = 0;             // its first class's place in the whole model
  size_t classes = 0;

  const char* data() const { return reinterpret_cast<const char*>(words.data()); }
  size_t size() const { return words.size() * sizeof(std::uint32_t); }
};

// The model's classes in at most parts runs of about equal weight, in their order; nothing when the
// bytes are not a model laid out as above, or have fewer classes than parts.
std::vector<ZinniaModelPart> splitZinniaModel(const std::string& bytes, size_t parts);

}  // namespace ink
