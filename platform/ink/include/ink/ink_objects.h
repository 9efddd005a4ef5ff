#pragma once
// The ink recognizer objects: an ink collector whose ink takes strokes as packet data, the collection of
// installed recognizers with their languages, recognizer contexts that recognise ink, and the
// alternates of a recognition result. Both creatable classes are in-process servers created with
// CoCreateInstance (module InkObjects.so, registered with registerInkObjects below).
//
// Only the members that our callers use are offered. Indices count from 0; out parameters are set to
// null (or zero) on failure; every interface handed out carries one reference for the caller.
#include <string>

#include "com/activation.h"
#include "com/bstr.h"
#include "com/unknown.h"
#include "com/variant.h"

constexpr CLSID CLSID_InkCollector = {0x43FB1553, 0xAD74, 0x4EE8, {0x88, 0xE4, 0x3E, 0x6D, 0xAA, 0xC9, 0x15, 0xDB}};
constexpr CLSID CLSID_InkRecognizers = {0x9FD4E808, 0xF6E6, 0x4E65, {0x98, 0xD3, 0xAA, 0x39, 0x05, 0x4C, 0x12, 0x55}};

constexpr IID IID_IInkCollector = {0xF0F060B5, 0x8B1F, 0x4A7C, {0x89, 0xEC, 0x88, 0x06, 0x92, 0x58, 0x8A, 0x4F}};
constexpr IID IID_IInkRecognizers = {0x9CCC4F12, 0xB0B7, 0x4A8B, {0xBF, 0x58, 0x4A, 0xEC, 0xA4, 0xE8, 0xCE, 0xFD}};
constexpr IID IID_IInkRecognizer = {0x782BF7CF, 0x034B, 0x4396, {0x8A, 0x32, 0x3A, 0x18, 0x33, 0xCF, 0x6B, 0x56}};
constexpr IID IID_IInkDisp = {0x9D398FA0, 0xC4E2, 0x4FCD, {0x99, 0x73, 0x97, 0x5C, 0xAA, 0xF4, 0x7E, 0xA6}};
constexpr IID IID_IInkRecognizerContext = {0xC68F52F9, 0x32A3, 0x4625, {0x90, 0x6C, 0x44, 0xFC, 0x23, 0xB4, 0x09, 0x58}};
constexpr IID IID_IInkRecognitionResult = {0x3BC129A8, 0x86CD, 0x45AD, {0xBD, 0xE8, 0xE0, 0xD3, 0x2D, 0x61, 0xC1, 0x6D}};
constexpr IID IID_IInkRecognitionAlternates = {0x286A167F, 0x9F19, 0x4C61, {0x9D, 0x53, 0x4F, 0x07, 0xBE, 0x62, 0x2B, 0x84}};
constexpr IID IID_IInkRecognitionAlternate = {0xB7E660AD, 0x77E4, 0x429B, {0xAD, 0xDA, 0x87, 0x37, 0x80, 0xD1, 0xFC, 0x4A}};
constexpr IID IID_IInkStrokeDisp = {0x94336B63, 0x672D, 0x4474, {0xBD, 0x2F, 0xDA, 0x1D, 0xB2, 0x8E, 0x09, 0x2E}};
constexpr IID IID_IInkStrokes = {0xF648670C, 0xCAD7, 0x49FE, {0xAC, 0x18, 0x5A, 0x44, 0x1D, 0x6A, 0x1C, 0xF8}};

// Results of the ink objects besides the common ones.
constexpr HRESULT INK_E_NO_RECOGNIZER = MAKE_HRESULT(1, FACILITY_ITF, 0x0201);  // no recognizer for the language

// Status of a recognition; anything but 0 means that the result holds nothing.
using InkRecognitionStatus = int;
constexpr InkRecognitionStatus IRS_NoError = 0;
constexpr InkRecognitionStatus IRS_NoInk = 1;     // the context has no strokes with points
constexpr InkRecognitionStatus IRS_NoMatch = 2;   // some character matches no glyph of the language

struct IInkStrokeDisp : IUnknown {
  virtual HRESULT get_PointCount(LONG* count) = 0;
  // The stroke's number in its ink: 1 for the first one created, and so on.
  virtual HRESULT get_ID(LONG* id) = 0;

 protected:
  ~IInkStrokeDisp() = default;
};

// A snapshot of the strokes of an ink.
struct IInkStrokes : IUnknown {
  virtual HRESULT get_Count(LONG* count) = 0;
  // E_INVALIDARG outside 0 .. count - 1.
  virtual HRESULT Item(LONG index, IInkStrokeDisp** stroke) = 0;

 protected:
  ~IInkStrokes() = default;
};

struct IInkDisp : IUnknown {
  // packetData: VT_ARRAY | VT_I4, the points as x, y pairs (at least one point). packetDescription must
  // be empty (VT_EMPTY): the packets hold X and Y only. E_INVALIDARG otherwise.
  virtual HRESULT CreateStroke(VARIANT packetData, VARIANT packetDescription, IInkStrokeDisp** stroke) = 0;
  virtual HRESULT get_Strokes(IInkStrokes** strokes) = 0;

 protected:
  ~IInkDisp() = default;
};

struct IInkCollector : IUnknown {
  virtual HRESULT get_Ink(IInkDisp** ink) = 0;

 protected:
  ~IInkCollector() = default;
};

struct IInkRecognitionAlternate;

struct IInkRecognitionAlternates : IUnknown {
  virtual HRESULT get_Count(LONG* count) = 0;
  // E_INVALIDARG outside 0 .. count - 1.
  virtual HRESULT Item(LONG index, IInkRecognitionAlternate** alternate) = 0;

 protected:
  ~IInkRecognitionAlternates() = default;
};

struct IInkRecognitionAlternate : IUnknown {
  // The whole text, its lines joined by "\r\n".
  virtual HRESULT get_String(BSTR* text) = 0;
  // One alternate per line of this one.
  virtual HRESULT get_LineAlternates(IInkRecognitionAlternates** lines) = 0;
  // The strokes this alternate reads; ink it leaves unread (a scribble, stray marks) is not among them.
  // A line alternate answers the strokes of the alternate it belongs to.
  virtual HRESULT get_Strokes(IInkStrokes** strokes) = 0;

 protected:
  ~IInkRecognitionAlternate() = default;
};

struct IInkRecognitionResult : IUnknown {
  // Only the whole selection is offered: start 0 and length -1 (or the whole text's length);
  // maximumAlternates at least 1.
  virtual HRESULT AlternatesFromSelection(LONG selectionStart, LONG selectionLength, LONG maximumAlternates,
                                          IInkRecognitionAlternates** alternates) = 0;

 protected:
  ~IInkRecognitionResult() = default;
};

struct IInkRecognizerContext : IUnknown {
  // The strokes to recognise (a collection from get_Strokes); null clears them.
  virtual HRESULT putref_Strokes(IInkStrokes* strokes) = 0;
  // S_OK with the status; with IRS_NoError a result too, else a null result.
  virtual HRESULT Recognize(InkRecognitionStatus* status, IInkRecognitionResult** result) = 0;

 protected:
  ~IInkRecognizerContext() = default;
};

struct IInkRecognizer : IUnknown {
  virtual HRESULT CreateRecognizerContext(IInkRecognizerContext** context) = 0;
  // VT_ARRAY | VT_I2: the language identifiers of the recognizer.
  virtual HRESULT get_Languages(VARIANT* languages) = 0;

 protected:
  ~IInkRecognizer() = default;
};

struct IInkRecognizers : IUnknown {
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT Item(LONG index, IInkRecognizer** recognizer) = 0;
  // The first installed recognizer that knows the language; INK_E_NO_RECOGNIZER when none does
  // (language 0 names none).
  virtual HRESULT GetDefaultRecognizer(LONG language, IInkRecognizer** recognizer) = 0;

 protected:
  ~IInkRecognizers() = default;
};

namespace ink {

// Registers (or removes) the two creatable classes for the module at modulePath.
HRESULT registerInkObjects(const std::string& modulePath);
HRESULT unregisterInkObjects();

}  // namespace ink
