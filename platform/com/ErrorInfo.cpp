// Error objects and the calling thread's error-object slot.
#include <atomic>
#include <new>
#include <string>

#include "platform/com/ComApi.h"

namespace ltv::platform {

namespace {

// The error object: filled through ICreateErrorInfo, read through IErrorInfo.
class ErrorObject final : public ICreateErrorInfo, public IErrorInfo {
 public:
  HRESULT QueryInterface(REFIID iid, void** outObject) override {
    if (!outObject) return E_POINTER;
    *outObject = nullptr;
    // Both bases contain an IUnknown, so a direct cast to it would be ambiguous. Answering through
    // ICreateErrorInfo each time also gives the object one stable identity pointer.
    if (iid == IID_IUnknown || iid == IID_ICreateErrorInfo) {
      *outObject = static_cast<ICreateErrorInfo*>(this);
    } else if (iid == IID_IErrorInfo) {
      *outObject = static_cast<IErrorInfo*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  // fetch_add returns the count before the addition, hence the + 1.
  ULONG AddRef() override { return m_count.fetch_add(1) + 1; }
  ULONG Release() override {
    const ULONG count = m_count.fetch_sub(1) - 1;
    if (count == 0) delete this;
    return count;
  }

  HRESULT SetGUID(REFGUID guid) override {
    m_guid = guid;
    return S_OK;
  }
  HRESULT SetSource(LPOLESTR source) override { return Store(m_source, source); }
  HRESULT SetDescription(LPOLESTR description) override {
    return Store(m_description, description);
  }
  HRESULT SetHelpFile(LPOLESTR helpFile) override { return Store(m_helpFile, helpFile); }
  HRESULT SetHelpContext(DWORD helpContext) override {
    m_helpContext = helpContext;
    return S_OK;
  }

  HRESULT GetGUID(GUID* outGuid) override {
    if (!outGuid) return E_INVALIDARG;
    *outGuid = m_guid;
    return S_OK;
  }
  HRESULT GetSource(BSTR* outSource) override { return Load(m_source, outSource); }
  HRESULT GetDescription(BSTR* outDescription) override {
    return Load(m_description, outDescription);
  }
  HRESULT GetHelpFile(BSTR* outHelpFile) override { return Load(m_helpFile, outHelpFile); }
  HRESULT GetHelpContext(DWORD* outHelpContext) override {
    if (!outHelpContext) return E_INVALIDARG;
    *outHelpContext = m_helpContext;
    return S_OK;
  }

 private:
  // A text that was never set (or set to NULL) reads back as a NULL BSTR.
  struct Text {
    // Keeps a NULL text apart from an empty one, which the string alone cannot do.
    bool present = false;
    std::u16string value;
  };

  // The function-level try stops an allocation failure from leaving a COM method as an exception.
  static HRESULT Store(Text& field, LPCOLESTR text) try {
    field.present = text != nullptr;
    field.value = text ? text : u"";
    return S_OK;
  } catch (const std::bad_alloc&) {
    // present may already be true when the copy throws; the reset makes the field read as never
    // set.
    field = Text{};
    return E_OUTOFMEMORY;
  }

  static HRESULT Load(const Text& field, BSTR* outText) {
    if (!outText) return E_INVALIDARG;
    *outText = nullptr;
    if (!field.present) return S_OK;
    *outText = SysAllocStringLen(field.value.data(), static_cast<UINT>(field.value.size()));
    // A text that is present but empty still yields a non-null BSTR, so NULL here means the
    // allocation failed.
    return *outText ? S_OK : E_OUTOFMEMORY;
  }

  // Private, so objects cannot live on the stack or be deleted from outside; Release is the way
  // out.
  ~ErrorObject() = default;

  // The first reference belongs to the caller of CreateErrorInfo.
  std::atomic<ULONG> m_count{1};
  GUID m_guid = GUID_NULL;
  Text m_source;
  Text m_description;
  Text m_helpFile;
  DWORD m_helpContext = 0;
};

// The calling thread's current error object; released when the thread ends.
class ErrorSlot {
 public:
  ErrorSlot() = default;
  ErrorSlot(const ErrorSlot&) = delete;
  ErrorSlot& operator=(const ErrorSlot&) = delete;
  ~ErrorSlot() { Replace(nullptr); }
  // Takes over the caller's reference. The new pointer is stored before the old object is
  // released, so code run by that Release already finds the slot up to date.
  void Replace(IErrorInfo* info) {
    IErrorInfo* old = m_info;
    m_info = info;
    if (old) old->Release();
  }
  // The slot's reference moves to the caller, so the count does not change.
  IErrorInfo* Take() {
    IErrorInfo* info = m_info;
    m_info = nullptr;
    return info;
  }

 private:
  IErrorInfo* m_info = nullptr;
};

}  // namespace

static ErrorSlot& CurrentSlot() {
  // Built on a thread's first use and destroyed when that thread ends.
  thread_local ErrorSlot slot;
  return slot;
}

}  // namespace ltv::platform

extern "C" {

HRESULT CreateErrorInfo(ICreateErrorInfo** outCreator) {
  if (!outCreator) return E_POINTER;
  *outCreator = new (std::nothrow) ltv::platform::ErrorObject();
  return *outCreator ? S_OK : E_OUTOFMEMORY;
}

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* errorInfo) {
  if (reserved != 0) return E_INVALIDARG;
  // Must come before Replace: if the slot holds the last reference to this same object, the count
  // goes 1, 2, 1 instead of reaching zero. A null errorInfo just empties the slot.
  if (errorInfo) errorInfo->AddRef();
  ltv::platform::CurrentSlot().Replace(errorInfo);
  return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** outErrorInfo) {
  if (!outErrorInfo) return E_POINTER;
  *outErrorInfo = nullptr;
  if (reserved != 0) return E_INVALIDARG;
  *outErrorInfo = ltv::platform::CurrentSlot().Take();
  // An empty slot gives S_FALSE, which passes SUCCEEDED, so callers must check the pointer too. A
  // second call straight after a successful one ends here.
  return *outErrorInfo ? S_OK : S_FALSE;
}

}  // extern "C"
