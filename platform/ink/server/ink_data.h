#pragma once
// The ink collector, its ink, the ink's strokes and a stroke.
#include "ink_geometry.h"
#include "ink_object.h"

namespace ink {

class InkStrokeObject final : public InkObject<IInkStrokeDisp> {
 public:
  explicit InkStrokeObject(LONG points) : InkObject(IID_IInkStrokeDisp), points_(points) {}
  HRESULT get_PointCount(LONG* count) override;

 private:
  LONG points_;
};

class InkStrokesObject final : public InkObject<IInkStrokes> {
 public:
  explicit InkStrokesObject(Strokes strokes) : InkObject(IID_IInkStrokes), strokes_(std::move(strokes)) {}
  HRESULT get_Count(LONG* count) override;
  const Strokes& strokes() const { return strokes_; }

 private:
  Strokes strokes_;
};

class InkDispObject final : public InkObject<IInkDisp> {
 public:
  InkDispObject() : InkObject(IID_IInkDisp) {}
  HRESULT CreateStroke(VARIANT packetData, VARIANT packetDescription, IInkStrokeDisp** stroke) override;
  HRESULT get_Strokes(IInkStrokes** strokes) override;

 private:
  Strokes strokes_;
};

// The creatable collector: it owns one ink from the start.
class InkCollectorObject final : public InkObject<IInkCollector> {
 public:
  explicit InkCollectorObject(com::ModuleCounter&);
  ~InkCollectorObject() override;
  HRESULT get_Ink(IInkDisp** ink) override;

 private:
  InkDispObject* ink_;
};

}  // namespace ink
