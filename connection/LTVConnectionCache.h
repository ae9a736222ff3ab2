// LTVConnectionCache: the connections one connection factory has opened, found newest first.
#pragma once

#include <cstdint>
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
// entries are also filed, when added, by the folded USER of their working set. An entry that
// cannot be filed (it cannot report its properties, or their USER is no text) is kept apart, in
// order, and asked on every lookup. A lookup asks the entries of the user it names and the ones
// kept apart, merged newest first, and ends at the first comparison that fails: for connections
// that match by that user, as LTVServerConnection does, the answer is the one a walk over every
// entry would give.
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
  // when an entry's comparison fails before one answers.
  ILTVServerConnectionImpl* FindEntry(IPropertySet* properties);

  // Where an entry of m_connections is filed: under its folded user name, or kept apart. The
  // serial orders entries by age across the lists (a later Add, a larger serial).
  struct Filing {
    std::u16string userKey;
    bool filed = true;
    std::uint64_t serial = 0;
  };
  // An entry as a list holds it (borrowed: m_connections holds the reference).
  struct Listed {
    ILTVServerConnectionImpl* connection;
    std::uint64_t serial;
  };

  HeapArray<ILTVServerConnectionImpl*> m_connections;
  // The filing of each entry of m_connections, at the same position.
  std::vector<Filing> m_filings;
  // The entries of each folded user name, oldest first.
  std::unordered_map<std::u16string, std::vector<Listed>> m_byUser;
  // The entries that could not be filed by user, oldest first.
  std::vector<Listed> m_unfiled;
  std::uint64_t m_nextSerial = 0;
};

}  // namespace ltv
