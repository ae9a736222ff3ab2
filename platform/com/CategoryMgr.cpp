// CategoryMgr: the classes of a category, found in the class keys of the registry store.
#include "platform/com/CategoryMgr.h"

#include <memory>
#include <string>

#include "platform/com/ComApi.h"
#include "platform/registry/RegistryStore.h"

namespace ltv::platform {

static std::u16string GuidText(REFGUID guid) {
  char16_t text[40] = {};
  StringFromGUID2(guid, text, static_cast<INT>(std::size(text)));
  return text;
}

// Walks one read of the class keys, as the Reg* calls would find them: a name that does not
// fit the 64-character buffer of the walk ends it, and a failure keeps the classes found so far.
static void FindClasses(REFCATID category, std::vector<CLSID>& outClasses) {
  std::shared_ptr<const RegistryKey> root;
  if (ReadHive(Hive::ClassesRoot, root) != ERROR_SUCCESS) return;
  const RegistryKey* classes = FindKey(*root, KeyPath{u"CLSID"});
  if (!classes) return;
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
}

CategoryMgr::CategoryMgr(REFCATID category) {
  try {
    FindClasses(category, m_classes);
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
