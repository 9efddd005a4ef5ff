/*
 * Turns packet arrays into strokes of an ink and hands them out again as sets. A collector keeps
 * one ink, the ink collects strokes through CreateStroke, and get_Strokes copies them into a set
 * that later strokes do not change. Sets hold positions into one shared copy of the points, so a
 * stroke's number stays the same however often a subset is taken.
 */
#include "ink_data.h"

#include "com/safearray.h"

namespace ink {

HRESULT InkStrokeObject::get_PointCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = points_;
  return S_OK;
}

HRESULT InkStrokeObject::get_ID(LONG* id) {
  if (!id) return E_POINTER;
  *id = id_;
  return S_OK;
}

InkStrokeSet::InkStrokeSet(Strokes strokes) : ink_(std::make_shared<const Strokes>(std::move(strokes))) {
  for (size_t i = 0; i < ink_->size(); ++i) members_.push_back(i);
}

std::shared_ptr<const Strokes> InkStrokeSet::strokes() const {
  // Equal sizes are not enough: a subset may list the strokes in another order or twice, so each
  // position is compared before the shared ink is returned instead of a copy.
  bool whole = members_.size() == ink_->size();
  for (size_t i = 0; whole && i < members_.size(); ++i) whole = members_[i] == i;
  if (whole) return ink_;
  auto points = std::make_shared<Strokes>();
  points->reserve(members_.size());
  for (size_t member : members_) points->push_back((*ink_)[member]);
  return points;
}

InkStrokeSet InkStrokeSet::subset(const std::vector<size_t>& positions) const {
  InkStrokeSet chosen;
  chosen.ink_ = ink_;
  for (size_t position : positions) {
    // Positions count within this set and are translated to positions in the ink: members 0, 2, 5
    // with positions 2, 0 give 5, 0, whose numbers are 6 and 1.
    if (position < members_.size()) chosen.members_.push_back(members_[position]);
  }
  return chosen;
}

HRESULT InkStrokesObject::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(strokes_.size());
  return S_OK;
}

HRESULT InkStrokesObject::Item(LONG index, IInkStrokeDisp** stroke) {
  if (!stroke) return E_POINTER;
  *stroke = nullptr;
  if (index < 0 || static_cast<size_t>(index) >= strokes_.size()) return E_INVALIDARG;
  const size_t at = static_cast<size_t>(index);
  return makeObject<InkStrokeObject>(stroke, static_cast<LONG>(strokes_.stroke(at).size()), strokes_.id(at));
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
  // The count is even, so the last pair starts at upper - 1: bounds 0 and 5 give pairs at 0, 2 and
  // 4.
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
  const LONG id = static_cast<LONG>(strokes_.size()) + 1;
  // The stroke is stored only once its object exists, so a failure here leaves the ink and its
  // numbering unchanged.
  if (HRESULT hr = makeObject<InkStrokeObject>(stroke, pointCount, id); FAILED(hr)) return hr;
  strokes_.push_back(std::move(points));
  return S_OK;
}

HRESULT InkDispObject::get_Strokes(IInkStrokes** strokes) {
  return makeObject<InkStrokesObject>(strokes, InkStrokeSet(strokes_));
}

InkCollectorObject::InkCollectorObject(com::ModuleCounter&) : InkObject(IID_IInkCollector), ink_(new InkDispObject) {}

// Gives up the reference the ink was created with; an ink that a caller still holds outlives its
// collector.
InkCollectorObject::~InkCollectorObject() { ink_->Release(); }

HRESULT InkCollectorObject::get_Ink(IInkDisp** ink) {
  if (!ink) return E_POINTER;
  return ink_->handOut(ink);
}

}  // namespace ink
