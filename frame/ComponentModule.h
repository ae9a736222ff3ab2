// ComponentModule: the module state (live objects, resources, object map) and its operations.
#pragma once

#include "frame/ClsidHashTable.h"
#include "frame/ObjectMap.h"
#include "platform/com/ComTypes.h"
#include "platform/kernel/Kernel.h"

#include <atomic>
#include <memory>
#include <span>
#include <vector>

namespace ltv {

class ComponentModule {
 public:
  // A module serving `map` (entries, then the all-zero terminator); owns the entries' factories.
  explicit ComponentModule(std::vector<ObjectMapEntry> map);
  // Static teardown: the lookup tables go, the module is marked terminated, then every entry
  // from the last to the first releases its factory.
  ~ComponentModule();
  ComponentModule(const ComponentModule&) = delete;
  ComponentModule& operator=(const ComponentModule&) = delete;

  // The library's own module over the object map.
  static ComponentModule& Library();

  // Prepares the lookup table and the singleton list once; later calls do nothing.
  void InitializeObjectMap();
  // The factory of a class of the map, queried for `iid`; CLASS_E_CLASSNOTAVAILABLE otherwise.
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** outObject);
  // Drops the calling thread's idle singletons, then S_FALSE while objects live, else S_OK.
  HRESULT CanUnloadNow();

  std::span<const ObjectMapEntry> Entries() const { return m_entries; }
  const ClsidHashTable* ClsidTable() const { return m_clsidTable.get(); }
  bool UsesClsidTable() const { return m_useClsidTable; }
  // How often the map was prepared (once in a healthy module).
  int PreparationCount() const { return m_preparations.load(); }

  // Process-wide live-object count: objects of the library plus server locks.
  static LONG Lock();
  static LONG Unlock();
  static LONG LiveObjectCount();

  // The library's module handle and the module its localized texts and dialogs come from
  // (a satellite for the user's language, else the library itself). The first call attaches.
  static void Attach();
  static void Detach();
  static HMODULE ModuleHandle();
  static HINSTANCE ResourceModule();

 private:
  std::vector<ObjectMapEntry> m_entries;
  std::atomic<int> m_initialised{0};
  std::atomic<bool> m_terminated{false};
  platform::BqCriticalSection m_initLock;
  std::vector<const ObjectMapEntry*> m_singletonEntries;
  std::unique_ptr<ClsidHashTable> m_clsidTable;
  bool m_useClsidTable = true;
  std::atomic<int> m_preparations{0};
};

}  // namespace ltv
