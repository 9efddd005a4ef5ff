/*
 * Serves the outcome of a recognition as objects. The result picks its first alternates and
 * resolves their stroke positions into stroke sets; each alternate then carries its own lines and
 * strokes and needs the result no more. Items are made anew on each request, so asking twice for
 * one index gives two distinct objects.
 */
#include "recognition_results.h"

namespace ink {

HRESULT AlternateObject::get_String(BSTR* text) {
  if (!text) return E_POINTER;
  std::u16string joined;
  const std::vector<std::u16string>& lines = reading_.lines;
  // The separator goes before every line but the first: "ab" and "c" give "ab\r\nc", and no lines
  // give an empty string.
  for (size_t i = 0; i < lines.size(); ++i) joined += (i ? u"\r\n" : u"") + lines[i];
  *text = SysAllocStringLen(joined.data(), static_cast<UINT>(joined.size()));
  return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT AlternateObject::get_LineAlternates(IInkRecognitionAlternates** lines) {
  std::vector<AlternateReading> perLine;
  // Strokes are not known per line, so every line gets the strokes of the whole reading.
  for (const std::u16string& line : reading_.lines) perLine.push_back({{line}, reading_.strokes});
  return makeObject<AlternatesObject>(lines, std::move(perLine));
}

HRESULT AlternateObject::get_Strokes(IInkStrokes** strokes) {
  return makeObject<InkStrokesObject>(strokes, reading_.strokes);
}

HRESULT AlternatesObject::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(alternates_.size());
  return S_OK;
}

HRESULT AlternatesObject::Item(LONG index, IInkRecognitionAlternate** alternate) {
  if (!alternate) return E_POINTER;
  *alternate = nullptr;
  if (index < 0 || static_cast<size_t>(index) >= alternates_.size()) return E_INVALIDARG;
  return makeObject<AlternateObject>(alternate, alternates_[static_cast<size_t>(index)]);
}

HRESULT RecognitionResultObject::AlternatesFromSelection(LONG selectionStart, LONG selectionLength,
                                                         LONG maximumAlternates, IInkRecognitionAlternates** alternates) {
  if (!alternates) return E_POINTER;
  *alternates = nullptr;
  if (selectionStart != 0 || selectionLength == 0 || selectionLength < -1 || maximumAlternates < 1) return E_INVALIDARG;
  std::vector<AlternateReading> chosen;
  for (const RecognitionAlternate& alternate : alternates_) {
    // The engine's order is kept, so a maximum of 5 gives the first five, or fewer if there are
    // fewer.
    if (chosen.size() >= static_cast<size_t>(maximumAlternates)) break;
    // The alternate's positions count within the strokes that were recognised, so they must be
    // resolved against that same set.
    chosen.push_back({alternate.lines, strokes_.subset(alternate.strokes)});
  }
  return makeObject<AlternatesObject>(alternates, std::move(chosen));
}

}  // namespace ink
