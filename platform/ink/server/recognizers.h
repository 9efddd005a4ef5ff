/*
 * Declares the chain from the installed recognizers to a recognition. Each object copies what it
 * needs from the one that made it, so a recognizer or a context stays usable after its maker is
 * released.
 */
#pragma once
// The collection of installed recognizers, one recognizer and its recognizer context.
#include <vector>

#include "ink/installed_recognizers.h"
#include "ink_data.h"
#include "ink_geometry.h"
#include "ink_object.h"

namespace ink {

// Its language is fixed at creation, while the strokes can be replaced between calls of Recognize.
class RecognizerContextObject final : public InkObject<IInkRecognizerContext> {
 public:
  explicit RecognizerContextObject(unsigned language) : InkObject(IID_IInkRecognizerContext), language_(language) {}
  HRESULT putref_Strokes(IInkStrokes* strokes) override;
  HRESULT Recognize(InkRecognitionStatus* status, IInkRecognitionResult** result) override;

 private:
  unsigned language_;
  // Empty until putref_Strokes, and again after it is given null.
  InkStrokeSet strokes_;
};

class RecognizerObject final : public InkObject<IInkRecognizer> {
 public:
  // language: the one its contexts recognise.
  RecognizerObject(InstalledRecognizer installed, unsigned language)
      : InkObject(IID_IInkRecognizer), installed_(std::move(installed)), language_(language) {}
  HRESULT CreateRecognizerContext(IInkRecognizerContext** context) override;
  HRESULT get_Languages(VARIANT* languages) override;

 private:
  InstalledRecognizer installed_;
  // One of the installed languages, or 0 when the recognizer lists none.
  unsigned language_;
};

// The creatable collection: the recognizers installed when it was made.
class RecognizersObject final : public InkObject<IInkRecognizers> {
 public:
  // The counter goes unused because the InkObject base already locks the module through inkModule.
  explicit RecognizersObject(com::ModuleCounter&) : InkObject(IID_IInkRecognizers), installed_(installedRecognizers()) {}
  HRESULT get_Count(LONG* count) override;
  HRESULT Item(LONG index, IInkRecognizer** recognizer) override;
  HRESULT GetDefaultRecognizer(LONG language, IInkRecognizer** recognizer) override;

 private:
  std::vector<InstalledRecognizer> installed_;
};

}  // namespace ink
