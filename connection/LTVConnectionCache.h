// LTVConnectionCache: the connections one connection factory has opened, found newest first.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVConnectionCache.h"
#include "LTVClient/connection/ILTVConnectionCacheImpl.h"
#include "frame/ComObject.h"
#include "frame/HeapArray.h"

namespace ltv {

// Holds one reference per entry, oldest first; equality is the connections' own matching rule.
class LTVConnectionCache final
    : public ComObject<LTVConnectionCache, ILTVConnectionCache, ILTVConnectionCacheImpl> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LTVConnectionCache;

  explicit LTVConnectionCache(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT Add(ILTVServerConnectionImpl* connection) override;
  HRESULT Remove(ILTVServerConnectionImpl* connection) override;
  HRESULT Find(IPropertySet* properties, ILTVServerConnection** outConnection) override;
  HRESULT Clear() override;

 private:
  // The owner clears the cache first; anything left is given back here all the same, so no
  // reference outlives the cache.
  ~LTVConnectionCache() override;

  // The newest entry that is connected as `properties` describe; -1 when none answers, or
  // when an entry's comparison fails.
  int FindIndex(IPropertySet* properties);

  HeapArray<ILTVServerConnectionImpl*> m_connections;
};

}  // namespace ltv
