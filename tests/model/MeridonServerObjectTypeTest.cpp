// Service types and extension types: defaults, accessors, Clone and Assign.
#include <gtest/gtest.h>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerObjectExtensionType3.h"
#include "LTVClient/model/IServerObjectExtensionTypeImpl.h"
#include "LTVClient/model/IServerObjectType4.h"
#include "LTVClient/model/IServerObjectTypeImpl.h"
#include "frame/Bstr.h"
#include "frame/Variant.h"
#include "platform/com/IClone.h"
#include "support/LibraryClasses.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using ltv::test::CreateByClsid;

// Checks service types and extension types, two kinds of object that offer similar accessors and
// IClone. The helpers create them by class id and read or write text in their property sets, which
// the tests then use to find out whether a copy shares a set with its source. The two kinds differ
// here: a cloned service type gets its own information set, while a cloned extension type keeps
// using the one of its source. Assign works between two service types and is refused across the
// kinds.
ComPtr<IServerObjectType4> NewType() {
  return CreateByClsid<IServerObjectType4>(CLSID_MeridonServerObjectType);
}
ComPtr<IServerObjectExtensionType3> NewExtensionType() {
  return CreateByClsid<IServerObjectExtensionType3>(CLSID_MeridonServerObjectExtensionType);
}

// The count starts at -1, so a call that fails without writing cannot pass for an empty set.
LONG PropertyCount(IPropertySet* set) {
  LONG count = -1;
  EXPECT_EQ(set->get_Count(&count), S_OK);
  return count;
}

std::u16string Text(IPropertySet* set, const char16_t* name) {
  ltv::Variant value;
  Bstr key(name);
  if (FAILED(set->GetProperty(key.Get(), value.Put())) || value.vt != VT_BSTR) return u"<none>";
  return std::u16string(value.bstrVal);
}

// The ASSERT ends just this helper, not the calling test. The temporary variant lives until
// SetProperty has returned.
void SetText(IPropertySet* set, const char16_t* name, const char16_t* text) {
  Bstr key(name);
  ASSERT_EQ(set->SetProperty(key.Get(), ltv::Variant::FromString(text)), S_OK);
}

// A service type starts with isolation 2 and a configurations limit of -1, whereas a new
// configuration starts with isolation 0; the defaults of the two classes must not be mixed up.
TEST(MeridonServerObjectType, NewTypeHasItsStartValues) {
  ComPtr<IServerObjectType4> type = NewType();
  ASSERT_TRUE(type);
  LONG value = 0;
  EXPECT_EQ(type->get_Isolation(&value), S_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(type->get_ConfigurationsLimit(&value), S_OK);
  EXPECT_EQ(value, -1);
  VARIANT_BOOL isPrivate = VARIANT_TRUE;
  EXPECT_EQ(type.TryAs<IServerObjectTypeImpl>()->get_Private(&isPrivate), S_OK);
  EXPECT_EQ(isPrivate, VARIANT_FALSE);
  Bstr text;
  EXPECT_EQ(type->get_Name(text.Put()), S_OK);
  ASSERT_NE(text.Get(), nullptr);
  EXPECT_TRUE(text.Empty());
  ComPtr<IPropertySet> info;
  EXPECT_EQ(type->get_Info(info.Put()), S_OK);
  // The information set exists from the start, so callers can fill it in place without a put_Info.
  ASSERT_TRUE(info);
  EXPECT_EQ(PropertyCount(info.Get()), 0);
  EXPECT_EQ(type->get_Name(nullptr), E_POINTER);

  ComPtr<IServerObjectExtensionType3> extension = NewExtensionType();
  ASSERT_TRUE(extension);
  ComPtr<IPropertySet> properties;
  EXPECT_EQ(extension->get_Properties(properties.Put()), S_OK);
  EXPECT_EQ(extension->get_Info(info.Put()), S_OK);
  ASSERT_TRUE(properties && info);
  // Properties and information must be two separate sets; one set behind both getters would let
  // entries of one show up in the other.
  EXPECT_NE(properties.Get(), info.Get());
}

// Each object answers the older interfaces of its own chain, so callers written for those keep
// working. The two refusals matter as much: neither kind passes for the other when it is queried.
TEST(MeridonServerObjectType, AnswersEveryInterfaceOfItsChains) {
  ComPtr<IServerObjectType4> type = NewType();
  EXPECT_TRUE(type.TryAs<IServerObjectType>());
  EXPECT_TRUE(type.TryAs<IServerObjectType2>());
  EXPECT_TRUE(type.TryAs<IServerObjectType3>());
  EXPECT_TRUE(type.TryAs<IServerObjectTypeImpl>());
  EXPECT_TRUE(type.TryAs<IClone>());
  EXPECT_FALSE(type.TryAs<IServerObjectExtensionType>());
  ComPtr<IServerObjectExtensionType3> extension = NewExtensionType();
  EXPECT_TRUE(extension.TryAs<IServerObjectExtensionType>());
  EXPECT_TRUE(extension.TryAs<IServerObjectExtensionType2>());
  EXPECT_TRUE(extension.TryAs<IServerObjectExtensionTypeImpl>());
  EXPECT_TRUE(extension.TryAs<IClone>());
  EXPECT_FALSE(extension.TryAs<IServerObjectType>());
}

// Null is refused and the old name stays, but an empty text is a valid way to clear it. This
// differs from the service configuration, whose put_Name refuses empty text.
TEST(MeridonServerObjectType, NullTextIsRefusedAndEmptyTextEmpties) {
  ComPtr<IServerObjectType4> type = NewType();
  Bstr name(u"MapServer");
  ASSERT_EQ(type->put_Name(name.Get()), S_OK);
  EXPECT_EQ(type->put_Name(nullptr), E_POINTER);
  Bstr text;
  ASSERT_EQ(type->get_Name(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"MapServer");
  Bstr empty(u"");
  ASSERT_EQ(type->put_Name(empty.Get()), S_OK);
  ASSERT_EQ(type->get_Name(text.Put()), S_OK);
  EXPECT_TRUE(text.Empty());
  EXPECT_EQ(type->put_Info(nullptr), E_POINTER);
}

// Values other than the start values are set first, such as isolation 1 instead of 2 and a limit
// of 7 instead of -1, so a clone that merely came back as a new object would fail.
TEST(MeridonServerObjectType, CloneKeepsTheFactoryMarkAndOwnsItsInfo) {
  ComPtr<IServerObjectType4> type = NewType();
  // The text goes on after the closing brace with an asterisk, so it is not a plain class id
  // string. The clone has to carry it over character for character, without trimming it.
  Bstr clsid(u"{9D04A6C3-5E17-4B8F-8C2A-61F0B3E7D415}*");
  Bstr name(u"GPServer");
  Bstr progId(u"quorServer.GPServerConfigurationFactory");
  ASSERT_EQ(type->put_CLSID(clsid.Get()), S_OK);
  ASSERT_EQ(type->put_Name(name.Get()), S_OK);
  ASSERT_EQ(type->put_Isolation(1), S_OK);
  ASSERT_EQ(type->put_ConfigurationsLimit(7), S_OK);
  ASSERT_EQ(type.TryAs<IServerObjectTypeImpl>()->put_CfgFactoryProgID(progId.Get()), S_OK);
  ASSERT_EQ(type.TryAs<IServerObjectTypeImpl>()->put_Private(VARIANT_TRUE), S_OK);
  ComPtr<IPropertySet> info;
  // The getter hands out the type's own set and not a copy: the text written into it here is later
  // found in the clone.
  ASSERT_EQ(type->get_Info(info.Put()), S_OK);
  SetText(info.Get(), u"SupportsREST", u"true");

  ComPtr<IClone> copy;
  ASSERT_EQ(type.TryAs<IClone>()->Clone(copy.Put()), S_OK);
  ComPtr<IServerObjectType4> cloned = copy.TryAs<IServerObjectType4>();
  ASSERT_TRUE(cloned);
  Bstr text;
  ASSERT_EQ(cloned->get_CLSID(text.Put()), S_OK);
  EXPECT_EQ(text.View(), clsid.View());
  ASSERT_EQ(cloned->get_Name(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"GPServer");
  ASSERT_EQ(cloned.TryAs<IServerObjectTypeImpl>()->get_CfgFactoryProgID(text.Put()), S_OK);
  EXPECT_EQ(text.View(), progId.View());
  LONG value = 0;
  EXPECT_EQ(cloned->get_Isolation(&value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(cloned->get_ConfigurationsLimit(&value), S_OK);
  EXPECT_EQ(value, 7);
  VARIANT_BOOL isPrivate = VARIANT_FALSE;
  EXPECT_EQ(cloned.TryAs<IServerObjectTypeImpl>()->get_Private(&isPrivate), S_OK);
  EXPECT_EQ(isPrivate, VARIANT_TRUE);

  ComPtr<IPropertySet> clonedInfo;
  ASSERT_EQ(cloned->get_Info(clonedInfo.Put()), S_OK);
  EXPECT_NE(clonedInfo.Get(), info.Get());
  EXPECT_EQ(Text(clonedInfo.Get(), u"SupportsREST"), u"true");
  // Writing into the clone's set must leave the original at "true". Different pointers alone would
  // not show that the contents are separate.
  SetText(clonedInfo.Get(), u"SupportsREST", u"false");
  EXPECT_EQ(Text(info.Get(), u"SupportsREST"), u"true");
}

// Unlike a service type, a cloned extension type holds the same information set as its source:
// text written through the clone is read back through the original. Code that edits a clone has to
// allow for this.
TEST(MeridonServerObjectType, ExtensionTypeCloneSharesItsSets) {
  ComPtr<IServerObjectExtensionType3> extension = NewExtensionType();
  Bstr name(u"FeatureServer");
  Bstr aux(u"kept");
  ASSERT_EQ(extension->put_Name(name.Get()), S_OK);
  ASSERT_EQ(extension->put_AuxText(aux.Get()), S_OK);
  ComPtr<IClone> copy;
  ASSERT_EQ(extension.TryAs<IClone>()->Clone(copy.Put()), S_OK);
  ComPtr<IServerObjectExtensionType3> cloned = copy.TryAs<IServerObjectExtensionType3>();
  ASSERT_TRUE(cloned);
  Bstr text;
  ASSERT_EQ(cloned->get_AuxText(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"kept");
  ComPtr<IPropertySet> info;
  ComPtr<IPropertySet> clonedInfo;
  ASSERT_EQ(extension->get_Info(info.Put()), S_OK);
  ASSERT_EQ(cloned->get_Info(clonedInfo.Put()), S_OK);
  SetText(clonedInfo.Get(), u"DefaultWebCapabilities", u"Query");
  EXPECT_EQ(Text(info.Get(), u"DefaultWebCapabilities"), u"Query");
}

// The kinds are refused in both directions with E_INVALIDARG, and null with E_POINTER. The name is
// read afterwards to show that the service type was not partly overwritten.
TEST(MeridonServerObjectType, AssignRefusesOtherKindsAndChangesNothing) {
  ComPtr<IServerObjectType4> type = NewType();
  ComPtr<IServerObjectExtensionType3> extension = NewExtensionType();
  Bstr name(u"MapServer");
  ASSERT_EQ(type->put_Name(name.Get()), S_OK);
  Bstr otherName(u"FeatureServer");
  ASSERT_EQ(extension->put_Name(otherName.Get()), S_OK);
  EXPECT_EQ(type.TryAs<IClone>()->Assign(extension.TryAs<IClone>().Get()), E_INVALIDARG);
  EXPECT_EQ(extension.TryAs<IClone>()->Assign(type.TryAs<IClone>().Get()), E_INVALIDARG);
  EXPECT_EQ(type.TryAs<IClone>()->Assign(nullptr), E_POINTER);
  Bstr text;
  ASSERT_EQ(type->get_Name(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"MapServer");

  // The counterpart to the refusals: between two service types Assign succeeds and carries the
  // name into an object that was empty before.
  ComPtr<IServerObjectType4> target = NewType();
  ASSERT_EQ(target.TryAs<IClone>()->Assign(type.TryAs<IClone>().Get()), S_OK);
  ASSERT_EQ(target->get_Name(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"MapServer");
}

TEST(MeridonServerObjectType, ComparisonIsNotImplemented) {
  ComPtr<IClone> type = NewType().TryAs<IClone>();
  ComPtr<IClone> extension = NewExtensionType().TryAs<IClone>();
  VARIANT_BOOL answer = VARIANT_FALSE;
  // The list holds raw pointers; the two ComPtrs above keep the objects alive while the loop runs.
  for (IClone* object : {type.Get(), extension.Get()}) {
    EXPECT_EQ(object->IsEqual(object, &answer), E_NOTIMPL);
    EXPECT_EQ(object->IsIdentical(object, &answer), E_NOTIMPL);
  }
}

}  // namespace
