#pragma once
// Identifiers of the test server module (ComTestServer.so).
#include "com/guid.h"

namespace testserver {

constexpr CLSID kClassId = {0x3F2A1C10, 0x5B7E, 0x4D21, {0x9A, 0x0C, 0x11, 0x22, 0x33, 0x44, 0x55, 0x01}};
constexpr GUID kLibraryId = {0x3F2A1C10, 0x5B7E, 0x4D21, {0x9A, 0x0C, 0x11, 0x22, 0x33, 0x44, 0x55, 0x02}};
constexpr IID kInterfaceId = {0x3F2A1C10, 0x5B7E, 0x4D21, {0x9A, 0x0C, 0x11, 0x22, 0x33, 0x44, 0x55, 0x03}};
constexpr char kProgId[] = "ComTest.Adder.1";
constexpr DWORD kMiscStatus = 0x20091;

// Members of the adder.
enum : DISPID {
  kDefault = 0,   // the default value: Total
  kAdd = 1,       // Add(long, long) -> long; adds the sum to Total
  kGreet = 2,     // Greet(BSTR name) -> BSTR "Hello, " + name
  kStore = 3,     // Store(short index, VARIANT* slot) -> BOOL: index 1 to 3 writes index * 100 as a 32-bit
                  // number into the slot's value field (its type untouched) and answers TRUE; else FALSE
  kTotal = 4,     // Total: read-only long
  kLimit = 5,     // Limit: read-write long
  kFail = 6,      // Fail() raises an exception with the code E_ACCESSDENIED
};

}  // namespace testserver
