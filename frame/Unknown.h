// The object base of every class: reference count, aggregation, class identity, error reporting.
#pragma once

#include "platform/com/ComTypes.h"

#include <atomic>
#include <cstddef>

namespace ltv {

// The non-delegating IUnknown of an object, in IUnknown's slot order.
struct IQUORInternalUnknown {
  virtual HRESULT InternalQueryInterface(REFIID iid, void** outObject) = 0;
  virtual ULONG InternalAddRef() = 0;
  virtual ULONG InternalRelease() = 0;
};

// Thrown by the library's allocation operator when memory runs out.
class CNewException {};

// Error source and help file of a class, and the error reporting that uses them.
class UnknownErrorBase {
 public:
  // The class's error source, or NULL when it has none (then it offers no ISupportErrorInfo).
  virtual const OLECHAR* GetErrorSource();
  virtual const OLECHAR* GetHelpFile();
  // Whether failures of the interface `iid` set the error object (ISupportErrorInfo's answer);
  // every interface unless a class narrows it.
  virtual bool SupportsErrorInfo(REFIID iid);

  // Installs an error object for the calling thread (description: `text`, or string
  // `resourceId` of the resource module when `text` is NULL) and returns hr unchanged. An empty
  // resource string installs nothing and leaves the thread's error object as it was.
  HRESULT ReportError(HRESULT hr, UINT resourceId, const OLECHAR* text, DWORD helpContext,
                      REFGUID iid);
  HRESULT ReportErrorFromResource(HRESULT hr, UINT resourceId, DWORD helpContext, REFGUID iid);
  HRESULT ReportErrorFromText(HRESULT hr, const OLECHAR* text, DWORD helpContext, REFGUID iid);

 protected:
  UnknownErrorBase() = default;
  ~UnknownErrorBase() = default;
};

namespace detail {
struct ObjectAccess;
}

class Unknown : public IQUORInternalUnknown, public UnknownErrorBase {
 public:
  Unknown(const Unknown&) = delete;
  Unknown& operator=(const Unknown&) = delete;

  // Answers IUnknown (the non-delegating unknown), ISupportErrorInfo (a new tear-off, only for
  // classes with an error source) and IClassID (a new tear-off); E_NOINTERFACE otherwise.
  HRESULT InternalQueryInterface(REFIID iid, void** outObject) override;
  ULONG InternalAddRef() final;
  ULONG InternalRelease() final;

  virtual const OLECHAR* GetClassName();
  // The base writes nothing and answers S_OK; creatable classes write their CLSID.
  virtual HRESULT GetClassID(CLSID* outClsid);
  // Called once, just before the object is destroyed.
  virtual void FinalRelease();

  // The outer unknown when aggregated, else the object's own non-delegating unknown.
  IUnknown* ControllingUnknown() const { return m_controllingUnknown; }
  // The non-delegating unknown (IUnknown slots reaching InternalQueryInterface and friends).
  IUnknown* NonDelegatingUnknown() { return &m_inner; }
  LONG ReferenceCount() const { return m_refCount.load(); }

  // The library's allocation operator: malloc, CNewException when memory runs out.
  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;

 protected:
  // Count 1; the live-object count rises by one. `outer` NULL: the object controls itself.
  explicit Unknown(IUnknown* outer);
  virtual ~Unknown();

 private:
  friend struct detail::ObjectAccess;

  class InnerUnknown final : public IUnknown {
   public:
    explicit InnerUnknown(Unknown& owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID iid, void** outObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

   private:
    Unknown& m_owner;
  };

  InnerUnknown m_inner;
  IUnknown* m_controllingUnknown;
  std::atomic<LONG> m_refCount{1};
};

namespace detail {
// Lets the class factories destroy an object whose construction reference they hold.
struct ObjectAccess {
  static void Destroy(Unknown* object) { delete object; }
};
}  // namespace detail

}  // namespace ltv
