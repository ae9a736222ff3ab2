// CategoryMgr: the classes of a category, found in the class keys of the registry store.
#include "platform/com/CategoryMgr.h"

#include <memory>
#include <new>
#include <string>

#include "platform/com/ComApi.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/StoreMemo.h"

namespace ltv::platform {

static std::u16string GuidText(REFGUID guid) {
  char16_t text[40] = {};
  StringFromGUID2(guid, text, static_cast<INT>(std::size(text)));
  return text;
}

// Walks one read of the class keys, as the Reg* calls would find them: a name that does not
// fit the 64-character buffer of the walk ends it. False when memory ran out half-way (the
// classes found so far stay, as a failing Reg* call would leave them).
static bool WalkClasses(const RegistryKey& root, REFCATID category,
                        std::vector<CLSID>& outClasses) try {
  const RegistryKey* classes = FindKey(root, KeyPath{u"CLSID"});
  if (!classes) return true;
  const std::u16string implemented = u"\\Implemented Categories\\" + GuidText(category);
  constexpr std::size_t kNameChars = 64;
  for (const RegistryKey& entry : classes->subkeys) {
    if (entry.name.size() >= kNameChars) break;
    CLSID clsid = CLSID_NULL;
    if (FAILED(CLSIDFromString(entry.name.c_str(), &clsid))) continue;
    if (FindKey(*classes, SplitKeyPath((entry.name + implemented).c_str()))) {
      outClasses.push_back(clsid);
    }
  }
  return true;
} catch (const std::bad_alloc&) {
  return false;
}

// The walk's answer for each category, kept while the store hands out the same tree.
static StoreMemo<std::vector<CLSID>>& CategoryClasses() {
  // Never destroyed, so that a walk still works while other statics are destroyed at exit.
  static auto* s_classes = new StoreMemo<std::vector<CLSID>>(Hive::ClassesRoot);
  return *s_classes;
}

CategoryMgr::CategoryMgr(REFCATID category) {
  try {
    const auto walk = [&category](const RegistryKey& root, std::vector<CLSID>& outClasses) {
      return WalkClasses(root, category, outClasses);
    };
    CategoryClasses().Get(category, walk, m_classes);
  } catch (...) {
    // Out of memory: the classes found so far stay, as a failing Reg* call would leave them.
  }
}

bool CategoryMgr::CreateNext(REFIID iid, void** outObject) {
  if (outObject) *outObject = nullptr;
  if (m_next >= m_classes.size()) return false;
  const CLSID& clsid = m_classes[m_next++];
  if (outObject) CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, outObject);
  return true;
}

}  // namespace ltv::platform
