#include "ink_data.h"

#include "com/safearray.h"

namespace ink {

HRESULT InkStrokeObject::get_PointCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = points_;
  return S_OK;
}

HRESULT InkStrokesObject::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(strokes_.size());
  return S_OK;
}

HRESULT InkDispObject::CreateStroke(VARIANT packetData, VARIANT packetDescription, IInkStrokeDisp** stroke) {
  if (!stroke) return E_POINTER;
  *stroke = nullptr;
  if (packetData.vt != (VT_ARRAY | VT_I4) || !packetData.parray || packetDescription.vt != VT_EMPTY) return E_INVALIDARG;
  SAFEARRAY* array = packetData.parray;
  LONG lower = 0;
  LONG upper = -1;
  if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(array, 1, &upper))) {
    return E_INVALIDARG;
  }
  const long long count = static_cast<long long>(upper) - lower + 1;
  if (count < 2 || count % 2 != 0) return E_INVALIDARG;
  Stroke points;
  for (LONG index = lower; index < upper; index += 2) {
    LONG x = 0;
    LONG y = 0;
    LONG yIndex = index + 1;
    if (FAILED(SafeArrayGetElement(array, &index, &x)) || FAILED(SafeArrayGetElement(array, &yIndex, &y))) {
      return E_INVALIDARG;
    }
    points.push_back({static_cast<double>(x), static_cast<double>(y)});
  }
  const LONG pointCount = static_cast<LONG>(points.size());
  if (HRESULT hr = makeObject<InkStrokeObject>(stroke, pointCount); FAILED(hr)) return hr;
  strokes_.push_back(std::move(points));
  return S_OK;
}

HRESULT InkDispObject::get_Strokes(IInkStrokes** strokes) {
  return makeObject<InkStrokesObject>(strokes, strokes_);
}

InkCollectorObject::InkCollectorObject(com::ModuleCounter&) : InkObject(IID_IInkCollector), ink_(new InkDispObject) {}

InkCollectorObject::~InkCollectorObject() { ink_->Release(); }

HRESULT InkCollectorObject::get_Ink(IInkDisp** ink) {
  if (!ink) return E_POINTER;
  return ink_->handOut(ink);
}

}  // namespace ink
