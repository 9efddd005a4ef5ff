#pragma once
// A recognition result, a collection of alternates and one alternate (a text of one or more lines).
#include <vector>

#include "ink_object.h"
#include "recognition_engine.h"

namespace ink {

class AlternateObject final : public InkObject<IInkRecognitionAlternate> {
 public:
  explicit AlternateObject(std::vector<std::u16string> lines)
      : InkObject(IID_IInkRecognitionAlternate), lines_(std::move(lines)) {}
  HRESULT get_String(BSTR* text) override;
  HRESULT get_LineAlternates(IInkRecognitionAlternates** lines) override;

 private:
  std::vector<std::u16string> lines_;
};

class AlternatesObject final : public InkObject<IInkRecognitionAlternates> {
 public:
  explicit AlternatesObject(std::vector<std::vector<std::u16string>> alternates)
      : InkObject(IID_IInkRecognitionAlternates), alternates_(std::move(alternates)) {}
  HRESULT get_Count(LONG* count) override;
  HRESULT Item(LONG index, IInkRecognitionAlternate** alternate) override;

 private:
  std::vector<std::vector<std::u16string>> alternates_;  // each the lines of one alternate
};

class RecognitionResultObject final : public InkObject<IInkRecognitionResult> {
 public:
  explicit RecognitionResultObject(std::vector<RecognitionAlternate> alternates)
      : InkObject(IID_IInkRecognitionResult), alternates_(std::move(alternates)) {}
  HRESULT AlternatesFromSelection(LONG selectionStart, LONG selectionLength, LONG maximumAlternates,
                                  IInkRecognitionAlternates** alternates) override;

 private:
  std::vector<RecognitionAlternate> alternates_;
};

}  // namespace ink
