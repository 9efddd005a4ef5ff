/*
 * Implements one-dimensional arrays of fixed-size integers: a header from new and a zeroed element
 * block from calloc, released together by SafeArrayDestroy. Element reads and writes check the
 * index against the lower bound and count, then copy cbElements raw bytes. SafeArrayAccessData
 * hands out the block itself and counts a lock, which blocks destruction until a matching
 * SafeArrayUnaccessData.
 */
#include "com/safearray.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "com/variant.h"

namespace {

// The element type lives in the feature bits' place of its own: fFeatures keeps it for
// SafeArrayGetVartype (arrays of interfaces or strings are not offered).
ULONG elementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: return 4;
    case VT_I8: case VT_UI8: return 8;
    // Zero marks an element type that is not offered; SafeArrayCreateVector answers it with a null
    // array.
    default: return 0;
  }
}

bool validIndex(const SAFEARRAY* array, LONG index) {
  // The subtraction is done in 64 bits because it can leave the range of LONG: index 2147483647
  // with lower bound -1 gives offset 2147483648.
  const long long offset = static_cast<long long>(index) - array->rgsabound[0].lLbound;
  return offset >= 0 && offset < static_cast<long long>(array->rgsabound[0].cElements);
}

// Needs an index that validIndex has accepted. With lower bound 5 and 4-byte elements, index 7
// lies 8 bytes into the block.
void* elementAt(SAFEARRAY* array, LONG index) {
  const size_t offset = static_cast<size_t>(static_cast<long long>(index) - array->rgsabound[0].lLbound);
  return static_cast<BYTE*>(array->pvData) + offset * array->cbElements;
}

}  // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
  const ULONG size = elementSize(vt);
  if (size == 0) return nullptr;
  auto* array = new (std::nothrow) SAFEARRAY{};
  if (!array) return nullptr;
  array->cDims = 1;
  array->fFeatures = vt;
  array->cbElements = size;
  array->rgsabound[0] = {count, lowerBound};
  // An empty array still gets room for one element, so a null pvData can only mean that the
  // allocation failed.
  array->pvData = std::calloc(count == 0 ? 1 : count, size);
  if (!array->pvData) {
    delete array;
    return nullptr;
  }
  return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  if (array->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  std::free(array->pvData);
  delete array;
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy) {
  if (!copy) return E_INVALIDARG;
  *copy = nullptr;
  if (!source) return S_OK;
  // Only the shape and the bytes are taken over, so the copy of a locked array starts unlocked.
  SAFEARRAY* result = SafeArrayCreateVector(source->fFeatures, source->rgsabound[0].lLbound, source->rgsabound[0].cElements);
  if (!result) return E_OUTOFMEMORY;
  std::memcpy(result->pvData, source->pvData, static_cast<size_t>(source->rgsabound[0].cElements) * source->cbElements);
  *copy = result;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array ? array->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* array) { return array ? array->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
  if (!array || !vt) return E_INVALIDARG;
  *vt = array->fFeatures;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (dimension != 1) return DISP_E_BADINDEX;
  *bound = array->rgsabound[0].lLbound;
  return S_OK;
}

// The upper bound is inclusive: lower bound 5 with 3 elements gives 7. An empty array answers one
// less than its lower bound.
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (dimension != 1) return DISP_E_BADINDEX;
  *bound = static_cast<LONG>(static_cast<long long>(array->rgsabound[0].lLbound) + array->rgsabound[0].cElements - 1);
  return S_OK;
}

// The value buffer must hold cbElements bytes; nothing is converted.
HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* index, void* value) {
  if (!array || !index || !value) return E_INVALIDARG;
  if (!validIndex(array, *index)) return DISP_E_BADINDEX;
  std::memcpy(value, elementAt(array, *index), array->cbElements);
  return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* index, void* value) {
  if (!array || !index || !value) return E_INVALIDARG;
  if (!validIndex(array, *index)) return DISP_E_BADINDEX;
  std::memcpy(elementAt(array, *index), value, array->cbElements);
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (!array || !data) return E_INVALIDARG;
  ++array->cLocks;
  *data = array->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  // An unmatched call is refused, since the lock count must not drop below zero.
  if (array->cLocks == 0) return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}
