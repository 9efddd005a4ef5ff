/*
 * Implements IDispatch from a table of members, each with an id, a name, parameter types and
 * handlers. A client first maps a name to an id through GetIDsOfNames, then calls Invoke; both
 * forward to the table shared by the objects of a class. The table checks the call against the
 * member, converts the arguments to the declared types, runs the handler with a DispatchCall and
 * converts its result back. DispatchObject adds reference counting and keeps its module locked for
 * as long as it lives.
 */
#include "com/dispatch_table.h"

#include <exception>

namespace com {

namespace {

// Only A to Z are folded, so other letters have to match exactly.
char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

bool sameName(const std::string& name, const OLECHAR* text) {
  size_t i = 0;
  for (; i < name.size(); ++i) {
    // The check for zero comes first, so text is not read past its end when it is shorter than
    // name.
    if (text[i] == 0 || lowerAscii(text[i]) != lowerAscii(static_cast<unsigned char>(name[i]))) return false;
  }
  return text[i] == 0;
}

// Moves a freshly made result into the caller's slot as the declared type.
HRESULT deliverResult(Variant& value, VARTYPE type, VARIANT* result) {
  // A caller that passes no slot doesn't want the result, so no conversion is tried and none can
  // fail.
  if (!result) return S_OK;
  if (type == VT_EMPTY || type == VT_VARIANT) {
    value.moveTo(result);
    return S_OK;
  }
  // The conversion goes into a local first, so the caller's slot stays untouched if it fails.
  Variant coerced;
  if (HRESULT hr = VariantChangeType(&coerced, &value, 0, type); FAILED(hr)) return hr;
  coerced.moveTo(result);
  return S_OK;
}

// Prepares one argument for a parameter of the given type.
HRESULT prepareArgument(VARIANT& given, VARTYPE type, Variant& prepared) {
  if (type == (VT_VARIANT | VT_BYREF)) {
    prepared.vt = VT_VARIANT | VT_BYREF;
    // An argument that is already a reference to a variant is passed through; any other is
    // referred to in place. Either way the handler can write back to the caller's variant.
    prepared.pvarVal = given.vt == (VT_VARIANT | VT_BYREF) ? given.pvarVal : &given;
    return S_OK;
  }
  if (type == VT_VARIANT) return VariantCopy(&prepared, &given);
  return VariantChangeType(&prepared, &given, 0, type);
}

void fillException(EXCEPINFO* exception, const std::string& source, SCODE code, const std::u16string& text) {
  if (!exception) return;
  std::memset(exception, 0, sizeof *exception);
  exception->scode = code;
  if (!source.empty()) exception->bstrSource = SysAllocString(toUtf16(source).c_str());
  if (!text.empty()) exception->bstrDescription = SysAllocString(text.c_str());
}

}  // namespace

// A handler returns this value directly; invoke sees DISP_E_EXCEPTION and copies the stored code
// and text into the caller's EXCEPINFO.
HRESULT DispatchCall::raise(SCODE code, std::u16string_view description) {
  exceptionCode_ = code;
  exceptionText_ = description;
  return DISP_E_EXCEPTION;
}

const DispatchTableBase::Member* DispatchTableBase::find(DISPID id) const {
  for (const Member& member : members_) {
    if (member.id == id) return &member;
  }
  return nullptr;
}

HRESULT DispatchTableBase::idsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids) const {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (count == 0) return S_OK;
  if (!names || !ids || !names[0]) return E_INVALIDARG;
  // Parameter names are not known: only the member's own name can be found.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  for (const Member& member : members_) {
    if (sameName(member.name, names[0])) {
      ids[0] = member.id;
      // With more than one name the call fails as a whole, but ids[0] still holds the member's id
      // and the rest stay DISPID_UNKNOWN.
      return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

HRESULT DispatchTableBase::invoke(DispatchObject& object, DISPID id, REFIID iid, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* exception, UINT* argumentError) const {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!params || (params->cArgs > 0 && !params->rgvarg) || (params->cNamedArgs > 0 && !params->rgdispidNamedArgs)) {
    return E_INVALIDARG;
  }
  const Member* member = find(id);
  if (!member) return DISP_E_MEMBERNOTFOUND;

  const bool write = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  const Handler* handler = nullptr;
  std::vector<VARTYPE> parameters = member->parameters;
  if (write) {
    if (!member->property) return DISP_E_MEMBERNOTFOUND;
    // A write carries exactly one argument, the new value, and it must be labelled
    // DISPID_PROPERTYPUT. This also holds for writes by reference.
    if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return DISP_E_PARAMNOTFOUND;
    if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    if (!member->put) {
      fillException(exception, source_, CTL_E_SETNOTSUPPORTED, toUtf16(describe(CTL_E_SETNOTSUPPORTED)));
      return DISP_E_EXCEPTION;
    }
    handler = &member->put;
    // The put handler takes just the new value, converted to the property's own type.
    parameters = {member->type};
  } else {
    // A property may be read as a method call without arguments, as scripting clients do.
    const WORD wanted = member->property ? (DISPATCH_PROPERTYGET | DISPATCH_METHOD) : DISPATCH_METHOD;
    if (!(flags & wanted)) return DISP_E_MEMBERNOTFOUND;
    if (params->cNamedArgs > 0) return DISP_E_NONAMEDARGS;
    if (params->cArgs != parameters.size()) return DISP_E_BADPARAMCOUNT;
    handler = &member->call;
  }

  // Standard exceptions from a conversion or a handler become result codes here. std::bad_alloc is
  // caught first because it is a std::exception too.
  try {
    std::vector<Variant> arguments(parameters.size());
    for (UINT i = 0; i < parameters.size(); ++i) {
      // With three arguments, parameter 0 is in slot 2 and parameter 2 in slot 0. The slot number,
      // not the parameter number, is reported on failure.
      const UINT slot = params->cArgs - 1 - i;  // arguments arrive last first
      if (HRESULT hr = prepareArgument(params->rgvarg[slot], parameters[i], arguments[i]); FAILED(hr)) {
        if (argumentError) *argumentError = slot;
        return hr;
      }
    }
    DispatchCall call(arguments);
    HRESULT hr = (*handler)(object, call);
    // A handler may return DISP_E_EXCEPTION without calling raise; a code of zero is then replaced
    // by E_FAIL.
    if (hr == DISP_E_EXCEPTION) {
      fillException(exception, source_, call.exceptionCode() ? call.exceptionCode() : E_FAIL, call.exceptionText());
    }
    if (FAILED(hr) || write) return hr;
    return deliverResult(call.result(), member->type, result);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& error) {
    fillException(exception, source_, E_FAIL, toUtf16(error.what()));
    return DISP_E_EXCEPTION;
  }
}

DispatchObject::DispatchObject(ModuleCounter& module, const IID& dispatchInterface, const DispatchTableBase& table)
    : module_(module), dispatchInterface_(dispatchInterface), table_(table) {
  // Paired with the unlock in Release, which follows the deletion.
  module_.lock();
}

DispatchObject::~DispatchObject() = default;

HRESULT DispatchObject::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != dispatchInterface_) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  *object = static_cast<IDispatch*>(this);
  return S_OK;
}

ULONG DispatchObject::AddRef() { return ++references_; }

ULONG DispatchObject::Release() {
  const ULONG left = --references_;
  if (left == 0) {
    // The module is let go only here, in this library, once none of its code runs any more.
    ModuleCounter& module = module_;
    // The counter was fetched beforehand because module_ is gone after this line.
    delete this;
    module.unlock();
  }
  return left;
}

HRESULT DispatchObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_INVALIDARG;
  *count = 0;
  return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT DispatchObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  return table_.idsOfNames(iid, names, count, ids);
}

HRESULT DispatchObject::Invoke(DISPID member, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* exception, UINT* argumentError) {
  return table_.invoke(*this, member, iid, flags, params, result, exception, argumentError);
}

}  // namespace com
