/*
 * Exercises one-dimensional arrays of plain numbers: bounds, element access, element sizes,
 * locking and ownership. The first three tests destroy their arrays themselves, while in the last
 * one the variants own them.
 */
#include "com/safearray.h"

#include <gtest/gtest.h>

#include "com/variant.h"

namespace {

TEST(SafeArray, BoundsAndElements) {
  // Lower bound 3 with 2 elements gives the valid indexes 3 and 4. Dimensions count from 1, so
  // asking for dimension 2 of this vector is a bad index.
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 3, 2);
  ASSERT_TRUE(array);
  LONG lower = 0;
  LONG upper = 0;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(lower, 3);
  EXPECT_EQ(upper, 4);
  EXPECT_EQ(SafeArrayGetLBound(array, 2, &lower), DISP_E_BADINDEX);
  struct Case {
    LONG index;
    HRESULT result;
  };
  const Case cases[] = {{2, DISP_E_BADINDEX}, {3, S_OK}, {4, S_OK}, {5, DISP_E_BADINDEX}};
  for (const Case& c : cases) {
    LONG index = c.index;
    // Gives each index its own number, 103 and 104 for the valid ones, so that mixed-up slots
    // would show.
    LONG value = 100 + c.index;
    EXPECT_EQ(SafeArrayPutElement(array, &index, &value), c.result) << c.index;
    LONG read = 0;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &read), c.result) << c.index;
    if (c.result == S_OK) {
      EXPECT_EQ(read, value);
    }
  }
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, OnlyPlainNumbers) {
  struct Case {
    VARTYPE vt;
    UINT size;
  };
  // Size 0 is expected for the types that aren't plain numbers: strings, interfaces and variants.
  const Case cases[] = {{VT_I1, 1}, {VT_UI1, 1}, {VT_I2, 2}, {VT_UI2, 2}, {VT_I4, 4}, {VT_UINT, 4}, {VT_I8, 8},
                        {VT_BSTR, 0}, {VT_UNKNOWN, 0}, {VT_VARIANT, 0}};
  for (const Case& c : cases) {
    SAFEARRAY* array = SafeArrayCreateVector(c.vt, 0, 4);
    EXPECT_EQ(SafeArrayGetElemsize(array), c.size) << c.vt;
    SafeArrayDestroy(array);
  }
}

TEST(SafeArray, NotDestroyedWhileItsDataIsAccessed) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I2, 0, 1);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
  // A refused destruction leaves the array usable, so it can still be unlocked and then destroyed.
  // The second unaccess fails because no access is left to match it.
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(array), E_UNEXPECTED);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, VariantsOwnTheirArrays) {
  com::Variant original;
  original.vt = VT_ARRAY | VT_I4;
  original.parray = SafeArrayCreateVector(VT_I4, 0, 1);
  LONG index = 0;
  LONG value = 7;
  SafeArrayPutElement(original.parray, &index, &value);
  com::Variant copy(original);
  ASSERT_NE(copy.parray, original.parray);
  // Changes the original after copying. The copy still reads 7, which shows that the elements were
  // duplicated and not just the pointer.
  value = 9;
  SafeArrayPutElement(original.parray, &index, &value);
  LONG read = 0;
  SafeArrayGetElement(copy.parray, &index, &read);
  EXPECT_EQ(read, 7);
  EXPECT_EQ(VariantClear(&original), S_OK);
  EXPECT_EQ(original.vt, VT_EMPTY);
}

}  // namespace
