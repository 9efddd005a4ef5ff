#pragma once
// The ink collector, its ink, the ink's strokes and a stroke.
#include <memory>
#include <vector>

#include "ink_geometry.h"
#include "ink_object.h"

namespace ink {

// Some strokes of an ink, with their numbers in it. The points are shared by every set taken from one
// snapshot of the ink, so that handing out sets copies no ink.
class InkStrokeSet {
 public:
  InkStrokeSet() = default;
  // The whole ink, numbered from 1 in the order of creation.
  explicit InkStrokeSet(Strokes strokes);
  size_t size() const { return members_.size(); }
  const Stroke& stroke(size_t i) const { return (*ink_)[members_[i]]; }
  LONG id(size_t i) const { return static_cast<LONG>(members_[i]) + 1; }
  // The points of the set's strokes, in order (the ink itself when the set is all of it).
  std::shared_ptr<const Strokes> strokes() const;
  // The strokes at the given positions of this set, in that order (positions beyond it are passed over).
  InkStrokeSet subset(const std::vector<size_t>& positions) const;

 private:
  std::shared_ptr<const Strokes> ink_ = std::make_shared<const Strokes>();
  std::vector<size_t> members_;  // positions in the ink
};

class InkStrokeObject final : public InkObject<IInkStrokeDisp> {
 public:
  InkStrokeObject(LONG points, LONG id) : InkObject(IID_IInkStrokeDisp), points_(points), id_(id) {}
  HRESULT get_PointCount(LONG* count) override;
  HRESULT get_ID(LONG* id) override;

 private:
  LONG points_;
  LONG id_;
};

class InkStrokesObject final : public InkObject<IInkStrokes> {
 public:
  explicit InkStrokesObject(InkStrokeSet strokes) : InkObject(IID_IInkStrokes), strokes_(std::move(strokes)) {}
  HRESULT get_Count(LONG* count) override;
  HRESULT Item(LONG index, IInkStrokeDisp** stroke) override;
  const InkStrokeSet& strokes() const { return strokes_; }

 private:
  InkStrokeSet strokes_;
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
