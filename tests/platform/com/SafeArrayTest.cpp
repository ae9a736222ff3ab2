// SAFEARRAY: element types, bounds, element ownership, locks, copy and redim.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/com/ComApi.h"
#include "tests/platform/com/CountingUnknown.h"

namespace {

using ltv::test::CountingUnknown;

// One row of the creation test: the type to ask for, the element size in bytes the array must
// report, and the FADF_ bit that type must set. A feature of 0 makes the bit check compare 0 with
// 0, so it has no effect for plain scalars.
struct ElementType {
  VARTYPE type;
  UINT size;
  USHORT feature;
};

TEST(SafeArrayTest, CreatesEveryElementTypeAndRemembersIt) {
  const ElementType kTypes[] = {
      {VT_UI1, 1, 0},
      {VT_I2, 2, 0},
      {VT_I4, 4, 0},
      {VT_I8, 8, 0},
      {VT_R4, 4, 0},
      {VT_R8, 8, 0},
      {VT_BOOL, 2, 0},
      {VT_DATE, 8, 0},
      {VT_BSTR, sizeof(BSTR), FADF_BSTR},
      {VT_VARIANT, sizeof(VARIANT), FADF_VARIANT},
      {VT_UNKNOWN, sizeof(IUnknown*), FADF_UNKNOWN},
      {VT_DISPATCH, sizeof(IDispatch*), FADF_DISPATCH},
  };
  for (const ElementType& t : kTypes) {
    SCOPED_TRACE(t.type);
    // Three elements from lower bound 1, so the bounds read back below must be 1 and 1 + 3 - 1 =
    // 3.
    SAFEARRAY* array = SafeArrayCreateVector(t.type, 1, 3);
    // Fatal, because the checks below read through the pointer.
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(array), t.size);
    EXPECT_EQ(array->fFeatures & FADF_HAVEVARTYPE, FADF_HAVEVARTYPE);
    EXPECT_EQ(array->fFeatures & t.feature, t.feature);
    // Starts as a type that no row uses, so a call that succeeds without writing it still fails
    // the comparison.
    VARTYPE stored = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(array, &stored), S_OK);
    EXPECT_EQ(stored, t.type);
    LONG lower = 0, upper = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 3);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  }
}

// Creation returns no HRESULT; a null pointer is the only sign of refusal.
TEST(SafeArrayTest, RefusesTypesWithoutElementsAndZeroDimensions) {
  EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
  EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
  // One element from 0, valid in itself, so the dimension count of 0 is the sole reason for the
  // refusal. The call after it turns this round: a good count without bounds.
  SAFEARRAYBOUND bound = {1, 0};
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
}

// Zero elements are legal, unlike zero dimensions. The upper bound is lower + count - 1 = 0 + 0 -
// 1 = -1, so a loop from lower to upper runs zero times.
TEST(SafeArrayTest, EmptyVectorHasUpperBoundBelowLowerBound) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 0);
  ASSERT_NE(array, nullptr);
  LONG upper = 0;
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(upper, -1);
  // Index 0 equals the lower bound but lies above the upper bound of -1, so checking the lower end
  // alone would let it through.
  LONG index = 0;
  BSTR out = nullptr;
  EXPECT_EQ(SafeArrayGetElement(array, &index, &out), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArrayTest, ElementsOutsideTheBoundsAreBadIndices) {
  // The valid indices are 5, 6 and 7.
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 5, 3);
  LONG value = 9;
  // 4 and 8 miss the two ends by one; the other two lie far outside on either side.
  for (LONG index : {4, 8, -5, 0x7FFFFFFF}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(SafeArrayPutElement(array, &index, &value), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetElement(array, &index, &value), DISP_E_BADINDEX);
  }
  LONG bound = 0;
  // Dimensions are numbered from 1, so 0 is too low and 2 is too high for a vector.
  EXPECT_EQ(SafeArrayGetLBound(array, 0, &bound), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(array, 2, &bound), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArrayTest, PutAndGetCopyText) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 2);
  BSTR mine = SysAllocString(u"text");
  LONG index = 1;
  // A BSTR goes in as the string pointer itself, not its address, while SafeArrayGetElement takes
  // the address of the variable to fill.
  ASSERT_EQ(SafeArrayPutElement(array, &index, mine), S_OK);
  SysFreeString(mine);  // the array holds its own copy
  BSTR out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
  EXPECT_EQ(std::u16string_view(out), u"text");
  // A second read must yield another string. If both reads shared one, the two SysFreeString calls
  // below would free it twice.
  BSTR second = nullptr;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &second), S_OK);
  EXPECT_NE(second, out);
  SysFreeString(out);
  SysFreeString(second);
  // Element 0 was never set: reading it succeeds and gives a null BSTR, which also replaces the
  // freed pointer left in `out`.
  index = 0;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);  // frees the stored copy (the leak check sees it)
}

// Each object starts with one reference, held by the test itself, so every expected count is 1
// plus the references held by the array and by `out`.
TEST(SafeArrayTest, InterfaceElementsHoldReferences) {
  for (VARTYPE type : {VT_UNKNOWN, VT_DISPATCH}) {
    SCOPED_TRACE(type);
    CountingUnknown first;
    CountingUnknown second;
    SAFEARRAY* array = SafeArrayCreateVector(type, 0, 1);
    LONG index = 0;
    // The element travels as an untyped pointer, so the cast decides which interface is stored.
    // IDispatch derives from IUnknown, which makes this pointer usable for both element types.
    ASSERT_EQ(SafeArrayPutElement(array, &index, static_cast<IDispatch*>(&first)), S_OK);
    EXPECT_EQ(first.Count(), 2u);
    IUnknown* out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
    EXPECT_EQ(out, static_cast<IUnknown*>(&first));
    EXPECT_EQ(first.Count(), 3u);
    out->Release();
    // Overwriting an element must release the old one: `first` goes from 2 to 1 while `second`
    // rises from 1 to 2.
    ASSERT_EQ(SafeArrayPutElement(array, &index, static_cast<IDispatch*>(&second)), S_OK);
    EXPECT_EQ(first.Count(), 1u);
    EXPECT_EQ(second.Count(), 2u);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    EXPECT_EQ(second.Count(), 1u);
  }
}

TEST(SafeArrayTest, VariantElementsAreCopiedAndCleared) {
  CountingUnknown object;
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  VARIANT value;
  VariantInit(&value);
  // Filling the fields by hand takes no reference, so `value` only borrows the object. It is never
  // cleared, as that would release the test's own reference.
  value.vt = VT_UNKNOWN;
  value.punkVal = &object;
  LONG index = 1;
  ASSERT_EQ(SafeArrayPutElement(array, &index, &value), S_OK);
  EXPECT_EQ(object.Count(), 2u);
  // Left uninitialised, so the call has to treat it as raw storage and must not clear it first.
  VARIANT out;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
  EXPECT_EQ(out.vt, VT_UNKNOWN);
  EXPECT_EQ(object.Count(), 3u);
  // Drops the count from 3 to 2; destroying the array then releases the stored copy and leaves 1.
  VariantClear(&out);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  EXPECT_EQ(object.Count(), 1u);
}

// Locks are counted: after two locks, one unlock still leaves the array undestroyable. A refused
// destroy leaves the array intact, so the test goes on using it.
TEST(SafeArrayTest, LockedArraysCannotBeDestroyed) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 4);
  ASSERT_EQ(SafeArrayLock(array), S_OK);
  ASSERT_EQ(SafeArrayLock(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnlock(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnlock(array), S_OK);
  // The count is already 0 and must stay there. Had it dropped to -1, the SafeArrayAccessData
  // below would only bring it back to 0, and the destroy after it would free the array.
  EXPECT_EQ(SafeArrayUnlock(array), E_UNEXPECTED);

  void* data = nullptr;
  // Handing out the data pointer also takes a lock, as destroying or resizing the array could
  // leave `data` dangling.
  ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  SAFEARRAYBOUND bigger = {8, 0};
  EXPECT_EQ(SafeArrayRedim(array, &bigger), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArrayTest, AccessDataShowsThePutElements) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 10, 3);
  for (LONG index = 10; index < 13; ++index) {
    LONG value = index * 100;
    ASSERT_EQ(SafeArrayPutElement(array, &index, &value), S_OK);
  }
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
  const LONG* values = static_cast<const LONG*>(data);
  // The raw data counts from 0 whatever the lower bound is: values[0] is index 10 (10 * 100 =
  // 1000) and values[2] is index 12.
  EXPECT_EQ(values[0], 1000);
  EXPECT_EQ(values[2], 1200);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArrayTest, TwoDimensionsKeepEachBound) {
  SAFEARRAYBOUND bounds[] = {{2, 0}, {3, 1}};  // 2 rows from 0, 3 columns from 1
  SAFEARRAY* array = SafeArrayCreate(VT_I2, 2, bounds);
  ASSERT_NE(array, nullptr);
  LONG bound = 0;
  // Dimension numbers follow the order of `bounds`: 1 is the rows, 2 the columns, whose upper
  // bound is 1 + 3 - 1 = 3.
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &bound), S_OK);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(SafeArrayGetUBound(array, 2, &bound), S_OK);
  EXPECT_EQ(bound, 3);
  for (LONG row = 0; row < 2; ++row) {
    for (LONG column = 1; column <= 3; ++column) {
      LONG indices[] = {row, column};
      // Gives each cell its own value (1, 2, 3, 11, 12, 13), so a read from the wrong cell shows.
      // Row 1, column 2 holds 1 * 10 + 2 = 12.
      SHORT value = static_cast<SHORT>(row * 10 + column);
      ASSERT_EQ(SafeArrayPutElement(array, indices, &value), S_OK);
    }
  }
  LONG indices[] = {1, 2};
  SHORT value = 0;
  ASSERT_EQ(SafeArrayGetElement(array, indices, &value), S_OK);
  EXPECT_EQ(value, 12);
  // Row 2 is one past the last row, while column 1 is valid. Taken in reverse order the pair would
  // name an existing cell, so this also catches swapped indices.
  LONG outside[] = {2, 1};
  EXPECT_EQ(SafeArrayGetElement(array, outside, &value), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArrayTest, CopyIsDeep) {
  CountingUnknown object;
  SAFEARRAY* objects = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
  // Element 0 stays unset, so the copy has to cope with a null interface as well.
  LONG index = 1;
  ASSERT_EQ(SafeArrayPutElement(objects, &index, static_cast<IUnknown*>(&object)), S_OK);
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(objects, &copy), S_OK);
  ASSERT_NE(copy, objects);
  // One reference each for the test, the source array and the copy.
  EXPECT_EQ(object.Count(), 3u);
  VARTYPE type = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(copy, &type), S_OK);
  EXPECT_EQ(type, VT_UNKNOWN);
  // The source goes first, so the copy has to live on its own reference.
  EXPECT_EQ(SafeArrayDestroy(objects), S_OK);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
  EXPECT_EQ(object.Count(), 1u);

  SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 1);
  index = 0;
  BSTR text = SysAllocString(u"deep");
  ASSERT_EQ(SafeArrayPutElement(texts, &index, text), S_OK);
  SysFreeString(text);
  ASSERT_EQ(SafeArrayCopy(texts, &copy), S_OK);
  // Reads the stored pointers directly. SafeArrayGetElement would duplicate the strings, and the
  // pointers would then differ even after a shallow copy.
  BSTR original = static_cast<BSTR*>(texts->pvData)[0];
  BSTR copied = static_cast<BSTR*>(copy->pvData)[0];
  EXPECT_NE(original, copied);
  EXPECT_EQ(std::u16string_view(copied), u"deep");
  EXPECT_EQ(SafeArrayDestroy(texts), S_OK);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);

  // Copying a null array succeeds and yields null, replacing the pointer to the array destroyed
  // just above.
  EXPECT_EQ(SafeArrayCopy(nullptr, &copy), S_OK);
  EXPECT_EQ(copy, nullptr);
}

TEST(SafeArrayTest, RedimGrowsWithEmptyElementsAndShrinkFreesThem) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 2);
  for (LONG index = 0; index < 2; ++index) {
    BSTR text = SysAllocString(index == 0 ? u"zero" : u"one");
    ASSERT_EQ(SafeArrayPutElement(array, &index, text), S_OK);
    SysFreeString(text);
  }
  // From 2 to 4 elements: 0 and 1 keep their text, 2 and 3 start as null strings.
  SAFEARRAYBOUND grown = {4, 0};
  ASSERT_EQ(SafeArrayRedim(array, &grown), S_OK);
  LONG upper = 0;
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(upper, 3);
  LONG index = 3;
  BSTR out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
  EXPECT_EQ(out, nullptr);
  index = 0;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
  EXPECT_EQ(std::u16string_view(out), u"zero");
  SysFreeString(out);

  // Only index 0 remains, so index 1, valid until now, must be refused below.
  SAFEARRAYBOUND shrunk = {1, 0};
  ASSERT_EQ(SafeArrayRedim(array, &shrunk), S_OK);  // "one" is freed (the leak check sees it)
  index = 1;
  EXPECT_EQ(SafeArrayGetElement(array, &index, &out), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

}  // namespace
