// Initial-cache settings: the extent and feature-class setters, the tile count in both forms,
// the XML form and the copy.
#include <gtest/gtest.h>

#include "LTVClient/servicedef/ISVCInitialCache.h"
#include "servicedef/ServiceDefinitionTestSupport.h"

namespace ltv::test {
namespace {

// What can be seen of the cached area after a step. It records only whether an extent is present,
// not which one or its coordinates.
struct CacheState {
  bool hasExtent;
  VARIANT_BOOL isFullExtent;
  std::u16string featureClass;
};

CacheState StateOf(ISVCInitialCache* cache) {
  // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that doesn't write the flag
  // shows up in the comparison.
  VARIANT_BOOL full = 7;
  ComPtr<IExtent> extent;
  cache->get_Extent(&full, extent.Put());
  return {static_cast<bool>(extent), full,
          TextOf(cache, &ISVCInitialCache::get_ExtentsSourceFeatureClass)};
}

// A real extent empties the name, and a name releases the extent and sets the flag to false. A
// null extent stores its flag but keeps the name. Empty and null names return E_FAIL and change
// nothing.
TEST(SVCInitialCache, ExtentAndFeatureClassSettersKeepTheAreaOneOrTheOther) {
  struct Step {
    const char* name;
    bool setExtent;        // else set the feature class
    bool extentGiven;      // for setExtent
    VARIANT_BOOL flag;     // for setExtent
    const char16_t* text;  // for the feature class (NULL: a NULL BSTR)
    HRESULT expected;
    CacheState after;
  };
  const Step steps[] = {
      {"name", false, false, 0, u"Parcels", S_OK, {false, VARIANT_FALSE, u"Parcels"}},
      {"null extent keeps the name",
       true,
       false,
       VARIANT_TRUE,
       nullptr,
       S_OK,
       {false, VARIANT_TRUE, u"Parcels"}},
      {"extent empties the name",
       true,
       true,
       VARIANT_TRUE,
       nullptr,
       S_OK,
       {true, VARIANT_TRUE, u""}},
      {"empty name refused", false, false, 0, u"", E_FAIL, {true, VARIANT_TRUE, u""}},
      {"null name refused", false, false, 0, nullptr, E_FAIL, {true, VARIANT_TRUE, u""}},
      {"name releases the extent",
       false,
       false,
       0,
       u"Roads",
       S_OK,
       {false, VARIANT_FALSE, u"Roads"}},
  };
  // One object goes through all the steps, and each expected state builds on the one before, so
  // steps can't be reordered or removed on their own.
  const ComPtr<ISVCInitialCache> cache = New<ISVCInitialCache>(CLSID_SVCInitialCache);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    HRESULT hr = E_UNEXPECTED;
    if (step.setExtent) {
      const ComPtr<IExtent> extent = step.extentGiven ? New<IExtent>(CLSID_Extent) : nullptr;
      hr = cache->put_Extent(step.flag, extent.Get());
    } else {
      // The temporary text lasts until the end of the whole statement, so its raw pointer is still
      // valid inside the setter.
      hr = cache->put_ExtentsSourceFeatureClass(step.text ? Text(step.text).Get() : nullptr);
    }
    EXPECT_EQ(hr, step.expected);
    const CacheState state = StateOf(cache.Get());
    EXPECT_EQ(state.hasExtent, step.after.hasExtent);
    EXPECT_EQ(state.isFullExtent, step.after.isFullExtent);
    EXPECT_EQ(state.featureClass, step.after.featureClass);
  }
  VARIANT_BOOL full = 0;
  ComPtr<IExtent> extent;
  // Both out parameters are required; leaving out either one gives E_POINTER.
  EXPECT_EQ(cache->get_Extent(nullptr, extent.Put()), E_POINTER);
  EXPECT_EQ(cache->get_Extent(&full, nullptr), E_POINTER);
}

TEST(SVCInitialCache, NewSettingsWriteNoExtentAndAnEmptyLevelList) {
  const ComPtr<ISVCInitialCache> cache = New<ISVCInitialCache>(CLSID_SVCInitialCache);
  const std::u16string xml = WriteModelXml(cache.Get());
  // The missing extent has no element at all, while the empty level list is written with its array
  // type.
  EXPECT_EQ(ChildNames(xml),
            (std::vector<std::string>{"ExtentsSourceFeatureClass", "InitialCacheInfos",
                                      "CacheMethod", "IsFullExtent"}));
  EXPECT_EQ(TypeOf(xml, "InitialCacheInfos"), "ArrayOfSVCInitialCacheInfo");
  // A document may hold both an extent and a feature class; the reader keeps both.
  const std::u16string both =
      u"<?xml version=\"1.0\"?>\n<SVCInitialCache type=\"SVCInitialCache\">"
      u"<Extent type=\"Extent\"><XMin>1</XMin><YMin>2</YMin><XMax>3</XMax><YMax>4</YMax>"
      u"</Extent><ExtentsSourceFeatureClass>Parcels</ExtentsSourceFeatureClass>"
      u"<IsFullExtent>not a flag</IsFullExtent></SVCInitialCache>";
  ComPtr<ISVCInitialCache> back;
  // The one-or-the-other rule belongs to the setters and is not applied when reading. A flag text
  // that can't be understood comes out as VARIANT_FALSE and doesn't fail the read.
  ASSERT_EQ(ReadModelXml(both, back), S_OK);
  const CacheState state = StateOf(back.Get());
  EXPECT_TRUE(state.hasExtent);
  EXPECT_EQ(state.featureClass, u"Parcels");
  EXPECT_EQ(state.isFullExtent, VARIANT_FALSE);
}

// The text is read as far as it makes a number: leading blanks and a plus sign are passed over,
// "12abc" stops at 12, and text without digits gives 0. Values beyond 64 bits are held at the
// nearest limit, so twenty nines become 9223372036854775807.
TEST(SVCInitialCacheInfo, TileCountKeepsSixtyFourBitsInItsTextForm) {
  struct Case {
    const char16_t* text;
    LONGLONG value;
    const char16_t* written;
  };
  // The lowest value is spelled as a subtraction because 9223372036854775808 doesn't fit a signed
  // 64-bit literal, even with a minus sign in front.
  const Case cases[] = {
      {u"", 0, u"0"},
      {u"12abc", 12, u"12"},
      {u"-1", -1, u"-1"},
      {u"  +77", 77, u"77"},
      {u"abc", 0, u"0"},
      {u"81985529216486895", 81985529216486895LL, u"81985529216486895"},
      {u"99999999999999999999", 9223372036854775807LL, u"9223372036854775807"},
      {u"-99999999999999999999", -9223372036854775807LL - 1, u"-9223372036854775808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    const ComPtr<ISVCInitialCacheInfo> level = New<ISVCInitialCacheInfo>(CLSID_SVCInitialCacheInfo);
    EXPECT_EQ(level->put_NumberOfTilesText(Text(c.text).Get()), S_OK);
    LONGLONG value = 0;
    level->get_NumberOfTiles(&value);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(TextOf(level.Get(), &ISVCInitialCacheInfo::get_NumberOfTilesText), c.written);
    // The count must also pass through the XML form with all its digits.
    const ComPtr<ISVCInitialCacheInfo> back = RoundTrip<ISVCInitialCacheInfo>(level.Get());
    ASSERT_TRUE(back);
    back->get_NumberOfTiles(&value);
    EXPECT_EQ(value, c.value);
  }
  const ComPtr<ISVCInitialCacheInfo> level = New<ISVCInitialCacheInfo>(CLSID_SVCInitialCacheInfo);
  level->put_NumberOfTiles(5);
  // The numeric setter refuses a negative count and keeps the 5, whereas the text setter accepts
  // "-1" in the table above.
  EXPECT_EQ(level->put_NumberOfTiles(-1), E_INVALIDARG);
  LONGLONG value = 0;
  level->get_NumberOfTiles(&value);
  EXPECT_EQ(value, 5);
  // Null text is no error: it resets the count to 0, like empty text.
  EXPECT_EQ(level->put_NumberOfTilesText(nullptr), S_OK);
  level->get_NumberOfTiles(&value);
  EXPECT_EQ(value, 0);
}

// The copy must be deep at each level: the list, the levels inside it and the extent. The
// full-extent flag is carried over by value.
TEST(SVCInitialCache, CloneHasItsOwnLevelsAndExtent) {
  const ComPtr<ISVCInitialCache> cache = New<ISVCInitialCache>(CLSID_SVCInitialCache);
  const ComPtr<IExtent> extent = New<IExtent>(CLSID_Extent);
  cache->put_Extent(VARIANT_TRUE, extent.Get());
  ComPtr<ISVCInitialCacheInfos> levels;
  cache->get_InitialCacheInfos(levels.Put());
  for (LONG id = 1; id <= 3; ++id) {
    const ComPtr<ISVCInitialCacheInfo> level = New<ISVCInitialCacheInfo>(CLSID_SVCInitialCacheInfo);
    level->put_LevelID(id);
    levels->Add(level.Get());
  }
  ComPtr<IClone> clone;
  ASSERT_EQ(cache.TryAs<IClone>()->Clone(clone.Put()), S_OK);
  const ComPtr<ISVCInitialCache> copy = clone.TryAs<ISVCInitialCache>();
  ComPtr<ISVCInitialCacheInfos> copiedLevels;
  copy->get_InitialCacheInfos(copiedLevels.Put());
  EXPECT_NE(copiedLevels.Get(), levels.Get());
  LONG count = 0;
  copiedLevels->Count(&count);
  EXPECT_EQ(count, 3);
  ComPtr<ISVCInitialCacheInfo> copiedLevel;
  copiedLevels->Element(0, copiedLevel.Put());
  // Separate lists could still hold the same level objects. Changing the copy's first level to 40
  // while the source's stays 1 shows that the levels were copied as well.
  copiedLevel->put_LevelID(40);
  ComPtr<ISVCInitialCacheInfo> sourceLevel;
  levels->Element(0, sourceLevel.Put());
  LONG id = 0;
  sourceLevel->get_LevelID(&id);
  EXPECT_EQ(id, 1);
  VARIANT_BOOL full = 0;
  ComPtr<IExtent> copiedExtent;
  copy->get_Extent(&full, copiedExtent.Put());
  EXPECT_EQ(full, VARIANT_TRUE);
  EXPECT_NE(copiedExtent.Get(), extent.Get());
  // An empty list is copied as a new empty list of the copy's own.
  const ComPtr<ISVCInitialCache> empty = New<ISVCInitialCache>(CLSID_SVCInitialCache);
  ASSERT_EQ(empty.TryAs<IClone>()->Clone(clone.Put()), S_OK);
  ComPtr<ISVCInitialCacheInfos> emptyLevels;
  clone.TryAs<ISVCInitialCache>()->get_InitialCacheInfos(emptyLevels.Put());
  ASSERT_TRUE(emptyLevels);
  // count still holds 3 from above, so the 0 has to come from this call.
  emptyLevels->Count(&count);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace ltv::test
