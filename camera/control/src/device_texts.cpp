/*
 * Turns fixed-size camera text fields into bounded views and writes text into caller buffers.
 * Views point into the answer they were made from, so that answer must outlive them; versionText
 * builds its own string instead.
 */
#include "device_texts.h"

#include <algorithm>
#include <cstring>

namespace presentertext {

std::u16string_view fieldText(const WCHAR* field, std::size_t units) {
  const WCHAR* end = std::find(field, field + units, u'\0');
  return {field, static_cast<std::size_t>(end - field)};
}

void writeText(void* buffer, std::size_t bufferBytes, std::u16string_view text) {
  const std::size_t capacity = bufferBytes / sizeof(WCHAR);
  if (capacity == 0) return;
  // One unit is kept for the terminator: a 100-byte buffer takes at most 49 units of text.
  const std::size_t units = std::min(text.size(), capacity - 1);
  const WCHAR terminator = 0;
  auto* bytes = static_cast<BYTE*>(buffer);
  // Copied as bytes because the buffer may not be aligned for WCHAR.
  std::memcpy(bytes, text.data(), units * sizeof(WCHAR));
  std::memcpy(bytes + units * sizeof(WCHAR), &terminator, sizeof terminator);
}

std::u16string_view modelName(const ModelNameData& answer, int answerBytes) {
  // A negative count becomes 0, and the division drops an odd byte: 9 bytes count as 4 units.
  const std::size_t units = std::min<std::size_t>(std::max(answerBytes, 0) / sizeof(WCHAR), kDeviceTextUnits);
  return fieldText(answer.name, units);
}

bool isLastVersion(const FirmwareVersionData& answer) {
  return fieldText(answer.label, kDeviceTextUnits) == u"none";
}

std::u16string versionText(const FirmwareVersionData& answer) {
  if (isLastVersion(answer)) return u"none";
  std::u16string text(fieldText(answer.label, kDeviceTextUnits));
  text += u' ';
  text += fieldText(answer.version, kDeviceTextUnits);
  return text;
}

}  // namespace presentertext
