// ComponentModule: the module state, the object map's preparation and the class lookup.
#include "frame/ComponentModule.h"

#include "LTVClient/frame/ISingleton.h"
#include "frame/ComPtr.h"
#include "platform/resources/Resources.h"

#include <mutex>
#include <string_view>

namespace ltv {

namespace detail {
// Serves class factories from a map of entries that is prepared on first use: one pass gathers the
// singleton entries and, for a larger map, builds a CLSID table. Lookups then use the table or
// scan the entries. List and table hold pointers into the entry vector, which must therefore not
// be resized after construction. The live-object count, module handle and resource module are
// statics shared by all ComponentModule objects.
extern const char kResourceText[];
}

namespace {

std::atomic<LONG> s_liveObjectCount{0};
HMODULE s_moduleHandle = nullptr;
HINSTANCE s_resourceModule = nullptr;
std::once_flag s_attachOnce;

// The map serves lookups by table when it has more than this many entries.
constexpr std::size_t kLinearLookupLimit = 5;

}  // namespace

ComponentModule::ComponentModule(std::vector<ObjectMapEntry> map) : m_entries(std::move(map)) {}

ComponentModule::~ComponentModule() {
  // Table and list point into m_entries, so they go before the entries are blanked. The flag is
  // set before the first Release, so a class lookup made during one gets
  // CLASS_E_CLASSNOTAVAILABLE.
  m_clsidTable.reset();
  m_singletonEntries.clear();
  m_terminated = true;
  for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
    if (it->factory) it->factory->Release();
    *it = ObjectMapEntry{};
  }
}

ComponentModule& ComponentModule::Library() {
  static ComponentModule s_library(BuildObjectMap());
  return s_library;
}

void ComponentModule::InitializeObjectMap() {
  if (m_terminated) return;
  platform::BqAutoLock lock(m_initLock);
  // Callers test the flag without the lock, so two threads can both arrive here; the second waits,
  // then finds the work done.
  if (m_initialised.load(std::memory_order_acquire)) return;
  try {
    std::size_t count = 0;
    std::size_t singletons = 0;
    for (const ObjectMapEntry& entry : m_entries) {
      // An entry without CLSID or class name ends the map, even if others follow; the linear scan
      // in GetClassObject stops by the same rule.
      if (!entry.clsid || !entry.className) break;
      ++count;
      if (entry.singleton) ++singletons;
    }
    std::vector<const ObjectMapEntry*> singletonEntries;
    singletonEntries.reserve(singletons);
    std::unique_ptr<ClsidHashTable> table;
    // Five entries are still scanned one by one; six get a table. Readers look at this member only
    // after m_initialised is set.
    m_useClsidTable = count > kLinearLookupLimit;
    if (m_useClsidTable) table = std::make_unique<ClsidHashTable>(static_cast<UINT>(count), 2.0);
    for (std::size_t i = 0; i < count; ++i) {
      const ObjectMapEntry& entry = m_entries[i];
      if (entry.singleton) singletonEntries.push_back(&entry);
      if (table && !entry.categoryOnly) table->Insert(&entry);
    }
    // Whatever can throw ran on locals, so a failure leaves list and table as they were.
    m_singletonEntries = std::move(singletonEntries);
    m_clsidTable = std::move(table);
    ++m_preparations;
    // The release store comes last: a thread whose acquire load sees 1 also sees the finished
    // list, table and m_useClsidTable.
    m_initialised.store(1, std::memory_order_release);
  } catch (...) {
    // Out of memory: stay unprepared so that a later call tries again.
  }
}

HRESULT ComponentModule::GetClassObject(REFCLSID clsid, REFIID iid, void** outObject) {
  if (!outObject) return E_POINTER;
  *outObject = nullptr;
  if (!m_initialised.load(std::memory_order_acquire)) InitializeObjectMap();
  // Preparation can fail for lack of memory, so the flag is tested again; the next request makes a
  // new attempt.
  if (m_terminated || !m_initialised.load(std::memory_order_acquire)) {
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  const ObjectMapEntry* found = nullptr;
  if (m_useClsidTable) {
    found = m_clsidTable ? m_clsidTable->Find(clsid) : nullptr;
  } else {
    for (const ObjectMapEntry& entry : m_entries) {
      if (!entry.clsid || !entry.className) break;
      if (!entry.categoryOnly && *entry.clsid == clsid) {
        found = &entry;
        break;
      }
    }
  }
  if (!found || !found->factory) return CLASS_E_CLASSNOTAVAILABLE;
  return found->factory->QueryInterface(iid, outObject);
}

HRESULT ComponentModule::CanUnloadNow() {
  if (m_terminated) return S_OK;
  if (!m_initialised.load(std::memory_order_acquire)) InitializeObjectMap();
  for (const ObjectMapEntry* entry : m_singletonEntries) {
    ComPtr<ISingleton> singleton;
    if (SUCCEEDED(entry->factory->QueryInterface(IID_ISingleton, singleton.PutVoid()))) {
      singleton->ReleaseThreadInstance();
    }
  }
  // The count is read after the loop so that objects dropped by it are no longer counted.
  return LiveObjectCount() > 0 ? S_FALSE : S_OK;
}

LONG ComponentModule::Lock() { return ++s_liveObjectCount; }
LONG ComponentModule::Unlock() { return --s_liveObjectCount; }
LONG ComponentModule::LiveObjectCount() { return s_liveObjectCount.load(); }

void ComponentModule::Attach() {
  std::call_once(s_attachOnce, [] {
    HMODULE module = platform::ModuleFromAddress(reinterpret_cast<const void*>(&Attach));
    platform::SetModuleResources(module, std::string_view(detail::kResourceText));
    s_moduleHandle = module;
    HINSTANCE localized = QUORLocale::LoadLocalizedRes(module);
    // Without a localized module the library's own handle is used, which Detach recognises and
    // does not free.
    s_resourceModule = localized ? localized : module;
  });
}

void ComponentModule::Detach() {
  if (s_resourceModule && s_resourceModule != s_moduleHandle) FreeLibrary(s_resourceModule);
  // Attach never runs its body twice, so later ResourceModule calls get the library itself, and a
  // second Detach frees nothing.
  s_resourceModule = s_moduleHandle;
}

HMODULE ComponentModule::ModuleHandle() {
  Attach();
  return s_moduleHandle;
}

HINSTANCE ComponentModule::ResourceModule() {
  Attach();
  return s_resourceModule;
}

}  // namespace ltv
