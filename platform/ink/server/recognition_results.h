#pragma once
// A recognition result, a collection of alternates and one alternate (a text of one or more lines).
#include <vector>

#include "ink_data.h"
#include "ink_object.h"
#include "recognition_engine.h"

namespace ink {

// The lines of one alternate and the strokes it reads.
struct AlternateReading {
  std::vector<std::u16string> lines;
  InkStrokeSet strokes;
};

class AlternateObject final : public InkObject<IInkRecognitionAlternate> {
 public:
  explicit AlternateObject(AlternateReading reading) : InkObject(IID_IInkRecognitionAlternate), reading_(std::move(reading)) {}
  HRESULT get_String(BSTR* text) override;
  HRESULT get_LineAlternates(IInkRecognitionAlternates** lines) override;
  HRESULT get_Strokes(IInkStrokes** strokes) override;

 private:
  AlternateReading reading_;
};

class AlternatesObject final : public InkObject<IInkRecognitionAlternates> {
 public:
  explicit AlternatesObject(std::vector<AlternateReading> alternates)
      : InkObject(IID_IInkRecognitionAlternates), alternates_(std::move(alternates)) {}
  HRESULT get_Count(LONG* count) override;
  HRESULT Item(LONG index, IInkRecognitionAlternate** alternate) override;

 private:
  std::vector<AlternateReading> alternates_;
};

class RecognitionResultObject final : public InkObject<IInkRecognitionResult> {
 public:
  // strokes: those the context recognised; each alternate names the ones it reads by their position.
  RecognitionResultObject(std::vector<RecognitionAlternate> alternates, InkStrokeSet strokes)
      : InkObject(IID_IInkRecognitionResult), alternates_(std::move(alternates)), strokes_(std::move(strokes)) {}
  HRESULT AlternatesFromSelection(LONG selectionStart, LONG selectionLength, LONG maximumAlternates,
                                  IInkRecognitionAlternates** alternates) override;

 private:
  std::vector<RecognitionAlternate> alternates_;
  InkStrokeSet strokes_;
};

}  // namespace ink
