// ClsidHashTable: the open-addressed lookup from CLSID to object map entry.
#pragma once

#include "frame/ObjectMap.h"
#include "platform/com/ComTypes.h"

#include <vector>

namespace ltv {

class ClsidHashTable {
 public:
  // A table for `entryCount` entries at `loadFactor` entries per slot (raised to 1.0): the slot
  // count is the next power of two of entryCount x loadFactor, at least 16.
  ClsidHashTable(UINT entryCount, double loadFactor);

  // Stores the entry in the first free slot from Data1's slot on, wrapping once; an entry for
  // which no slot is free is not stored.
  void Insert(const ObjectMapEntry* entry);
  // The entry of the CLSID, or NULL.
  const ObjectMapEntry* Find(REFCLSID clsid) const;

  UINT SlotCount() const { return m_slotCount; }
  UINT Capacity() const { return m_capacity; }
  UINT EntryCount() const { return m_entryCount; }

 private:
  double m_loadFactor;
  std::vector<const ObjectMapEntry*> m_slots;
  UINT m_slotCount;
  UINT m_capacity;
  UINT m_entryCount = 0;
};

}  // namespace ltv
