// The component locator and the unique identifier value.
#include "platform/ui/ComponentLocator.h"

#include <map>
#include <mutex>
#include <optional>

#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"

namespace ltv::platform {

namespace {

// Keeps a process-wide table of components that hosts offer under a GUID, together with the object
// that carries such a GUID. A caller fills a UidValue from text or with Generate and passes it to
// ComponentLocator, whose Offer, Locate and Withdraw turn it into a map key through
// UidValue::ValueOf. The locator has no state of its own: its instances share one Offers table,
// guarded by a mutex. The table owns one reference for each entry, and Locate adds another for its
// caller.
class UidValue final : public ComponentObject<UidValue, IUidValue> {
 public:
  HRESULT get_Value(VARIANT* outValue) override {
    if (!outValue) return E_POINTER;
    // Initialised before anything can fail, so an empty value and a failed text both leave
    // VT_EMPTY. On success the BSTR belongs to the caller.
    VariantInit(outValue);
    if (!m_value) return S_OK;
    BSTR text = nullptr;
    const HRESULT hr = get_Text(&text);
    if (FAILED(hr)) return hr;
    outValue->vt = VT_BSTR;
    outValue->bstrVal = text;
    return S_OK;
  }
  HRESULT Generate() override {
    GUID value{};
    const HRESULT hr = CoCreateGuid(&value);
    // A failed generation leaves the earlier value in place.
    if (SUCCEEDED(hr)) m_value = value;
    return hr;
  }
  HRESULT IsEqual(IUidValue* other, VARIANT_BOOL* outEqual) override {
    if (!other || !outEqual) return E_POINTER;
    *outEqual = VARIANT_FALSE;
    std::optional<GUID> theirs;
    // Going through the text lets another implementation of IUidValue be compared. Two empty
    // values count as equal, since two empty optionals do.
    const HRESULT hr = ValueOf(other, theirs);
    if (FAILED(hr)) return hr;
    *outEqual = theirs == m_value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_Text(BSTR* outText) override {
    if (!outText) return E_POINTER;
    // A braced GUID has 38 characters, 39 with the terminator, so 40 is enough. Without a value
    // the zeroed buffer yields an empty BSTR, not a null one.
    OLECHAR buffer[40] = {};
    if (m_value) StringFromGUID2(*m_value, buffer, 40);
    *outText = SysAllocString(buffer);
    return *outText ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT get_IsEmpty(VARIANT_BOOL* outEmpty) override {
    if (!outEmpty) return E_POINTER;
    *outEmpty = m_value ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }
  HRESULT put_Value(VARIANT value) override {
    if (value.vt == VT_EMPTY) {
      m_value.reset();
      return S_OK;
    }
    // Parsed into a local, so a bad text leaves the held value unchanged. The caller's BSTR is
    // read and not kept.
    GUID parsed{};
    if (value.vt != VT_BSTR || !value.bstrVal || FAILED(IIDFromString(value.bstrVal, &parsed))) {
      return E_INVALIDARG;
    }
    m_value = parsed;
    return S_OK;
  }

  // The value of any IUidValue, through its text.
  static HRESULT ValueOf(IUidValue* uid, std::optional<GUID>& outValue) {
    outValue.reset();
    BSTR text = nullptr;
    const HRESULT hr = uid->get_Text(&text);
    if (FAILED(hr)) return hr;
    GUID parsed{};
    // Empty or unreadable text still ends in S_OK with no value, so callers must test outValue as
    // well as the HRESULT.
    if (text && text[0] && SUCCEEDED(IIDFromString(text, &parsed))) outValue = parsed;
    SysFreeString(text);
    return S_OK;
  }

 private:
  std::optional<GUID> m_value;
};

// A strict ordering, as std::map needs: the first differing field decides, then the first
// differing byte of Data4. Equal GUIDs give false both ways and so share one entry.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const {
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
    for (int i = 0; i < 8; ++i) {
      if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
    }
    return false;
  }
};

// The offers of the process; each holds one reference to its component.
struct Offers {
  std::mutex lock;
  std::map<GUID, IUnknown*, GuidLess> components;
};

class ComponentLocator final : public ComponentObject<ComponentLocator, IComponentLocator> {
 public:
  HRESULT Locate(IUidValue* uid, IUnknown** outComponent) override try {
    if (!uid || !outComponent) return E_POINTER;
    *outComponent = nullptr;
    std::optional<GUID> key;
    // Runs before the lock is taken, because uid may be any implementation and its get_Text may
    // run any code.
    const HRESULT hr = UidValue::ValueOf(uid, key);
    if (FAILED(hr)) return hr;
    if (!key) return E_INVALIDARG;
    Offers& offers = Shared();
    std::lock_guard<std::mutex> hold(offers.lock);
    const auto found = offers.components.find(*key);
    if (found == offers.components.end()) return CLASS_E_CLASSNOTAVAILABLE;
    // Taken under the lock; otherwise a Withdraw on another thread could release the last
    // reference between the lookup and this call.
    found->second->AddRef();
    *outComponent = found->second;
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  HRESULT Offer(IUidValue* uid, IUnknown* component) override try {
    if (!uid || !component) return E_POINTER;
    std::optional<GUID> key;
    const HRESULT hr = UidValue::ValueOf(uid, key);
    if (FAILED(hr)) return hr;
    if (!key) return E_INVALIDARG;
    IUnknown* replaced = nullptr;
    {
      Offers& offers = Shared();
      std::lock_guard<std::mutex> hold(offers.lock);
      // A new key gets a null slot, so replaced stays null. The insertion may throw, and it comes
      // before AddRef so that no reference is lost then.
      IUnknown*& slot = offers.components[*key];
      replaced = slot;
      component->AddRef();
      slot = component;
    }
    if (replaced) replaced->Release();  // outside the lock: it may run any code
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  HRESULT Withdraw(IUidValue* uid) override {
    if (!uid) return E_POINTER;
    std::optional<GUID> key;
    const HRESULT hr = UidValue::ValueOf(uid, key);
    if (FAILED(hr)) return hr;
    if (!key) return E_INVALIDARG;
    IUnknown* withdrawn = nullptr;
    {
      Offers& offers = Shared();
      std::lock_guard<std::mutex> hold(offers.lock);
      const auto found = offers.components.find(*key);
      // S_FALSE passes SUCCEEDED; a caller that cares must compare for it.
      if (found == offers.components.end()) return S_FALSE;
      withdrawn = found->second;
      offers.components.erase(found);
    }
    // Outside the lock, since a component's destruction may call the locator again and the mutex
    // is not recursive.
    withdrawn->Release();
    return S_OK;
  }

 private:
  // Never destroyed: components still offered at exit are not released after their modules.
  static Offers& Shared() {
    static Offers* s_offers = new Offers();
    return *s_offers;
  }
};

}  // namespace

IClassFactory* ComponentLocatorFactory() { return ComponentFactory<ComponentLocator>::Get(); }
IClassFactory* UidValueFactory() { return ComponentFactory<UidValue>::Get(); }

}  // namespace ltv::platform
