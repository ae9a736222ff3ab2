// MeridonPortalItemRef: its texts, copy and comparison.
#include "model/MeridonPortalItemRef.h"

#include <array>

#include "frame/Result.h"
#include "model/ValueFields.h"
#include "platform/com/Holders.h"

namespace ltv {

namespace {

using Texts = std::array<Bstr, 3>;

// The item id, type and derived text of a reference.
HRESULT ReadTexts(IMeridonPortalItemRef* from, Texts& outTexts) {
  // The slot order is a contract: 0 is the item id, 1 the type, 2 the derived text. Assign and
  // IsEqual use the same indexes, so a change of order here must be made there too. The first
  // failing getter ends the read.
  RETURN_IF_FAILED(from->get_ItemID(outTexts[0].Put()));
  RETURN_IF_FAILED(from->get_Type(outTexts[1].Put()));
  return from->get_Derived(outTexts[2].Put());
}

// Two empty texts are equal, an empty and a non-empty one are not; others match without
// regard to letter case.
bool SameText(const Bstr& a, const Bstr& b) {
  // Settles each pair with an empty side, so the comparison below sees only non-empty texts. Two
  // empty texts give true == true, hence equal; an empty text against "Map" gives true == false,
  // hence different.
  if (a.Empty() || b.Empty()) return a.Empty() == b.Empty();
  return platform::WideCompareNoCase(a.Get(), b.Get()) == 0;
}

}  // namespace

HRESULT MeridonPortalItemRef::get_ItemID(BSTR* outItemId) {
  return detail::GetTextField(m_itemId, outItemId);
}

// The function-level try turns a C++ exception into an HRESULT, because exceptions must not cross
// a COM interface.
HRESULT MeridonPortalItemRef::put_ItemID(BSTR itemId) try {
  detail::SetTextField(m_itemId, itemId);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonPortalItemRef::get_Type(BSTR* outType) {
  return detail::GetTextField(m_type, outType);
}

HRESULT MeridonPortalItemRef::put_Type(BSTR type) try {
  detail::SetTextField(m_type, type);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonPortalItemRef::get_Derived(BSTR* outDerived) {
  return detail::GetTextField(m_derived, outDerived);
}

HRESULT MeridonPortalItemRef::put_Derived(BSTR derived) try {
  detail::SetTextField(m_derived, derived);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonPortalItemRef::Clone(IClone** outCopy) {
  RETURN_IF_NULL_ARG(outCopy);
  *outCopy = nullptr;
  ComPtr<IClone> copy;
  // Whatever the creation error was, the caller sees E_FAIL.
  RETURN_HR_IF(E_FAIL, FAILED(BqCreateInstance(CLSID_MeridonPortalItemRef, copy.Put())));
  // If this fails, the ComPtr releases the new object and the caller keeps the null written above,
  // not a half-filled copy.
  RETURN_IF_FAILED(copy->Assign(this));
  *outCopy = copy.Detach();
  return S_OK;
}

HRESULT MeridonPortalItemRef::Assign(IClone* source) try {
  RETURN_IF_NULL_ARG(source);
  const ComPtr<IMeridonPortalItemRef> from = TryAs<IMeridonPortalItemRef>(source);
  RETURN_HR_IF(E_INVALIDARG, !from);
  Texts texts;
  // The texts are read into locals before a member changes, so a failing getter leaves this object
  // as it was. It also makes assigning an object to itself harmless.
  RETURN_IF_FAILED(ReadTexts(from.Get(), texts));
  m_itemId = std::move(texts[0]);
  m_type = std::move(texts[1]);
  m_derived = std::move(texts[2]);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonPortalItemRef::IsEqual(IClone* other, VARIANT_BOOL* outEqual) try {
  RETURN_HR_IF(E_POINTER, !other || !outEqual);
  *outEqual = VARIANT_FALSE;
  const ComPtr<IMeridonPortalItemRef> that = TryAs<IMeridonPortalItemRef>(other);
  // An object of another kind is a valid question with the answer "not equal", whereas Assign
  // rejects it with E_INVALIDARG.
  if (!that) return S_OK;
  Texts theirs;
  RETURN_IF_FAILED(ReadTexts(that.Get(), theirs));
  const bool equal = SameText(m_itemId, theirs[0]) && SameText(m_type, theirs[1]) &&
                     SameText(m_derived, theirs[2]);
  *outEqual = equal ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonPortalItemRef::IsIdentical(IClone* other, VARIANT_BOOL* outIdentical) {
  RETURN_HR_IF(E_POINTER, !other || !outIdentical);
  ComPtr<IUnknown> self;
  // COM guarantees one stable pointer per object only for a query for IUnknown. This class has
  // several interface bases, so a plain cast of this could yield a different address for the same
  // object.
  RETURN_IF_FAILED(QueryInterface(IID_IUnknown, self.PutVoid()));
  return platform::holders::AnswerIsIdentical(self.Get(), other, outIdentical);
}

}  // namespace ltv
