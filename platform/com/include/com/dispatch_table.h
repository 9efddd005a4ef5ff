#pragma once
// Automation servers: a table of members by dispatch id and name, and an object base that answers
// IDispatch from it.
//
// The table does the standard work of Invoke: it finds the member (DISP_E_MEMBERNOTFOUND), checks the
// kind of call (a method, a property read or write), refuses named arguments (DISP_E_NONAMEDARGS) and a
// wrong argument count (DISP_E_BADPARAMCOUNT), coerces each argument to its declared type
// (DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW, with the argument's index in *argumentError), refuses writes
// to read-only properties (DISP_E_EXCEPTION with the scode CTL_E_SETNOTSUPPORTED) and coerces the
// result to the declared type. Names are matched ignoring case. A VT_VARIANT | VT_BYREF parameter hands
// the handler the caller's VARIANT (null when the caller passed a null reference); a plain VARIANT passed
// in its place is handed over as the argument slot itself.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "com/dispatch.h"
#include "com/server.h"

namespace com {

class DispatchObject;

// One call as a handler sees it.
class DispatchCall {
 public:
  explicit DispatchCall(std::vector<Variant>& arguments) : arguments_(arguments) {}
  // The arguments in parameter order, coerced to the declared types.
  UINT count() const { return static_cast<UINT>(arguments_.size()); }
  VARIANT& arg(UINT index) { return arguments_.at(index); }
  // The caller's VARIANT behind a VT_VARIANT | VT_BYREF parameter (may be null).
  VARIANT* variantArg(UINT index) { return arg(index).pvarVal; }

  // The result (a method's value or a property read), coerced to the declared type afterwards.
  Variant& result() { return result_; }
  void setResult(LONG value) { result_ = Variant(value); }
  void setResult(bool value) { result_ = Variant(value); }
  void setResult(std::u16string_view text) { result_ = Variant(text); }
  void setResult(const char16_t* text) { result_ = Variant(text); }  // not the bool one

  // Ends the call with an exception for the client: answers DISP_E_EXCEPTION.
  HRESULT raise(SCODE code, std::u16string_view description);
  SCODE exceptionCode() const { return exceptionCode_; }
  const std::u16string& exceptionText() const { return exceptionText_; }

 private:
  std::vector<Variant>& arguments_;
  Variant result_;
  SCODE exceptionCode_ = S_OK;
  std::u16string exceptionText_;
};

class DispatchTableBase {
 public:
  using Handler = std::function<HRESULT(DispatchObject&, DispatchCall&)>;

  // source: the server's name, given to clients in exception information.
  explicit DispatchTableBase(std::string source) : source_(std::move(source)) {}

  HRESULT idsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids) const;
  HRESULT invoke(DispatchObject& object, DISPID id, REFIID iid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) const;

 protected:
  struct Member {
    DISPID id;
    std::string name;
    bool property;
    VARTYPE type;  // the result of a method, the value of a property
    std::vector<VARTYPE> parameters;
    Handler call;  // a method, or a property read
    Handler put;   // a property write; none: read-only
  };
  void add(Member member) { members_.push_back(std::move(member)); }

 private:
  const Member* find(DISPID id) const;
  std::string source_;
  std::vector<Member> members_;
};

// The table of one class T (derived from DispatchObject). Built once, for example in a function-local
// static, and shared by all objects of the class.
template <class T>
class DispatchTable : public DispatchTableBase {
 public:
  using Function = std::function<HRESULT(T&, DispatchCall&)>;
  using DispatchTableBase::DispatchTableBase;

  DispatchTable& method(DISPID id, std::string name, VARTYPE result, std::vector<VARTYPE> parameters, Function call) {
    add({id, std::move(name), false, result, std::move(parameters), wrap(std::move(call)), nullptr});
    return *this;
  }
  // put empty: the property is read-only.
  DispatchTable& property(DISPID id, std::string name, VARTYPE type, Function get, Function put = nullptr) {
    add({id, std::move(name), true, type, {}, wrap(std::move(get)), put ? wrap(std::move(put)) : nullptr});
    return *this;
  }

 private:
  static Handler wrap(Function function) {
    return [function = std::move(function)](DispatchObject& object, DispatchCall& call) {
      return function(static_cast<T&>(object), call);
    };
  }
};

// A reference-counted object behind one dispatch interface (besides IUnknown and IDispatch), answering
// calls from its class's table. It starts with one reference and holds its module while it lives.
class DispatchObject : public IDispatch {
 public:
  DispatchObject(ModuleCounter& module, const IID& dispatchInterface, const DispatchTableBase& table);
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  // No type information is offered.
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) override;

 protected:
  virtual ~DispatchObject();

 private:
  ModuleCounter& module_;
  IID dispatchInterface_;
  const DispatchTableBase& table_;
  std::atomic<ULONG> references_{1};
};

}  // namespace com
