#pragma once
// The process's table of published pictures. A picture crosses to clients as a 32-bit token in the
// data field of its structure; the token names the buffer on its camera's heap, so that a release
// of an unknown or already released token is refused instead of freeing anything.
#include "winsys/types.h"

class CameraHeap;

namespace pictures {

// Enters a buffer of the heap; returns its token (never 0).
DWORD publish(const CameraHeap* heap, BYTE* bytes, DWORD size);
// Removes the token of a buffer on this heap and returns the buffer; null for an unknown token or a
// token of another heap.
BYTE* withdraw(DWORD token, const CameraHeap* heap);
// Forgets every token of a heap (the heap is going away).
void withdrawAll(const CameraHeap* heap);

}  // namespace pictures
