#pragma once
// Automation clients: calls through IDispatch by dispatch id with typed arguments.
#include <string_view>
#include <vector>

#include "com/dispatch.h"

namespace com {

// One argument: a 32-bit or 16-bit integer, a boolean, a text, or a reference to the caller's VARIANT
// (VT_VARIANT | VT_BYREF: the server may write into it).
class DispatchArg {
 public:
  DispatchArg(LONG value) : value_(value) {}
  DispatchArg(SHORT value) : value_(value) {}
  DispatchArg(bool value) : value_(value) {}
  DispatchArg(std::u16string_view text) : value_(text) {}
  DispatchArg(const char16_t* text) : value_(std::u16string_view(text)) {}
  DispatchArg(VARIANT* reference) {
    value_.vt = VT_VARIANT | VT_BYREF;
    value_.pvarVal = reference;
  }
  const VARIANT& value() const { return value_; }

 private:
  Variant value_;
};

// Calls member id with the arguments in their natural order (first parameter first). A property write
// (DISPATCH_PROPERTYPUT) passes its value as the one argument. result (optional) receives the result;
// exception (optional) the server's exception information when the answer is DISP_E_EXCEPTION, which
// the caller frees with clearExcepInfo; argumentError the index of a refused argument in natural order.
HRESULT invoke(IDispatch* target, DISPID id, WORD flags, const std::vector<DispatchArg>& arguments,
               Variant* result = nullptr, EXCEPINFO* exception = nullptr, UINT* argumentError = nullptr);

// The dispatch id of a member name; DISP_E_UNKNOWNNAME when the server knows none.
HRESULT dispatchIdOf(IDispatch* target, std::u16string_view name, DISPID& id);

}  // namespace com
