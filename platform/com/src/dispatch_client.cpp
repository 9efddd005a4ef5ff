/*
 * Calls automation objects from the client side: dispatchIdOf turns a name into a DISPID, and
 * invoke takes arguments in natural order, lays them out last first as IDispatch::Invoke expects,
 * and translates a reported slot back.
 */
#include "com/dispatch_client.h"

#include <string>

namespace com {

HRESULT invoke(IDispatch* target, DISPID id, WORD flags, const std::vector<DispatchArg>& arguments, Variant* result,
               EXCEPINFO* exception, UINT* argumentError) {
  if (!target) return E_POINTER;
  // Shallow copies in reverse order: the arguments keep owning their values.
  std::vector<VARIANT> slots;
  slots.reserve(arguments.size());
  for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) slots.push_back(it->value());
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{slots.data(), nullptr, static_cast<UINT>(slots.size()), 0};
  // A property write has to label its new value with DISPID_PROPERTYPUT. The single label belongs
  // to slot 0, which is the last argument given.
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  if (exception) std::memset(exception, 0, sizeof *exception);
  UINT slotError = 0;
  HRESULT hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result ? result->out() : nullptr,
                              exception, &slotError);
  // The callee counts in the reversed array: with three arguments, slot 0 becomes index 2.
  if (argumentError && (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW || hr == DISP_E_PARAMNOTFOUND) &&
      slotError < slots.size()) {
    *argumentError = static_cast<UINT>(slots.size()) - 1 - slotError;
  }
  return hr;
}

HRESULT dispatchIdOf(IDispatch* target, std::u16string_view name, DISPID& id) {
  if (!target) return E_POINTER;
  // GetIDsOfNames needs a writable, zero-terminated name, which a string_view doesn't promise.
  std::u16string text(name);
  LPOLESTR names[] = {text.data()};
  return target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
}

}  // namespace com
