// ClsidHashTable: the open-addressed lookup from CLSID to object map entry.
#include "frame/ClsidHashTable.h"

#include <algorithm>
#include <cmath>

namespace ltv {

// Sizes a power-of-two table of at least 16 slots; Insert and Find then probe it along the same
// path, from a slot taken from Data1 to the end and on from slot 0. With 20 entries and load
// factor 1.5, 30 slots are wanted, 32 are made and the capacity is 21.
ClsidHashTable::ClsidHashTable(UINT entryCount, double loadFactor)
    : m_loadFactor(loadFactor < 1.0 ? 1.0 : loadFactor) {
  const UINT wanted = static_cast<UINT>(entryCount * m_loadFactor);
  const double power = wanted > 0 ? std::ceil(std::log(wanted) / std::log(2.0)) : 0.0;
  UINT slots = wanted > 0 ? static_cast<UINT>(std::pow(2.0, power) + 0.5) : 0;
  if (slots < 16) slots = 16;
  m_slotCount = slots;
  m_slots.assign(slots, nullptr);
  m_capacity = std::max(entryCount, static_cast<UINT>(slots / m_loadFactor));
}

void ClsidHashTable::Insert(const ObjectMapEntry* entry) {
  // The mask works as a remainder because the slot count is a power of two: 0x25 in 16 slots
  // starts at 5.
  const UINT start = entry->clsid->Data1 & (m_slotCount - 1);
  ++m_entryCount;
  for (UINT i = start; i < m_slotCount; ++i) {
    if (!m_slots[i]) {
      m_slots[i] = entry;
      return;
    }
  }
  for (UINT i = 0; i < start; ++i) {
    if (!m_slots[i]) {
      m_slots[i] = entry;
      return;
    }
  }
}

const ObjectMapEntry* ClsidHashTable::Find(REFCLSID clsid) const {
  const UINT start = clsid.Data1 & (m_slotCount - 1);
  for (UINT i = start; i < m_slotCount; ++i) {
    // Insert takes the first gap on this path, so an empty slot means the CLSID is absent.
    if (!m_slots[i]) return nullptr;
    if (*m_slots[i]->clsid == clsid) return m_slots[i];
  }
  for (UINT i = 0; i < start; ++i) {
    if (!m_slots[i]) return nullptr;
    if (*m_slots[i]->clsid == clsid) return m_slots[i];
  }
  return nullptr;
}

}  // namespace ltv
