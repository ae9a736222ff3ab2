// The object base: reference counting, aggregation, the two tear-offs and error reporting.
#include "frame/Unknown.h"

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/ComponentModule.h"
#include "LTVClient/frame/IClassID.h"
#include "platform/com/ComApi.h"
#include "platform/core/String.h"

#include <cstdlib>
#include <new>

namespace ltv {

namespace {

// Base of the two tear-offs: holds one reference on its owner, counts its own references and
// answers queries exactly as the owner's non-delegating unknown does.
template <class I>
class TearOff : public I {
 public:
  // Takes the reference through InternalAddRef, so it counts on the owner itself and not on an
  // outer object that aggregates it.
  explicit TearOff(Unknown& owner) : m_owner(owner) { m_owner.InternalAddRef(); }
  // A query for IUnknown therefore gives the owner's own inner unknown, which keeps the COM
  // identity the same from either side.
  HRESULT QueryInterface(REFIID iid, void** outObject) override {
    return m_owner.InternalQueryInterface(iid, outObject);
  }
  ULONG AddRef() override { return static_cast<ULONG>(++m_count); }
  ULONG Release() override {
    const LONG count = --m_count;
    if (count == 0) {
      // Copied out first because `m_owner` is gone after the delete. The owner is released last,
      // as that may destroy it.
      Unknown& owner = m_owner;
      delete this;
      owner.InternalRelease();
    }
    return static_cast<ULONG>(count);
  }

 protected:
  // Virtual because Release deletes through this base class while the object is one of the derived
  // tear-offs.
  virtual ~TearOff() = default;
  Unknown& Owner() { return m_owner; }

 private:
  Unknown& m_owner;
  std::atomic<LONG> m_count{1};
};

class ErrorInfoImpl final : public TearOff<ISupportErrorInfo> {
 public:
  using TearOff::TearOff;
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
    return Owner().SupportsErrorInfo(iid) ? S_OK : S_FALSE;
  }
};

class ClassIDImpl final : public TearOff<IClassID> {
 public:
  using TearOff::TearOff;
  HRESULT GetClassID(CLSID* outClsid) override { return Owner().GetClassID(outClsid); }
  HRESULT GetProgID(BSTR* outProgId) override {
    if (!outProgId) return E_POINTER;
    // An object that writes no CLSID has none to look up: CLSID_NULL is never registered.
    CLSID clsid = CLSID_NULL;
    if (FAILED(GetClassID(&clsid))) return E_FAIL;
    LPOLESTR progId = nullptr;
    const HRESULT hr = ProgIDFromCLSID(clsid, &progId);
    if (FAILED(hr)) return hr;
    *outProgId = SysAllocString(progId);
    // ProgIDFromCLSID allocates the text with the COM task allocator, so it is freed here; the
    // caller gets a separate BSTR to free.
    CoTaskMemFree(progId);
    return *outProgId ? S_OK : E_OUTOFMEMORY;
  }
};

// The new tear-off starts with a count of 1, which becomes the caller's reference, so no AddRef
// follows.
template <class T>
HRESULT MakeTearOff(Unknown& owner, void** outObject) {
  T* tearOff = new (std::nothrow) T(owner);
  if (!tearOff) {
    *outObject = nullptr;
    return E_OUTOFMEMORY;
  }
  *outObject = static_cast<IUnknown*>(tearOff);
  return S_OK;
}

}  // namespace

// UnknownErrorBase

const OLECHAR* UnknownErrorBase::GetErrorSource() { return nullptr; }
const OLECHAR* UnknownErrorBase::GetHelpFile() { return nullptr; }
bool UnknownErrorBase::SupportsErrorInfo(REFIID) { return true; }

// Each path returns `hr`, so a caller can return the result of this call directly. When the error
// object cannot be created or the resource text cannot be loaded, the caller's failure code still
// gets through and the thread's error object is not replaced.
HRESULT UnknownErrorBase::ReportError(HRESULT hr, UINT resourceId, const OLECHAR* text,
                                      DWORD helpContext, REFGUID iid) {
  const OLECHAR* source = GetErrorSource();
  ComPtr<ICreateErrorInfo> creator;
  if (FAILED(CreateErrorInfo(creator.Put())) || !creator) return hr;
  creator->SetGUID(iid);
  creator->SetHelpFile(const_cast<LPOLESTR>(GetHelpFile()));
  creator->SetHelpContext(helpContext);
  platform::String description;
  if (text) {
    description = text;
  } else {
    try {
      description.LoadStringW(ComponentModule::ResourceModule(), resourceId);
    } catch (...) {
      return hr;
    }
    if (description.empty()) return hr;
  }
  creator->SetDescription(const_cast<LPOLESTR>(description.c_str()));
  creator->SetSource(const_cast<LPOLESTR>(source));
  ComPtr<IErrorInfo> errorInfo;
  // SetErrorInfo keeps its own reference, so both ComPtrs can drop theirs on return.
  if (SUCCEEDED(creator.As(errorInfo.Put()))) SetErrorInfo(0, errorInfo.Get());
  return hr;
}

HRESULT UnknownErrorBase::ReportErrorFromResource(HRESULT hr, UINT resourceId, DWORD helpContext,
                                                  REFGUID iid) {
  return ReportError(hr, resourceId, nullptr, helpContext, iid);
}

HRESULT UnknownErrorBase::ReportErrorFromText(HRESULT hr, const OLECHAR* text, DWORD helpContext,
                                              REFGUID iid) {
  return ReportError(hr, 0, text, helpContext, iid);
}

// Unknown

Unknown::Unknown(IUnknown* outer)
    : m_inner(*this), m_controllingUnknown(outer ? outer : &m_inner) {
  // Paired with the Unlock in the destructor, so the module counts this object for as long as it
  // lives.
  ComponentModule::Lock();
}

Unknown::~Unknown() { ComponentModule::Unlock(); }

// Each successful branch hands out one reference. IUnknown is answered with `m_inner` even under
// aggregation: the outer object needs this pointer to control the inner one's lifetime, and the
// controlling unknown would only lead back to the outer object.
HRESULT Unknown::InternalQueryInterface(REFIID iid, void** outObject) {
  if (!outObject) return E_POINTER;
  if (iid == IID_IUnknown) {
    *outObject = &m_inner;
    InternalAddRef();
    return S_OK;
  }
  if (iid == IID_ISupportErrorInfo) {
    // The error source decides whether the interface is offered at all; SupportsErrorInfo then
    // answers for single interfaces.
    if (!GetErrorSource()) {
      *outObject = nullptr;
      return E_NOINTERFACE;
    }
    return MakeTearOff<ErrorInfoImpl>(*this, outObject);
  }
  if (iid == IID_IClassID) return MakeTearOff<ClassIDImpl>(*this, outObject);
  *outObject = nullptr;
  return E_NOINTERFACE;
}

ULONG Unknown::InternalAddRef() { return static_cast<ULONG>(++m_refCount); }

ULONG Unknown::InternalRelease() {
  // Kept in a local because the members no longer exist once the object is deleted; the last
  // release returns 0.
  const LONG count = --m_refCount;
  if (count == 0) {
    // Keep the count above zero while the object goes, so that a query made by the destructor
    // and its release cannot destroy the object a second time.
    m_refCount = 1;
    // Runs before the destructor, while virtual calls still reach the derived class.
    FinalRelease();
    delete this;
  }
  return static_cast<ULONG>(count);
}

const OLECHAR* Unknown::GetClassName() { return u"Unknown"; }
HRESULT Unknown::GetClassID(CLSID*) { return S_OK; }
void Unknown::FinalRelease() {}

// Throws CNewException, which is not derived from std::bad_alloc, so a handler for std::bad_alloc
// alone does not catch a failed allocation of an Unknown. Memory comes from malloc and must go
// back through the matching operator delete.
void* Unknown::operator new(std::size_t size) {
  void* block = std::malloc(size);
  if (!block) throw CNewException();
  return block;
}

void Unknown::operator delete(void* block) noexcept { std::free(block); }

// These three go straight to the owner's internal methods and not to the controlling unknown,
// which under aggregation is the outer object.
HRESULT Unknown::InnerUnknown::QueryInterface(REFIID iid, void** outObject) {
  return m_owner.InternalQueryInterface(iid, outObject);
}
ULONG Unknown::InnerUnknown::AddRef() { return m_owner.InternalAddRef(); }
ULONG Unknown::InnerUnknown::Release() { return m_owner.InternalRelease(); }

}  // namespace ltv
