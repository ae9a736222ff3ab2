// MeridonPortalItemRef: start values, copy, assignment and the letter-case-blind comparison.
#include <gtest/gtest.h>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonPortalItemRef.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/IClone.h"
#include "platform/data/IExtent.h"
#include "support/LibraryClasses.h"
#include "tests/platform/data/DataTestSupport.h"

namespace ltv::test {
namespace {

// Builds a reference through the class factory helper and its setters. Without a derived text the
// setter is not called, so the object keeps its start value "false", and that is why the base
// object in the comparison test equals a case that spells out "false". Each Bstr is a temporary
// that lives until its setter returns.
ComPtr<IMeridonPortalItemRef> NewRef(const char16_t* id, const char16_t* type,
                                     const char16_t* derived = nullptr) {
  ComPtr<IMeridonPortalItemRef> ref =
      CreateByClsid<IMeridonPortalItemRef>(CLSID_MeridonPortalItemRef);
  ref->put_ItemID(Bstr(id).Get());
  ref->put_Type(Bstr(type).Get());
  if (derived) ref->put_Derived(Bstr(derived).Get());
  return ref;
}

std::u16string Derived(IMeridonPortalItemRef* ref) {
  Bstr text;
  ref->get_Derived(text.Put());
  return std::u16string(text.View());
}

// The derived mark is a text, not a boolean, and starts as "false" while the id starts empty. A
// null text is accepted by the setter and reads back as empty, whereas a null output pointer gives
// E_POINTER.
TEST(MeridonPortalItemRef, StartsWithEmptyTextsAndDerivedFalse) {
  const ComPtr<IMeridonPortalItemRef> ref =
      CreateByClsid<IMeridonPortalItemRef>(CLSID_MeridonPortalItemRef);
  ASSERT_TRUE(ref);
  Bstr text;
  EXPECT_EQ(ref->get_ItemID(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"");
  EXPECT_EQ(Derived(ref.Get()), u"false");
  EXPECT_EQ(ref->get_Type(nullptr), E_POINTER);
  EXPECT_EQ(ref->put_Derived(nullptr), S_OK);
  EXPECT_EQ(Derived(ref.Get()), u"");
}

// Each case is compared with one base object and differs from it in a single respect, apart from
// the letter case row, which changes all three texts.
TEST(MeridonPortalItemRef, ComparesTextsWithoutLetterCaseAndEmptyOnlyWithEmpty) {
  struct Case {
    const char* name;
    const char16_t* id;
    const char16_t* type;
    const char16_t* derived;
    VARIANT_BOOL equal;
  };
  const Case cases[] = {
      {"same", u"abc123", u"Map Service", u"false", VARIANT_TRUE},
      {"id differs in case", u"ABC123", u"map service", u"FALSE", VARIANT_TRUE},
      {"other id", u"abc124", u"Map Service", u"false", VARIANT_FALSE},
      {"empty type", u"abc123", u"", u"false", VARIANT_FALSE},
      {"other derived", u"abc123", u"Map Service", u"true", VARIANT_FALSE},
  };
  const ComPtr<IMeridonPortalItemRef> base = NewRef(u"abc123", u"Map Service");
  const ComPtr<IClone> clone = base.TryAs<IClone>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that never writes its answer
    // fails in either kind of case.
    VARIANT_BOOL equal = 7;
    EXPECT_EQ(clone->IsEqual(NewRef(c.id, c.type, c.derived).TryAs<IClone>().Get(), &equal), S_OK);
    EXPECT_EQ(equal, c.equal);
  }
  // An empty text differs from a filled one, as the "empty type" case shows, but two empty texts
  // must count as equal.
  const ComPtr<IMeridonPortalItemRef> bothEmpty = NewRef(u"", u"");
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(bothEmpty.TryAs<IClone>()->IsEqual(NewRef(u"", u"").TryAs<IClone>().Get(), &equal),
            S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  // An extent can be cloned too but is no item reference. Comparing with it is a valid question
  // answered with false, not an error; the answer is set to true first to prove that it gets
  // written.
  const ComPtr<IClone> notARef = CreateByClsid<IClone>(CLSID_Extent);
  equal = VARIANT_TRUE;
  EXPECT_EQ(clone->IsEqual(notARef.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_FALSE);
  EXPECT_EQ(clone->IsEqual(nullptr, &equal), E_POINTER);
  EXPECT_EQ(clone->IsEqual(clone.Get(), nullptr), E_POINTER);
}

TEST(MeridonPortalItemRef, CloneIsEqualButNotIdenticalAndAssignTakesOnlyReferences) {
  const ComPtr<IMeridonPortalItemRef> ref = NewRef(u"id", u"Feature Service", u"true");
  const ComPtr<IClone> source = ref.TryAs<IClone>();
  ComPtr<IClone> copy;
  ASSERT_EQ(source->Clone(copy.Put()), S_OK);
  ExpectEqualButNotIdentical(source.Get(), copy.Get());
  VARIANT_BOOL answer = VARIANT_FALSE;
  EXPECT_EQ(source->IsIdentical(nullptr, &answer), E_POINTER);
  // Changing the copy must leave the source at "true", which shows that the two share no state. It
  // also gives the later Assign a visible effect.
  copy.TryAs<IMeridonPortalItemRef>()->put_Derived(Bstr(u"false").Get());
  EXPECT_EQ(Derived(ref.Get()), u"true");
  // Unlike IsEqual, Assign refuses an object of another class with E_INVALIDARG, as it has no
  // values to take from it.
  EXPECT_EQ(source->Assign(CreateByClsid<IClone>(CLSID_Extent).Get()), E_INVALIDARG);
  EXPECT_EQ(source->Assign(nullptr), E_POINTER);
  EXPECT_EQ(source->Assign(copy.Get()), S_OK);
  EXPECT_EQ(Derived(ref.Get()), u"false");
  EXPECT_EQ(source->Clone(nullptr), E_POINTER);
}

}  // namespace
}  // namespace ltv::test
