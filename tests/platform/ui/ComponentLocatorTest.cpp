// Tests of the component locator, the unique identifier value and a host's timed prompt.
#include <gtest/gtest.h>

#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/core/String.h"
#include "platform/ui/ComponentLocator.h"

namespace ltv::platform {
namespace {

// A host's timed prompt that records the notice it was asked to show.
class FakeTimedPrompt final : public ComponentObject<FakeTimedPrompt, ITimedPrompt, ITimedNotice> {
 public:
  HRESULT get_Notice(ITimedNotice** outNotice) override {
    if (!outNotice) return E_POINTER;
    // The object is its own notice, so the caller gets a further reference to the same object and
    // must release it.
    AddRef();
    *outNotice = this;
    return S_OK;
  }
  HRESULT Show(LONG kind, LONG timeoutMs, BSTR message) override {
    shownKind = kind;
    shownTimeout = timeoutMs;
    // Kept as a String because the test frees the BSTR before it looks at the message.
    shownMessage = String(message);
    return S_OK;
  }
  // Release returns the count that is left, so adding a reference and giving it back reads the
  // count without changing it.
  ULONG References() {
    AddRef();
    return Release();
  }

  LONG shownKind = 0;
  LONG shownTimeout = 0;
  String shownMessage;
};

// The caller owns the reference it gets. The check is EXPECT because ASSERT can only be used in
// functions that return void.
template <class I>
I* Create(REFCLSID clsid) {
  I* object = nullptr;
  EXPECT_EQ(BqCreateInstance(clsid, &object), S_OK);
  return object;
}

IUidValue* UidOf(const char16_t* text) {
  IUidValue* uid = Create<IUidValue>(CLSID_UidValue);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(text);
  EXPECT_EQ(uid->put_Value(value), S_OK);
  // Frees the BSTR in the variant too, so the identifier must not depend on that string after
  // put_Value.
  VariantClear(&value);
  return uid;
}

TEST(UidValue, HoldsABracedIdentifier) {
  IUidValue* uid = UidOf(u"{32d4c328-e473-4615-922c-63c108f55e60}");
  BSTR text = nullptr;
  ASSERT_EQ(uid->get_Text(&text), S_OK);
  // The text went in with small letters and comes back with capitals.
  EXPECT_EQ(String(text), u"{32D4C328-E473-4615-922C-63C108F55E60}");
  SysFreeString(text);
  IUidValue* same = UidOf(u"{32D4C328-E473-4615-922C-63C108F55E60}");
  VARIANT_BOOL equal = VARIANT_FALSE;
  // The two are separate objects made from differently written text, so equality goes by the
  // identifier and not by the object.
  EXPECT_EQ(uid->IsEqual(same, &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  VARIANT bad;
  VariantInit(&bad);
  // A variant that holds a number is refused. It owns no memory, so it needs no clearing.
  bad.vt = VT_I4;
  EXPECT_EQ(uid->put_Value(bad), E_INVALIDARG);
  same->Release();
  uid->Release();
}

TEST(ComponentLocator, FindsWhatAHostOffersUntilWithdrawn) {
  IComponentLocator* locator = Create<IComponentLocator>(CLSID_ComponentLocator);
  IUidValue* uid = UidOf(u"{32D4C328-E473-4615-922C-63C108F55E60}");
  IUnknown* found = nullptr;
  EXPECT_EQ(locator->Locate(uid, &found), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(found, nullptr);

  auto* prompt = new FakeTimedPrompt();
  // The class has two COM interfaces as bases, each with its own IUnknown, so the cast picks the
  // one to offer.
  ASSERT_EQ(locator->Offer(uid, static_cast<ITimedPrompt*>(prompt)), S_OK);
  ASSERT_EQ(locator->Locate(uid, &found), S_OK);
  ITimedPrompt* asPrompt = nullptr;
  // Takes the path of a client: from the located IUnknown to the prompt, then to its notice. Each
  // step adds a reference, and the three are released below before the count is checked.
  ASSERT_EQ(found->QueryInterface(IID_ITimedPrompt, reinterpret_cast<void**>(&asPrompt)), S_OK);
  ITimedNotice* notice = nullptr;
  ASSERT_EQ(asPrompt->get_Notice(&notice), S_OK);
  BSTR message = SysAllocString(u"not secure");
  EXPECT_EQ(notice->Show(2, 60000, message), S_OK);
  SysFreeString(message);
  EXPECT_EQ(prompt->shownKind, 2);
  EXPECT_EQ(prompt->shownTimeout, 60000);
  EXPECT_EQ(prompt->shownMessage, u"not secure");
  notice->Release();
  asPrompt->Release();
  found->Release();

  EXPECT_EQ(locator->Withdraw(uid), S_OK);
  // Nothing is on offer any more, which is answered with S_FALSE, a success code, and not with an
  // error.
  EXPECT_EQ(locator->Withdraw(uid), S_FALSE);
  EXPECT_EQ(prompt->References(), 1u);  // the locator gave its reference back
  prompt->Release();
  uid->Release();
  locator->Release();
}

}  // namespace
}  // namespace ltv::platform
