/*
 * Implements the tagged VARIANT value: clearing, copying and converting between types. Copies
 * duplicate strings and arrays, add a reference to interfaces and merely share what a by-reference
 * variant points to. VariantChangeType reads through a reference, lets convert build a separate
 * result and only then replaces the destination. Numeric conversions pass through Number, which
 * toNumber fills and fit narrows with a range check. The com::Variant members build on these
 * functions and turn failed copies into exceptions.
 */
#include "com/variant.h"

#include <cctype>
#include <limits>
#include <new>
#include <optional>

#include "com/dispatch.h"
#include "com/safearray.h"

void VariantInit(VARIANT* variant) {
  if (!variant) return;
  std::memset(variant, 0, sizeof *variant);
}

namespace {

// A type carrying the VT_BYREF or VT_ARRAY bit matches no case here, so callers that accept those
// test the bits first.
bool isKnownValueType(VARTYPE type) {
  switch (type) {
    case VT_EMPTY: case VT_NULL: case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_I8: case VT_UI8: case VT_INT: case VT_UINT: case VT_BOOL: case VT_ERROR: case VT_BSTR:
    case VT_DISPATCH: case VT_UNKNOWN:
      return true;
    default:
      return false;
  }
}

// The number of bytes to read behind a by-reference pointer. Zero makes dereference refuse the
// type, as for VT_EMPTY or an array.
size_t valueSize(VARTYPE type) {
  switch (type) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: return 8;
    case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: return sizeof(void*);
    default: return 0;
  }
}

// A by-reference variant read through: a view that owns nothing and must not be cleared.
std::optional<VARIANT> dereference(const VARIANT& source) {
  if (!(source.vt & VT_BYREF)) return source;
  const VARTYPE base = source.vt & ~VT_BYREF;
  if (!source.byref) return std::nullopt;
  if (base == VT_VARIANT) {
    if (source.pvarVal->vt & VT_BYREF) return std::nullopt;  // one level only, as callers pass them
    return *source.pvarVal;
  }
  const size_t size = valueSize(base);
  if (size == 0) return std::nullopt;
  VARIANT view;
  VariantInit(&view);
  view.vt = base;
  // The value members share one storage, so copying to llVal fills whichever member base selects.
  // Strings and interfaces are borrowed: no copy is made and no reference added.
  std::memcpy(&view.llVal, source.byref, size);
  return view;
}

// Sign and magnitude together span the lowest signed to the highest unsigned 64-bit value, which
// no single 64-bit integer type can. A negative number has a magnitude of at least 1; fit relies
// on that.
struct Number {
  bool negative = false;
  std::uint64_t magnitude = 0;
};

Number fromSigned(std::int64_t value) {
  if (value >= 0) return {false, static_cast<std::uint64_t>(value)};
  // Adding one before negating keeps the lowest value in range, since its positive counterpart
  // does not fit. For -128 the steps are -127, 127, 128.
  return {true, static_cast<std::uint64_t>(-(value + 1)) + 1};
}

// Decimal text with optional blanks around it and an optional sign.
HRESULT parseNumber(std::u16string_view text, Number& number) {
  size_t i = 0;
  auto isBlank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (i < text.size() && isBlank(text[i])) ++i;
  size_t end = text.size();
  while (end > i && isBlank(text[end - 1])) --end;
  number = {};
  if (i < end && (text[i] == u'-' || text[i] == u'+')) number.negative = text[i++] == u'-';
  // Blank text and a lone sign end here: there must be at least one digit.
  if (i == end) return DISP_E_TYPEMISMATCH;
  bool overflow = false;
  for (; i < end; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return DISP_E_TYPEMISMATCH;
    const unsigned digit = text[i] - u'0';
    // Tested before multiplying, as the product would wrap. With 1844674407370955161 read so far,
    // a next digit 5 just fits and 6 overflows. The scan goes on after an overflow, so a later
    // stray character still reports a type mismatch.
    if (number.magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) overflow = true;
    number.magnitude = number.magnitude * 10 + digit;
  }
  // Makes "-0" a plain zero. Otherwise unsigned targets would refuse it and fit would subtract one
  // from a magnitude of 0.
  if (number.magnitude == 0) number.negative = false;
  return overflow ? DISP_E_OVERFLOW : S_OK;
}

bool equalsIgnoringCase(std::u16string_view text, std::u16string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // Characters beyond ASCII become 0, which keeps the argument within the range tolower accepts
    // and matches no letter of the word.
    if (std::tolower(text[i] < 0x80 ? text[i] : 0) != std::tolower(word[i])) return false;
  }
  return true;
}

HRESULT toNumber(const VARIANT& source, Number& number) {
  switch (source.vt) {
    case VT_EMPTY: number = {}; return S_OK;
    case VT_I1: number = fromSigned(static_cast<signed char>(source.cVal)); return S_OK;
    case VT_UI1: number = {false, source.bVal}; return S_OK;
    case VT_I2: number = fromSigned(source.iVal); return S_OK;
    case VT_UI2: number = {false, source.uiVal}; return S_OK;
    case VT_I4: number = fromSigned(source.lVal); return S_OK;
    case VT_INT: number = fromSigned(source.intVal); return S_OK;
    case VT_UI4: number = {false, source.ulVal}; return S_OK;
    case VT_UINT: number = {false, source.uintVal}; return S_OK;
    case VT_I8: number = fromSigned(source.llVal); return S_OK;
    case VT_UI8: number = {false, source.ullVal}; return S_OK;
    // True counts as -1, so converting it to an unsigned type gives DISP_E_OVERFLOW.
    case VT_BOOL: number = fromSigned(source.boolVal ? -1 : 0); return S_OK;
    case VT_BSTR: {
      // The length comes from the string's own prefix, so embedded nulls are seen and refused as
      // digits. A null string reads as empty text, a type mismatch, whereas VT_EMPTY counts as 0.
      const std::u16string_view text(source.bstrVal ? source.bstrVal : u"", SysStringLen(source.bstrVal));
      if (equalsIgnoringCase(text, u"true")) return number = fromSigned(-1), S_OK;
      if (equalsIgnoringCase(text, u"false")) return number = {}, S_OK;
      return parseNumber(text, number);
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

template <class T>
HRESULT fit(const Number& number, T& value) {
  using Limits = std::numeric_limits<T>;
  if (number.negative) {
    if (!Limits::is_signed) return DISP_E_OVERFLOW;
    // The magnitude of T's lowest value, found without negating that value: -128 gives 128 for a
    // signed char.
    const std::uint64_t limit = static_cast<std::uint64_t>(-(static_cast<std::int64_t>(Limits::min()) + 1)) + 1;
    if (number.magnitude > limit) return DISP_E_OVERFLOW;
    // Subtracting one first keeps the negation in range: 128 becomes 127, then -127, then -128.
    value = static_cast<T>(-static_cast<std::int64_t>(number.magnitude - 1) - 1);
    return S_OK;
  }
  if (number.magnitude > static_cast<std::uint64_t>(Limits::max())) return DISP_E_OVERFLOW;
  value = static_cast<T>(number.magnitude);
  return S_OK;
}

std::u16string decimal(const Number& number) {
  std::u16string digits;
  std::uint64_t rest = number.magnitude;
  // The body runs at least once, so zero yields "0" rather than empty text.
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + rest % 10));
    rest /= 10;
  } while (rest);
  if (number.negative) digits.insert(digits.begin(), u'-');
  return digits;
}

// Converts a value (never by reference) into result, which is empty on entry.
HRESULT convert(const VARIANT& source, VARTYPE type, VARIANT& result) {
  // Equal types are copied before the refusals below, so VT_NULL to VT_NULL and VT_ERROR to
  // VT_ERROR succeed.
  if (source.vt == type) return VariantCopy(&result, &source);
  if (source.vt == VT_NULL || source.vt == VT_ERROR || type == VT_NULL || type == VT_ERROR) return DISP_E_TYPEMISMATCH;
  if (type == VT_UNKNOWN || type == VT_DISPATCH) {
    if (source.vt != VT_UNKNOWN && source.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    IUnknown* object = source.vt == VT_UNKNOWN ? source.punkVal : source.pdispVal;
    if (!object) {
      result.vt = type;
      return S_OK;
    }
    if (type == VT_UNKNOWN) {
      object->AddRef();
      result.vt = VT_UNKNOWN, result.punkVal = object;
      return S_OK;
    }
    void* dispatch = nullptr;
    // A successful query already carries the reference that result will own, so no AddRef follows
    // as it does for VT_UNKNOWN.
    if (FAILED(object->QueryInterface(IID_IDispatch, &dispatch))) return DISP_E_TYPEMISMATCH;
    result.vt = VT_DISPATCH, result.pdispVal = static_cast<IDispatch*>(dispatch);
    return S_OK;
  }
  if (type == VT_EMPTY) return S_OK;
  if (type == VT_BSTR) {
    std::u16string text;
    // Booleans are handled apart because toNumber would turn true into "-1". An empty source
    // leaves the text empty.
    if (source.vt == VT_BOOL) {
      text = source.boolVal ? u"True" : u"False";
    } else if (source.vt != VT_EMPTY) {
      Number number;
      if (HRESULT hr = toNumber(source, number); FAILED(hr)) return hr;
      text = decimal(number);
    }
    BSTR bstr = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!bstr) return E_OUTOFMEMORY;
    result.vt = VT_BSTR, result.bstrVal = bstr;
    return S_OK;
  }
  Number number;
  if (HRESULT hr = toNumber(source, number); FAILED(hr)) return hr;
  HRESULT hr = S_OK;
  switch (type) {
    case VT_BOOL: result.boolVal = number.magnitude ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_I1: hr = fit(number, reinterpret_cast<signed char&>(result.cVal)); break;
    case VT_UI1: hr = fit(number, result.bVal); break;
    case VT_I2: hr = fit(number, result.iVal); break;
    case VT_UI2: hr = fit(number, result.uiVal); break;
    case VT_I4: hr = fit(number, result.lVal); break;
    case VT_INT: hr = fit(number, result.intVal); break;
    case VT_UI4: hr = fit(number, result.ulVal); break;
    case VT_UINT: hr = fit(number, result.uintVal); break;
    case VT_I8: hr = fit(number, result.llVal); break;
    case VT_UI8: hr = fit(number, result.ullVal); break;
    default: return DISP_E_BADVARTYPE;
  }
  // The type is set last, so a value that did not fit leaves result marked empty.
  if (SUCCEEDED(hr)) result.vt = type;
  return hr;
}

}  // namespace

// Releases what the variant owns and zeroes it. By-reference variants own nothing and are only
// zeroed. On an error, such as a locked array or an unknown type, the variant stays as it was.
HRESULT VariantClear(VARIANT* variant) {
  if (!variant) return E_INVALIDARG;
  if (variant->vt & VT_ARRAY) {
    if (!(variant->vt & VT_BYREF)) {
      if (HRESULT hr = SafeArrayDestroy(variant->parray); FAILED(hr)) return hr;
    }
  } else if (!(variant->vt & VT_BYREF)) {
    if (!isKnownValueType(variant->vt)) return DISP_E_BADVARTYPE;
    if (variant->vt == VT_BSTR) SysFreeString(variant->bstrVal);
    if (variant->vt == VT_UNKNOWN && variant->punkVal) variant->punkVal->Release();
    if (variant->vt == VT_DISPATCH && variant->pdispVal) variant->pdispVal->Release();
  }
  VariantInit(variant);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
  if (!dest || !source) return E_INVALIDARG;
  if (dest == source) return S_OK;
  // The source type is checked before dest is cleared, so a bad source does not cost the caller
  // the old value.
  if (!(source->vt & (VT_BYREF | VT_ARRAY)) && !isKnownValueType(source->vt)) return DISP_E_BADVARTYPE;
  if (HRESULT hr = VariantClear(dest); FAILED(hr)) return hr;
  *dest = *source;
  if ((source->vt & VT_ARRAY) && !(source->vt & VT_BYREF)) {
    if (HRESULT hr = SafeArrayCopy(source->parray, &dest->parray); FAILED(hr)) {
      // Leaves dest empty rather than typed as an array with no storage behind it.
      VariantInit(dest);
      return hr;
    }
  }
  // An exact type match leaves out by-reference strings, whose pointer stays shared.
  if (source->vt == VT_BSTR && source->bstrVal) {
    dest->bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
    if (!dest->bstrVal) {
      VariantInit(dest);
      return E_OUTOFMEMORY;
    }
  }
  if (source->vt == VT_UNKNOWN && source->punkVal) source->punkVal->AddRef();
  if (source->vt == VT_DISPATCH && source->pdispVal) source->pdispVal->AddRef();
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE type) {
  if (!dest || !source) return E_INVALIDARG;
  if (!isKnownValueType(type)) return DISP_E_BADVARTYPE;
  std::optional<VARIANT> value = dereference(*source);
  if (!value || !isKnownValueType(value->vt)) return DISP_E_BADVARTYPE;
  VARIANT result;
  VariantInit(&result);
  // Converting into a separate variant lets dest and source be the same object and keeps dest
  // unchanged on failure. The dereferenced value is not cleared because it is borrowed.
  if (HRESULT hr = convert(*value, type, result); FAILED(hr)) return hr;
  VariantClear(dest);
  *dest = result;
  return S_OK;
}

namespace com {

// The default constructor runs first because VariantCopy clears its destination, which must be a
// valid variant by then.
Variant::Variant(const Variant& other) : Variant() {
  if (FAILED(VariantCopy(this, &other))) throw std::bad_alloc();
}

Variant& Variant::operator=(const Variant& other) {
  if (this != &other && FAILED(VariantCopy(this, &other))) throw std::bad_alloc();
  return *this;
}

void Variant::moveTo(VARIANT* dest) {
  // Ownership passes by plain copy and this variant is emptied so that it is not released twice.
  // dest must be initialised and must not be this variant, whose value would be cleared before the
  // move.
  VariantClear(dest);
  *dest = *this;
  VariantInit(this);
}

void clearExcepInfo(EXCEPINFO& info) {
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  // Zeroing drops the freed pointers, so a second call has nothing to free.
  std::memset(&info, 0, sizeof info);
}

}  // namespace com
