// Site directories: the directory type and clean-up rules, the type flags, copying and comparing.
#include <gtest/gtest.h>

#include <array>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerDirectory3.h"
#include "LTVClient/model/IServerDirectoryImpl.h"
#include "platform/com/IClone.h"
#include "tests/model/ValueTestSupport.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using namespace ltv::test;

// Makes a directory in its start state, which the tests rely on: type 9, clean-up mode 1 and only
// the first flag set. Setting a type derives the mode and flags anew, and the type decides whether
// a later mode is taken, so tests set the type first, then the mode, then single flags.
ComPtr<IServerDirectory3> NewDirectory() {
  return CreateByClsid<IServerDirectory3>(CLSID_MeridonServerDirectory);
}

// Element 0 holds TypeFlag1 and element 3 holds TypeFlag4, so one comparison covers all four and
// {F, T, T, T} reads in flag order.
std::array<VARIANT_BOOL, 4> Flags(IServerDirectory3* directory) {
  return {ValueOf(directory, &IServerDirectory3::get_TypeFlag1),
          ValueOf(directory, &IServerDirectory3::get_TypeFlag2),
          ValueOf(directory, &IServerDirectory3::get_TypeFlag3),
          ValueOf(directory, &IServerDirectory3::get_TypeFlag4)};
}

constexpr VARIANT_BOOL T = VARIANT_TRUE;
constexpr VARIANT_BOOL F = VARIANT_FALSE;

TEST(MeridonServerDirectory, NewDirectoryDefaults) {
  ComPtr<IServerDirectory3> directory = NewDirectory();
  ASSERT_TRUE(directory);
  EXPECT_TRUE(directory.TryAs<IServerDirectory>());
  EXPECT_TRUE(directory.TryAs<IServerDirectory2>());
  EXPECT_TRUE(directory.TryAs<IServerDirectoryImpl>());
  EXPECT_EQ(ValueOf(directory.Get(), &IServerDirectory3::get_DirectoryType), 9);
  EXPECT_EQ(ValueOf(directory.Get(), &IServerDirectory3::get_CleanupMode), 1);
  EXPECT_EQ(ValueOf(directory.Get(), &IServerDirectory3::get_MaxFileAge), 10);
  EXPECT_EQ(Flags(directory.Get()), (std::array<VARIANT_BOOL, 4>{T, F, F, F}));
  EXPECT_EQ(directory->put_Name(nullptr), E_POINTER);
  EXPECT_EQ(directory->put_PhysicalPath(nullptr), E_POINTER);
  EXPECT_EQ(directory->get_CleanupMode(nullptr), E_POINTER);
}

// One directory type set on a new directory, then a clean-up mode of 2 asked for.
struct TypeCase {
  LONG type;
  // The mode right after the type is set, before any mode is asked for. A new directory has 1, so
  // 1 here means the type left it alone and 0 means it was reset.
  LONG modeAfterType;
  std::array<VARIANT_BOOL, 4> flags;
  // S_FALSE means the mode was refused. It is a success code, so a caller testing only for failure
  // would not notice.
  HRESULT cleanupResult;
  LONG modeAfterCleanup;
};

class MeridonServerDirectoryType : public ::testing::TestWithParam<TypeCase> {};

// Runs once for each row of the table, on a fresh directory, so no row depends on the type set by
// another.
TEST_P(MeridonServerDirectoryType, DerivesModeAndFlagsAndGuardsTheMode) {
  const TypeCase& c = GetParam();
  ComPtr<IServerDirectory3> directory = NewDirectory();
  ASSERT_EQ(directory->put_DirectoryType(c.type), S_OK);
  EXPECT_EQ(ValueOf(directory.Get(), &IServerDirectory3::get_CleanupMode), c.modeAfterType);
  EXPECT_EQ(Flags(directory.Get()), c.flags);
  EXPECT_EQ(directory->put_CleanupMode(2), c.cleanupResult);
  EXPECT_EQ(ValueOf(directory.Get(), &IServerDirectory3::get_CleanupMode), c.modeAfterCleanup);
}

// Types 0 and 2 keep mode 1 and accept 2. Type 5 resets the mode to 0 yet still accepts 2, so a
// reset does not imply a refusal. Types 1, 3, 8 and 42 reset it and refuse, staying at 0; 42 shows
// that an unlisted number is stored without an error.
INSTANTIATE_TEST_SUITE_P(
    Types, MeridonServerDirectoryType,
    ::testing::Values(TypeCase{0, 1, {F, T, T, T}, S_OK, 2},     // OUTPUT keeps its mode
                      TypeCase{1, 0, {F, T, T, T}, S_FALSE, 0},  // CACHE
                      TypeCase{2, 1, {F, T, T, T}, S_OK, 2},     // JOBS keeps its mode
                      TypeCase{3, 0, {T, F, F, F}, S_FALSE, 0},  // INDEX leaves the flags
                      TypeCase{5, 0, {F, F, F, T}, S_OK, 2},     // SYSTEM: reset, then settable
                      TypeCase{8, 0, {T, F, F, F}, S_FALSE, 0},
                      TypeCase{42, 0, {T, F, F, F}, S_FALSE, 0}));

// Follows one object through several types. The start type refuses mode 2 and keeps 1, type 0 lets
// 2 through, and type 1 then drops it to 0 and refuses even 1.
TEST(MeridonServerDirectory, NotSetTypeRefusesAModeUntilAnOutputTypeArrives) {
  ComPtr<IServerDirectory3> directory = NewDirectory();
  EXPECT_EQ(directory->put_CleanupMode(2), S_FALSE);
  EXPECT_EQ(ValueOf(directory.Get(), &IServerDirectory3::get_CleanupMode), 1);
  ASSERT_EQ(directory->put_DirectoryType(0), S_OK);
  EXPECT_EQ(ValueOf(directory.Get(), &IServerDirectory3::get_CleanupMode), 1);
  EXPECT_EQ(directory->put_CleanupMode(2), S_OK);
  ASSERT_EQ(directory->put_DirectoryType(1), S_OK);
  EXPECT_EQ(directory->put_CleanupMode(1), S_FALSE);
  EXPECT_EQ(ValueOf(directory.Get(), &IServerDirectory3::get_CleanupMode), 0);
}

ComPtr<IServerDirectory3> Directory(const char16_t* name, const char16_t* path) {
  ComPtr<IServerDirectory3> directory = NewDirectory();
  const Bstr nameText(name);
  const Bstr pathText(path);
  EXPECT_EQ(directory->put_Name(nameText.Get()), S_OK);
  EXPECT_EQ(directory->put_PhysicalPath(pathText.Get()), S_OK);
  return directory;
}

// Only name and path are varied here, both without regard to letter case. An object of another
// class gives E_INVALIDARG, unlike the item reference, which answers false. IsIdentical is not
// implemented, even for the object itself.
TEST(MeridonServerDirectory, IsEqualComparesPathAndNameWithoutLetterCase) {
  ComPtr<IClone> first = Directory(u"sitejobs", u"C:\\dirs\\jobs").TryAs<IClone>();
  VARIANT_BOOL equal = VARIANT_FALSE;
  ASSERT_EQ(first->IsEqual(Directory(u"SITEJOBS", u"c:\\DIRS\\jobs").TryAs<IClone>().Get(), &equal),
            S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  ASSERT_EQ(first->IsEqual(Directory(u"sitejobs", u"D:\\jobs").TryAs<IClone>().Get(), &equal),
            S_OK);
  EXPECT_EQ(equal, VARIANT_FALSE);
  EXPECT_EQ(first->IsEqual(nullptr, &equal), E_POINTER);
  EXPECT_EQ(first->IsEqual(CreateByClsid<IClone>(CLSID_Extent).Get(), &equal), E_INVALIDARG);
  EXPECT_EQ(first->IsIdentical(first.Get(), &equal), E_NOTIMPL);
}

TEST(MeridonServerDirectory, CloneCarriesFlagsAndDropsAModeTheTypeRefuses) {
  ComPtr<IServerDirectory3> source = Directory(u"jobs", u"/data/jobs");
  const Bstr text(u"Job files");
  source->put_Description(text.Get());
  source->put_VirtualPath(text.Get());
  source->put_MaxFileAge(360);
  // The type has to come before the mode, because the start type would refuse mode 2 and leave 1.
  source->put_DirectoryType(2);
  source->put_CleanupMode(2);
  // Set after the type, which would otherwise overwrite them. Type 2 gives {F, T, T, T}; these two
  // calls make it {T, T, F, T}, a pattern the type alone does not give, so the copy must carry the
  // flags themselves.
  ltv::TryAs<IServerDirectoryImpl>(source.Get())->put_TypeFlag1(VARIANT_TRUE);
  ltv::TryAs<IServerDirectoryImpl>(source.Get())->put_TypeFlag3(VARIANT_FALSE);

  ComPtr<IClone> copy;
  ASSERT_EQ(source.TryAs<IClone>()->Clone(copy.Put()), S_OK);
  ComPtr<IServerDirectory3> copied = copy.TryAs<IServerDirectory3>();
  ASSERT_TRUE(copied);
  EXPECT_EQ(TextOf(copied.Get(), &IServerDirectory3::get_Name), u"jobs");
  EXPECT_EQ(TextOf(copied.Get(), &IServerDirectory3::get_PhysicalPath), u"/data/jobs");
  EXPECT_EQ(TextOf(copied.Get(), &IServerDirectory3::get_Description), u"Job files");
  EXPECT_EQ(ValueOf(copied.Get(), &IServerDirectory3::get_DirectoryType), 2);
  EXPECT_EQ(ValueOf(copied.Get(), &IServerDirectory3::get_CleanupMode), 2);
  EXPECT_EQ(ValueOf(copied.Get(), &IServerDirectory3::get_MaxFileAge), 360);
  EXPECT_EQ(Flags(copied.Get()), (std::array<VARIANT_BOOL, 4>{T, T, F, T}));

  // A CACHE directory copies with the mode NONE.
  ComPtr<IServerDirectory3> cache = Directory(u"cache", u"/data/cache");
  cache->put_DirectoryType(1);
  // The target starts with mode 1, so reading 0 afterwards shows that the assignment changed it.
  ComPtr<IServerDirectory3> target = NewDirectory();
  ASSERT_EQ(target.TryAs<IClone>()->Assign(cache.TryAs<IClone>().Get()), S_OK);
  EXPECT_EQ(ValueOf(target.Get(), &IServerDirectory3::get_CleanupMode), 0);
  EXPECT_EQ(target.TryAs<IClone>()->Assign(nullptr), E_POINTER);
  EXPECT_EQ(target.TryAs<IClone>()->Assign(CreateByClsid<IClone>(CLSID_Extent).Get()),
            E_INVALIDARG);
}

}  // namespace
