/*
 * Leads from the list of installed recognizers to a recognition result. The collection makes a
 * recognizer for one chosen language, the recognizer passes that language to its contexts, and a
 * context runs the engine on the strokes last given to it. Strokes are set with putref_Strokes
 * before Recognize; without them the context works on an empty set.
 */
#include "recognizers.h"

#include <algorithm>
#include <new>

#include "com/safearray.h"
#include "ink_data.h"
#include "recognition_engine.h"
#include "recognition_results.h"

namespace ink {

namespace {
// More than any caller asks for; the result hands out fewer on request.
constexpr size_t kMaxAlternates = 32;
}  // namespace

HRESULT RecognizerContextObject::putref_Strokes(IInkStrokes* strokes) {
  if (!strokes) {
    strokes_ = {};
    return S_OK;
  }
  // The points are read straight from our own class, not through the interface, so another
  // implementation of IInkStrokes is refused and the strokes set before stay in place.
  const auto* ours = dynamic_cast<InkStrokesObject*>(strokes);
  if (!ours) return E_INVALIDARG;
  // Copies the set, not the object: the caller may release its collection afterwards.
  strokes_ = ours->strokes();
  return S_OK;
}

HRESULT RecognizerContextObject::Recognize(InkRecognitionStatus* status, IInkRecognitionResult** result) {
  if (!status || !result) return E_POINTER;
  *result = nullptr;
  Recognition recognition = recognizeInk(*strokes_.strokes(), language_, kMaxAlternates);
  *status = recognition.status == kRecognitionOk ? IRS_NoError
            : recognition.status == kRecognitionNoInk ? IRS_NoInk
                                                      : IRS_NoMatch;
  // The mapping above turns a failure into IRS_NoMatch, so it must be caught here before it passes
  // for an ordinary answer with S_OK.
  if (recognition.status == kRecognitionFailed) return E_OUTOFMEMORY;
  if (*status != IRS_NoError) return S_OK;
  try {
    // The strokes are copied, so the context can recognise them again. That copy may throw, which
    // the non-throwing new inside makeObject does not cover.
    return makeObject<RecognitionResultObject>(result, std::move(recognition.alternates), strokes_);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT RecognizerObject::CreateRecognizerContext(IInkRecognizerContext** context) {
  return makeObject<RecognizerContextObject>(context, language_);
}

HRESULT RecognizerObject::get_Languages(VARIANT* languages) {
  if (!languages) return E_POINTER;
  VariantInit(languages);
  SAFEARRAY* array = SafeArrayCreateVector(VT_I2, 0, static_cast<ULONG>(installed_.languages.size()));
  if (!array) return E_OUTOFMEMORY;
  for (LONG i = 0; i < static_cast<LONG>(installed_.languages.size()); ++i) {
    // Identifiers above 0x7FFF come out as negative numbers with the same 16 bits.
    SHORT language = static_cast<SHORT>(installed_.languages[static_cast<size_t>(i)]);
    SafeArrayPutElement(array, &i, &language);
  }
  // Set only once the array is filled; on failure the caller finds the VT_EMPTY from VariantInit.
  // The caller owns the array and frees it with VariantClear.
  languages->vt = VT_ARRAY | VT_I2;
  languages->parray = array;
  return S_OK;
}

HRESULT RecognizersObject::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(installed_.size());
  return S_OK;
}

HRESULT RecognizersObject::Item(LONG index, IInkRecognizer** recognizer) {
  if (!recognizer) return E_POINTER;
  *recognizer = nullptr;
  if (index < 0 || static_cast<size_t>(index) >= installed_.size()) return E_INVALIDARG;
  const InstalledRecognizer& installed = installed_[static_cast<size_t>(index)];
  // The first language listed is the one its contexts recognise; 0 stands for an empty list.
  const unsigned language = installed.languages.empty() ? 0 : installed.languages.front();
  return makeObject<RecognizerObject>(recognizer, installed, language);
}

HRESULT RecognizersObject::GetDefaultRecognizer(LONG language, IInkRecognizer** recognizer) {
  if (!recognizer) return E_POINTER;
  *recognizer = nullptr;
  for (const InstalledRecognizer& installed : installed_) {
    const auto& languages = installed.languages;
    if (language != 0 && std::find(languages.begin(), languages.end(), static_cast<unsigned>(language)) != languages.end()) {
      // The language asked for is passed on, not the recognizer's first: 0x809 found in the list
      // 0x409, 0x809 gives contexts for 0x809.
      return makeObject<RecognizerObject>(recognizer, installed, static_cast<unsigned>(language));
    }
  }
  return INK_E_NO_RECOGNIZER;
}

}  // namespace ink
