// MeridonIndexingStatus: the search indexing status of a service.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonIndexingStatus.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// A plain holder of the search indexing status of a service; it stores and hands out what it is
// given.
class MeridonIndexingStatus final
    : public ComObject<MeridonIndexingStatus, IMeridonIndexingStatus> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonIndexingStatus;

  // The outer unknown goes straight to the ComObject base; with the default nullptr the object is
  // created without one.
  explicit MeridonIndexingStatus(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_NextFullIndexingStartTime(BSTR* outNextFullIndexingStartTime) override;
  HRESULT put_NextFullIndexingStartTime(BSTR nextFullIndexingStartTime) override;
  HRESULT get_NextIncrementalIndexingStartTime(BSTR* outNextIncrementalIndexingStartTime) override;
  HRESULT put_NextIncrementalIndexingStartTime(BSTR nextIncrementalIndexingStartTime) override;
  HRESULT get_ItemsIndexed(LONG* outItemsIndexed) override;
  HRESULT put_ItemsIndexed(LONG itemsIndexed) override;
  HRESULT get_TimeUsed(LONG* outTimeUsed) override;
  HRESULT put_TimeUsed(LONG timeUsed) override;
  HRESULT get_IsRunning(VARIANT_BOOL* outIsRunning) override;
  HRESULT put_IsRunning(VARIANT_BOOL isRunning) override;
  HRESULT get_IndexingType(LONG* outIndexingType) override;
  HRESULT put_IndexingType(LONG indexingType) override;
  HRESULT get_NextIndexingType(LONG* outNextIndexingType) override;
  HRESULT put_NextIndexingType(LONG nextIndexingType) override;

 private:
  // Private, so outside code can neither delete the object directly nor place it on the stack; its
  // lifetime is left to COM reference counting.
  ~MeridonIndexingStatus() override = default;

  // Both start times begin as empty text, so a time that was never set reads the same as one set
  // to empty.
  Bstr m_nextFullIndexingStartTime{u""};
  Bstr m_nextIncrementalIndexingStartTime{u""};
  // The numbers begin at 0, which is also a value a caller can store; a fresh object cannot be
  // told from one that was explicitly given zeros.
  LONG m_itemsIndexed = 0;
  LONG m_timeUsed = 0;
  VARIANT_BOOL m_isRunning = VARIANT_FALSE;
  LONG m_indexingType = 0;
  LONG m_nextIndexingType = 0;
};

}  // namespace ltv
