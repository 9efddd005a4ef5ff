// Automation calls against the test server: by id and by name, coercion and the standard errors.
#include <gtest/gtest.h>

#include "com/dispatch_client.h"
#include "com/init.h"
#include "test_support.h"

namespace {

using com::DispatchArg;
using namespace testserver;

// Gives each test a freshly created object, so the running total starts at 0 and no test depends
// on another.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the creation, which finds the module through the registry.
    ASSERT_EQ(comtest::registerTestServer(), S_OK);
    ASSERT_EQ(CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, adder.outVoid()), S_OK);
  }

  // A call with raw DISPPARAMS (arguments last first).
  HRESULT rawInvoke(DISPID id, WORD flags, std::vector<VARIANT> arguments, std::vector<DISPID> named = {},
                    REFIID iid = IID_NULL) {
    // Bypasses com::invoke, so a test can send argument lists which that helper would not build.
    // The vectors are taken by value because DISPPARAMS wants pointers to non-const elements.
    DISPPARAMS params{arguments.data(), named.data(), static_cast<UINT>(arguments.size()),
                      static_cast<UINT>(named.size())};
    com::Variant result;
    return adder->Invoke(id, iid, LOCALE_USER_DEFAULT, flags, &params, &result, nullptr, nullptr);
  }

  // Declared before adder, so members are destroyed with the object released first and the library
  // shut down after it.
  com::ScopedInit init;
  com::ComPtr<IDispatch> adder;
};

TEST_F(Dispatch, MethodsAndPropertiesById) {
  com::Variant result;
  ASSERT_EQ(com::invoke(adder.get(), kAdd, DISPATCH_METHOD, {LONG(2), LONG(40)}, &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 42);
  // The text "-2" and the short 1 both become LONG, giving -1.
  ASSERT_EQ(com::invoke(adder.get(), kAdd, DISPATCH_METHOD, {u"-2", SHORT(1)}, &result), S_OK);  // coerced
  EXPECT_EQ(result.lVal, -1);

  // The property and the default value answer the same; scripting clients read with a method call.
  for (auto [id, flags] : {std::pair{kTotal, DISPATCH_PROPERTYGET}, std::pair{kDefault, DISPATCH_PROPERTYGET},
                           std::pair{kTotal, WORD(DISPATCH_METHOD | DISPATCH_PROPERTYGET)}}) {
    ASSERT_EQ(com::invoke(adder.get(), id, flags, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    // The total covers both additions above: 42 and -1 make 41.
    EXPECT_EQ(result.lVal, 41);
  }

  ASSERT_EQ(com::invoke(adder.get(), kGreet, DISPATCH_METHOD, {u"Ann"}, &result), S_OK);
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(result.bstrVal), u"Hello, Ann");

  // Written as text and read back as the number 25, so a property write coerces its value just as
  // a method argument.
  ASSERT_EQ(com::invoke(adder.get(), kLimit, DISPATCH_PROPERTYPUT, {u"25"}), S_OK);
  ASSERT_EQ(com::invoke(adder.get(), kLimit, DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(result.lVal, 25);
}

TEST_F(Dispatch, WritesIntoTheCallersVariant) {
  struct Case {
    SHORT index;
    VARIANT_BOOL answer;
    LONG value;  // in the slot afterwards
  };
  // The indexes sit at both ends of the accepted range and one step beyond: 1 and 3 store 100 and
  // 300, while 0 and 4 answer false and leave -7 in place.
  for (const Case& c : {Case{1, VARIANT_TRUE, 100}, Case{3, VARIANT_TRUE, 300}, Case{0, VARIANT_FALSE, -7},
                        Case{4, VARIANT_FALSE, -7}}) {
    VARIANT slot;
    VariantInit(&slot);
    slot.lVal = -7;  // untyped, as clients pass addresses and numbers
    com::Variant result;
    ASSERT_EQ(com::invoke(adder.get(), kStore, DISPATCH_METHOD, {c.index, &slot}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, c.answer) << c.index;
    EXPECT_EQ(slot.lVal, c.value) << c.index;
    // The server stores the number without setting a type, so a client has to read lVal and not go
    // by vt.
    EXPECT_EQ(slot.vt, VT_EMPTY);
  }
  com::Variant result;
  // The cast gives the null a VARIANT pointer type. A missing slot is answered with false and is
  // not a failed call.
  ASSERT_EQ(com::invoke(adder.get(), kStore, DISPATCH_METHOD, {SHORT(1), static_cast<VARIANT*>(nullptr)}, &result),
            S_OK);
  EXPECT_EQ(result.boolVal, VARIANT_FALSE);
}

TEST_F(Dispatch, StandardErrors) {
  struct Case {
    const char* name;
    DISPID id;
    WORD flags;
    std::vector<DispatchArg> arguments;
    HRESULT expected;
    UINT argumentError;  // natural order; checked for coercion failures
  };
  // Each row breaks one rule and keeps the rest valid where it can. Reading kAdd as a property
  // passes the right two arguments, so only the flag is wrong; 40000 is a proper number but
  // exceeds the 32767 a SHORT can hold.
  const std::vector<Case> cases = {
      {"unknown member", 99, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, 0},
      {"too few arguments", kAdd, DISPATCH_METHOD, {LONG(1)}, DISP_E_BADPARAMCOUNT, 0},
      {"too many arguments", kTotal, DISPATCH_PROPERTYGET, {LONG(1)}, DISP_E_BADPARAMCOUNT, 0},
      {"text that is no number", kAdd, DISPATCH_METHOD, {LONG(1), u"two"}, DISP_E_TYPEMISMATCH, 1},
      {"number too large for short", kStore, DISPATCH_METHOD, {LONG(40000), static_cast<VARIANT*>(nullptr)},
       DISP_E_OVERFLOW, 0},
      {"method written as property", kAdd, DISPATCH_PROPERTYPUT, {LONG(1)}, DISP_E_MEMBERNOTFOUND, 0},
      {"method read as property", kAdd, DISPATCH_PROPERTYGET, {LONG(1), LONG(2)}, DISP_E_MEMBERNOTFOUND, 0},
      {"property written with a bad value", kLimit, DISPATCH_PROPERTYPUT, {u"many"}, DISP_E_TYPEMISMATCH, 0},
  };
  for (const Case& c : cases) {
    com::Variant result;
    // A marker outside the expected values, so a call that fails to report the argument is
    // noticed.
    UINT argumentError = 1234;
    const HRESULT hr = com::invoke(adder.get(), c.id, c.flags, c.arguments, &result, nullptr, &argumentError);
    EXPECT_EQ(hr, c.expected) << c.name;
    if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW) {
      // For {1, "two"} the expected index is 1. DISPPARAMS holds arguments last first, where "two"
      // has index 0, so com::invoke has to turn the position round.
      EXPECT_EQ(argumentError, c.argumentError) << c.name;
    }
    // A refused call must leave no result behind.
    EXPECT_EQ(result.vt, VT_EMPTY) << c.name;
  }
  com::Variant total;
  ASSERT_EQ(com::invoke(adder.get(), kTotal, DISPATCH_PROPERTYGET, {}, &total), S_OK);
  // Several rows aim at kAdd with at least one good number; a total of 0 shows that none of them
  // got as far as adding.
  EXPECT_EQ(total.lVal, 0) << "a refused call has no effect";
}

TEST_F(Dispatch, MalformedCalls) {
  VARIANT one;
  VariantInit(&one);
  one.vt = VT_I4, one.lVal = 1;
  // The two values would suit kAdd, so the refusal is due to the named argument alone.
  EXPECT_EQ(rawInvoke(kAdd, DISPATCH_METHOD, {one, one}, {0}), DISP_E_NONAMEDARGS);
  // The interface id parameter is reserved and has to be IID_NULL, even for an interface the
  // object supports.
  EXPECT_EQ(rawInvoke(kAdd, DISPATCH_METHOD, {one, one}, {}, IID_IDispatch), DISP_E_UNKNOWNINTERFACE);
  EXPECT_EQ(rawInvoke(kLimit, DISPATCH_PROPERTYPUT, {one}), DISP_E_PARAMNOTFOUND);  // no DISPID_PROPERTYPUT
  // Without a DISPPARAMS structure there is nothing to read, and the call must report that instead
  // of following the null pointer.
  EXPECT_EQ(adder->Invoke(kAdd, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(Dispatch, ReadOnlyPropertyAndServerExceptions) {
  // A call the server itself rejects: Invoke returns DISP_E_EXCEPTION, and the actual code and
  // text travel in EXCEPINFO.
  struct Case {
    DISPID id;
    WORD flags;
    SCODE scode;
    std::u16string description;
  };
  for (const Case& c : {Case{kTotal, DISPATCH_PROPERTYPUT, CTL_E_SETNOTSUPPORTED, u"Set not supported (read-only property)"},
                        Case{kDefault, DISPATCH_PROPERTYPUT, CTL_E_SETNOTSUPPORTED, u"Set not supported (read-only property)"},
                        Case{kFail, DISPATCH_METHOD, E_ACCESSDENIED, u"refused"}}) {
    EXCEPINFO info;
    std::vector<DispatchArg> arguments;
    // Only a property write takes a value. kFail gets an empty list, so it fails by its own
    // decision and not over the argument count.
    if (c.flags == DISPATCH_PROPERTYPUT) arguments.emplace_back(LONG(5));
    const HRESULT hr = com::invoke(adder.get(), c.id, c.flags, arguments, nullptr, &info);
    EXPECT_EQ(hr, DISP_E_EXCEPTION) << c.id;
    EXPECT_EQ(info.scode, c.scode) << c.id;
    EXPECT_EQ(com::toUtf8(info.bstrDescription), com::toUtf8(c.description));
    EXPECT_EQ(com::toUtf8(info.bstrSource), "ComTest.Adder");
    // The strings in info belong to the caller and are freed in each round before info goes away.
    com::clearExcepInfo(info);
  }
  // The details are optional: without an EXCEPINFO the same call still returns the same error.
  EXPECT_EQ(com::invoke(adder.get(), kTotal, DISPATCH_PROPERTYPUT, {LONG(5)}), DISP_E_EXCEPTION);
}

TEST_F(Dispatch, NamesIgnoreCase) {
  struct Case {
    std::u16string name;
    HRESULT expected;
    DISPID id;
  };
  // "Ad" and "Addx" are one letter short of and beyond a real name, so a match on a prefix in
  // either direction would be caught.
  for (const Case& c : {Case{u"Add", S_OK, kAdd}, Case{u"aDD", S_OK, kAdd}, Case{u"TOTAL", S_OK, kTotal},
                        Case{u"_total", S_OK, kDefault}, Case{u"Ad", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
                        Case{u"Addx", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN}, Case{u"", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN}}) {
    // No row expects 777, so the check shows that a failed lookup also writes the id, as
    // DISPID_UNKNOWN.
    DISPID id = 777;
    EXPECT_EQ(com::dispatchIdOf(adder.get(), c.name, id), c.expected) << com::toUtf8(c.name);
    EXPECT_EQ(id, c.id) << com::toUtf8(c.name);
  }

  // A call by name: look the id up, then call by it.
  DISPID id = 0;
  ASSERT_EQ(com::dispatchIdOf(adder.get(), u"greet", id), S_OK);
  com::Variant result;
  ASSERT_EQ(com::invoke(adder.get(), id, DISPATCH_METHOD, {u"Bo"}, &result), S_OK);
  EXPECT_EQ(std::u16string(result.bstrVal), u"Hello, Bo");

  // Parameter names are not known.
  std::u16string member = u"Add", parameter = u"first";
  // LPOLESTR points to writable text, so the names live in strings and not in literals.
  LPOLESTR names[] = {member.data(), parameter.data()};
  DISPID ids[2] = {0, 0};
  EXPECT_EQ(adder->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
  // The member is still resolved although the call as a whole fails; only the unknown parameter
  // gets DISPID_UNKNOWN.
  EXPECT_EQ(ids[0], kAdd);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  // Asks for the known member only, so the error can come from nothing but the interface id.
  EXPECT_EQ(adder->GetIDsOfNames(IID_IDispatch, names, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(Dispatch, InterfacesOfTheObject) {
  com::ComPtr<IUnknown> unknown;
  EXPECT_EQ(adder.query(IID_IUnknown, unknown), S_OK);
  com::ComPtr<IDispatch> same;
  // The object's own interface is received in an IDispatch pointer, as its automation methods are
  // reached that way.
  EXPECT_EQ(adder.query(kInterfaceId, same), S_OK);
  com::ComPtr<IUnknown> none;
  EXPECT_EQ(adder.query(IID_IClassFactory, none), E_NOINTERFACE);
  EXPECT_FALSE(none);
  // Starts at 5, so a 0 afterwards must have been written by the call: the object offers no type
  // information.
  UINT count = 5;
  EXPECT_EQ(adder->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
}

}  // namespace
