/*
 * Walks a model's bytes once to find where each class begins, and uses those offsets both to
 * accept a model and to cut it. A cut copies a run of neighbouring classes unchanged behind a
 * header rebuilt for the smaller size and count. Splitting checks the layout but not the check
 * word, which isZinniaModel tests.
 */
#include "zinnia_model_split.h"

#include <algorithm>
#include <cstring>

namespace ink {

namespace {

constexpr size_t kHeaderBytes = 3 * sizeof(std::uint32_t);
constexpr size_t kCharacterBytes = 16;
constexpr size_t kWeightBytes = 8;  // index, value
constexpr std::int32_t kLastWeight = -1;
constexpr std::uint32_t kFormatCheck = 0x0ef71821;  // mixed with the file's size into the check word
// A class without weights still has its closing pair: 16 + 4 + 8 = 28 bytes.
constexpr size_t kSmallestClassBytes = kCharacterBytes + sizeof(float) + kWeightBytes;

// Copies the word out, since a string_view promises no alignment.
std::uint32_t wordAt(std::string_view bytes, size_t at) {
  std::uint32_t word;
  std::memcpy(&word, bytes.data() + at, sizeof word);
  return word;
}

// Where each class begins, and one more entry where the last ends; nothing when the bytes do not hold
// exactly the classes that the header counts.
std::vector<size_t> classOffsets(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes || bytes.size() % sizeof(std::uint32_t) != 0) return {};
  const size_t count = wordAt(bytes, 2 * sizeof(std::uint32_t));
  // Bounds the count by what the bytes could hold before anything is walked; dividing cannot
  // overflow.
  if (count > (bytes.size() - kHeaderBytes) / kSmallestClassBytes) return {};
  std::vector<size_t> offsets{kHeaderBytes};
  size_t at = kHeaderBytes;
  for (size_t i = 0; i < count; ++i) {
    at += kCharacterBytes + sizeof(float);
    for (;;) {
      if (at + kWeightBytes > bytes.size()) return {};
      const auto index = static_cast<std::int32_t>(wordAt(bytes, at));
      // The closing pair is a full 8 bytes too, so its value is stepped over as well.
      at += kWeightBytes;
      if (index == kLastWeight) break;
    }
    offsets.push_back(at);
  }
  if (at != bytes.size()) return {};
  return offsets;
}

ZinniaModelPart partOf(std::string_view bytes, const std::vector<size_t>& offsets, size_t first, size_t end) {
  // XOR with the old size takes it out of the check word; XOR with the part's size below mixes the
  // new one in.
  const std::uint32_t checkWord = wordAt(bytes, 0) ^ static_cast<std::uint32_t>(bytes.size());
  const size_t body = offsets[end] - offsets[first];
  const size_t size = kHeaderBytes + body;
  ZinniaModelPart part;
  part.firstClass = first;
  part.classes = end - first;
  part.words.resize(size / sizeof(std::uint32_t));
  const std::uint32_t header[] = {checkWord ^ static_cast<std::uint32_t>(size), wordAt(bytes, sizeof(std::uint32_t)),
                                  static_cast<std::uint32_t>(part.classes)};
  std::memcpy(part.words.data(), header, kHeaderBytes);
  std::memcpy(reinterpret_cast<char*>(part.words.data()) + kHeaderBytes, bytes.data() + offsets[first], body);
  return part;
}

}  // namespace

bool isZinniaModel(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes || (wordAt(bytes, 0) ^ kFormatCheck) != bytes.size()) return false;
  return !classOffsets(bytes).empty();
}

std::vector<ZinniaModelPart> splitZinniaModel(std::string_view bytes, size_t parts) {
  const std::vector<size_t> offsets = classOffsets(bytes);
  const size_t classes = offsets.empty() ? 0 : offsets.size() - 1;
  if (parts == 0 || classes < parts) return {};
  // A class costs zinnia about as much time as it has weights: the parts get equal shares of bytes.
  const size_t body = offsets.back() - offsets.front();
  std::vector<ZinniaModelPart> split;
  size_t first = 0;
  for (size_t k = 1; k <= parts; ++k) {
    size_t end = first + 1;
    const size_t share = offsets.front() + body * k / parts;
    while (end < classes && offsets[end] < share) ++end;
    // Leaves at least one class for each part still to come. With classes of 28, 28 and 204 bytes
    // in 3 parts, the first share of 86 bytes would run to end 3; the limit 3 - 2 makes it 1.
    end = k == parts ? classes : std::min(end, classes - (parts - k));
    split.push_back(partOf(bytes, offsets, first, end));
    first = end;
  }
  return split;
}

}  // namespace ink
