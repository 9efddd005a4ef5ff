#pragma once
// VARIANT: a type tag and an 8-byte value field at offset 8. Servers that are handed a VARIANT* may use
// the value field alone (numbers, addresses) without a type; VariantClear then frees nothing.
#include <cstddef>

#include "com/bstr.h"
#include "com/hresult.h"

struct IUnknown;
struct IDispatch;
struct SAFEARRAY;

enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    ULONGLONG ullVal;
    LONG lVal;
    ULONG ulVal;
    INT intVal;
    UINT uintVal;
    SHORT iVal;
    USHORT uiVal;
    CHAR cVal;
    BYTE bVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    PVOID byref;
    LONG* plVal;
    SHORT* piVal;
    VARIANT_BOOL* pboolVal;
    BSTR* pbstrVal;
    VARIANT* pvarVal;
    SAFEARRAY* parray;  // VT_ARRAY | element type (com/safearray.h)
  };
};
using VARIANTARG = VARIANT;
static_assert(offsetof(VARIANT, llVal) == 8, "the value field sits at offset 8");

void VariantInit(VARIANT* variant);
// Frees what the variant owns (a BSTR, an interface reference, an array) and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* variant);
// dest gets its own copy (a new BSTR, another reference); dest is cleared first.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);

// Converts between the empty, integer, boolean and string types (a by-reference source is read through);
// dest may be source. DISP_E_TYPEMISMATCH when the value has no form of that type (a text that is not a
// number), DISP_E_OVERFLOW when it does not fit, DISP_E_BADVARTYPE for types not handled.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE type);

namespace com {

// Owner of one VARIANT, cleared at the end.
class Variant : public VARIANT {
 public:
  Variant() { VariantInit(this); }
  explicit Variant(LONG value) : Variant() { vt = VT_I4, lVal = value; }
  explicit Variant(SHORT value) : Variant() { vt = VT_I2, iVal = value; }
  explicit Variant(bool value) : Variant() { vt = VT_BOOL, boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; }
  explicit Variant(std::u16string_view text) : Variant() { vt = VT_BSTR, bstrVal = Bstr(text).release(); }
  explicit Variant(const char16_t* text) : Variant(std::u16string_view(text)) {}  // not the bool one
  Variant(const Variant& other);
  Variant& operator=(const Variant& other);
  ~Variant() { VariantClear(this); }

  // Clears it and answers it as an out parameter.
  VARIANT* out() {
    VariantClear(this);
    return this;
  }
  // Hands the contents over to a VARIANT owned by the caller (this one is left empty).
  void moveTo(VARIANT* dest);
};

}  // namespace com
