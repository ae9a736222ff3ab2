// IntegerList: an ordered list of 32-bit integers created by its CLSID, and its index checks.
#include <gtest/gtest.h>

#include <vector>

#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/data/IIntegerList.h"

namespace ltv::test {
namespace {

// Reads the list through Count and Element only, so each comparison also tests those two.
std::vector<LONG> Values(IIntegerList* list) {
  LONG count = 0;
  EXPECT_EQ(list->Count(&count), S_OK);
  std::vector<LONG> values;
  for (LONG i = 0; i < count; ++i) {
    LONG value = 0;
    EXPECT_EQ(list->Element(i, &value), S_OK);
    values.push_back(value);
  }
  return values;
}

TEST(IntegerList, KeepsValuesInOrderThroughEveryEdit) {
  ComPtr<IIntegerList> list;
  ASSERT_EQ(BqCreateInstance(CLSID_IntegerList, list.Put()), S_OK);
  EXPECT_TRUE(Values(list.Get()).empty());
  // With M for 2147483647, the edits give 0 1 M -5, then 9 0 1 M -5, then 9 0 1 M -5 8, then 9 0 7
  // M -5 8, and at last 9 0 7 -5 8.
  for (LONG v : {0, 1, 2147483647, -5}) EXPECT_EQ(list->Add(v), S_OK);
  EXPECT_EQ(list->Insert(0, 9), S_OK);
  EXPECT_EQ(list->Insert(5, 8), S_OK);  // the count appends
  EXPECT_EQ(list->Replace(2, 7), S_OK);
  EXPECT_EQ(list->Remove(3), S_OK);
  EXPECT_EQ(Values(list.Get()), (std::vector<LONG>{9, 0, 7, -5, 8}));
  EXPECT_EQ(list->RemoveAll(), S_OK);
  EXPECT_TRUE(Values(list.Get()).empty());
}

TEST(IntegerList, RefusesIndexesOutsideTheList) {
  ComPtr<IIntegerList> list;
  ASSERT_EQ(BqCreateInstance(CLSID_IntegerList, list.Put()), S_OK);
  list->Add(4);
  LONG value = 3;
  // The list has one item, so 1 is the first index past the end.
  for (LONG index : {-1, 1}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(list->Element(index, &value), E_INVALIDARG);
    // A refused Element sets the output to 0 and does not leave the 3.
    EXPECT_EQ(value, 0);
    EXPECT_EQ(list->Replace(index, 1), E_INVALIDARG);
    EXPECT_EQ(list->Remove(index), E_INVALIDARG);
  }
  // Insert at 1 would be allowed, since it appends; 2 is the first position it refuses.
  EXPECT_EQ(list->Insert(2, 1), E_INVALIDARG);
  EXPECT_EQ(list->Insert(-1, 1), E_INVALIDARG);
  EXPECT_EQ(list->Count(nullptr), E_POINTER);
  EXPECT_EQ(list->Element(0, nullptr), E_POINTER);
  EXPECT_EQ(Values(list.Get()), (std::vector<LONG>{4}));
}

}  // namespace
}  // namespace ltv::test
