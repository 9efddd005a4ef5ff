/*
 * Copies chunk payloads back to back into a growing picture buffer until the announced size is
 * reached, and stops at the first chunk that breaks the format.
 */
#include "picture_chunks.h"

#include <cstring>

ChunksRead readPictureChunks(const ChunkReader& read, BYTE* chunkBuffer, const PayloadRoom& room, DWORD size) {
  DWORD offset = 0;
  int emptyInARow = 0;
  while (offset < size) {
    const int n = read(chunkBuffer, kChunkBufferSize);
    if (n < static_cast<int>(kChunkHeaderSize) || n > static_cast<int>(kChunkBufferSize)) return ChunksRead::Refused;
    const DWORD payload = static_cast<DWORD>(n) - kChunkHeaderSize;
    // Subtracting keeps the check from wrapping: with size 100000 and offset 65528, at most 34472
    // bytes may still come.
    if (payload > size - offset) return ChunksRead::Refused;
    emptyInARow = payload == 0 ? emptyInARow + 1 : 0;
    if (emptyInARow > kMaxEmptyChunks) return ChunksRead::Refused;
    if (payload == 0) continue;
    BYTE* picture = room(offset + payload);
    if (!picture) return ChunksRead::OutOfMemory;
    std::memcpy(picture + offset, chunkBuffer + kChunkHeaderSize, payload);
    offset += payload;
  }
  return ChunksRead::Complete;
}
