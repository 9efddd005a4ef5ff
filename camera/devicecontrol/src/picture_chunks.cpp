#include "picture_chunks.h"

#include <cstring>

bool readPictureChunks(const ChunkReader& read, BYTE* chunkBuffer, BYTE* picture, DWORD size) {
  DWORD offset = 0;
  int emptyInARow = 0;
  while (offset < size) {
    const int n = read(chunkBuffer, kChunkBufferSize);
    if (n < static_cast<int>(kChunkHeaderSize) || n > static_cast<int>(kChunkBufferSize)) return false;
    const DWORD payload = static_cast<DWORD>(n) - kChunkHeaderSize;
    if (payload > size - offset) return false;
    emptyInARow = payload == 0 ? emptyInARow + 1 : 0;
    if (emptyInARow > kMaxEmptyChunks) return false;
    std::memcpy(picture + offset, chunkBuffer + kChunkHeaderSize, payload);
    offset += payload;
  }
  return true;
}
