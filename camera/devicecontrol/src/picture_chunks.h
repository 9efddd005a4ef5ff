#pragma once
// The data part of a picture transfer: chunks of at most 64 KiB, each an 8-byte chunk header (not
// evaluated) and payload, copied into the picture buffer until the announced size is in. The buffer
// grows with the payload that has arrived, never to the size the camera merely announced.
#include <functional>

#include "winsys/types.h"

constexpr DWORD kChunkBufferSize = 65536;
constexpr DWORD kChunkHeaderSize = 8;
// Chunks without payload in a row before the transfer is given up as stuck.
constexpr int kMaxEmptyChunks = 16;

// Reads one chunk into the buffer (at most length bytes); the byte count, 0 on failure.
using ChunkReader = std::function<int(BYTE* buffer, DWORD length)>;
// Makes room for the first bytes of payload; where the payload starts (it may move as it grows), or
// null when memory runs out.
using PayloadRoom = std::function<BYTE*(DWORD bytes)>;

enum class ChunksRead { Complete, Refused, OutOfMemory };

// Reads size bytes of payload from chunks read into chunkBuffer (kChunkBufferSize bytes). Refuses a
// failed read, a chunk shorter than its header, payload beyond size and a run of empty chunks.
ChunksRead readPictureChunks(const ChunkReader& read, BYTE* chunkBuffer, const PayloadRoom& room, DWORD size);
