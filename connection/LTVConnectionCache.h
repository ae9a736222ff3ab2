// LTVConnectionCache: the connections one connection factory has opened, found newest first.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVConnectionCache.h"
#include "LTVClient/connection/ILTVConnectionCacheImpl.h"
#include "frame/ComObject.h"
#include "frame/HeapArray.h"

namespace ltv {

// Holds one reference per entry, oldest first; equality is the connections' own matching rule.
// The matching rule requires the user names to be equal without regard to letter case, so the
// entries are also filed by their folded user name: a lookup asks only the entries of the user
// it names, newest first, and the answer is the one a walk over every entry would give.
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

  // The newest entry that is connected as `properties` describe; NULL when none answers, or
  // when an entry's comparison fails.
  ILTVServerConnectionImpl* FindEntry(IPropertySet* properties);

  HeapArray<ILTVServerConnectionImpl*> m_connections;
  // The folded user name of each entry of m_connections, at the same position.
  std::vector<std::u16string> m_userKeys;
  // The entries of each folded user name, oldest first (borrowed: m_connections holds them).
  std::unordered_map<std::u16string, std::vector<ILTVServerConnectionImpl*>> m_byUser;
};

}  // namespace ltv
