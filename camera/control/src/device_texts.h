#pragma once
// Texts a camera answers, copied into the caller's buffers. A camera's text fields need not hold a
// terminator and its byte counts need not fit the fields: every copy is bounded by the field it comes
// from and by the caller's buffer, and always terminated.
#include <string>
#include <string_view>

#include "control_codes.h"

namespace presentertext {

// The text of a field of `units` units: up to its first zero, or the whole field.
std::u16string_view fieldText(const WCHAR* field, std::size_t units);

// Writes text and a terminator into a buffer of `bufferBytes` bytes at any address (cut to fit).
void writeText(void* buffer, std::size_t bufferBytes, std::u16string_view text);

// The model name of an answer whose byte count (terminator included) is `answerBytes`.
std::u16string_view modelName(const ModelNameData& answer, int answerBytes);

// Whether a version answer is the one that ends the list (its label is "none").
bool isLastVersion(const FirmwareVersionData& answer);

// "none" for the last answer, else the label, a space and the version.
std::u16string versionText(const FirmwareVersionData& answer);

}  // namespace presentertext
