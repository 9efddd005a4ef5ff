#pragma once
// zinnia's binary model cut by class into parts that zinnia opens as models of their own, so that the
// classes can be scored side by side. The file holds a header (a check word that mixes in the file's
// size, the version, the number of classes) and then per class its character (16 bytes), a bias and
// its sparse weights (index and value pairs up to an index of -1).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ink {

struct ZinniaModelPart {
  std::vector<std::uint32_t> words;  // a whole model file; words keep zinnia's weights aligned
  size_t firstClass = 0;             // its first class's place in the whole model
  size_t classes = 0;

  const char* data() const { return reinterpret_cast<const char*>(words.data()); }
  size_t size() const { return words.size() * sizeof(std::uint32_t); }
};

// Whether the bytes are a whole model laid out as above: the check word fits their size and they hold
// exactly the classes that the header counts. zinnia itself trusts the count and allocates for it.
bool isZinniaModel(std::string_view bytes);

// The model's classes in at most parts runs of about equal weight, in their order; nothing when the
// bytes are not a model laid out as above, or have fewer classes than parts.
std::vector<ZinniaModelPart> splitZinniaModel(std::string_view bytes, size_t parts);

}  // namespace ink
