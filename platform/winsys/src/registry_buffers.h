#pragma once
// Handing names and data to a caller's buffers the way the registry functions do.
#include <algorithm>
#include <cstring>
#include <string>

#include "winsys/errors.h"

namespace winsys::reg {

// data null: only *size is answered. A buffer too small: ERROR_MORE_DATA and *size = the size needed.
inline LONG copyData(const void* bytes, std::size_t count, LPBYTE data, LPDWORD size) {
  if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  const DWORD needed = static_cast<DWORD>(count);
  const bool fits = *size >= needed;
  *size = needed;
  if (!data) return ERROR_SUCCESS;
  if (!fits) return ERROR_MORE_DATA;
  if (count) std::memcpy(data, bytes, count);
  return ERROR_SUCCESS;
}

// *length is the buffer in characters, the terminating zero included; on success it becomes the
// length of the name without it. A buffer too small: ERROR_MORE_DATA, *length unchanged.
template <class Char>
LONG copyName(const std::basic_string<Char>& name, Char* buffer, LPDWORD length) {
  if (!buffer || !length) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *length) return ERROR_MORE_DATA;
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = Char(0);
  *length = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Keys have no class here: an optional class buffer receives the empty text.
template <class Char>
LONG copyEmptyClass(Char* keyClass, LPDWORD classLength) {
  if (!keyClass) {
    if (classLength) *classLength = 0;
    return ERROR_SUCCESS;
  }
  return copyName(std::basic_string<Char>(), keyClass, classLength);
}

// Keys keep no write time here: an optional FILETIME receives zero.
inline void clearWriteTime(void* lastWriteTime) {
  if (lastWriteTime) std::memset(lastWriteTime, 0, 2 * sizeof(DWORD));
}

}  // namespace winsys::reg
