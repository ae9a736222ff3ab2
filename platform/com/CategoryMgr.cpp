// CategoryMgr: the classes of a category, found in the class keys of the registry store.
#include "platform/com/CategoryMgr.h"

#include <string>

#include "platform/com/ComApi.h"
#include "platform/registry/RegistryHelpers.h"

namespace ltv::platform {

static std::u16string GuidText(REFGUID guid) {
  char16_t text[40] = {};
  StringFromGUID2(guid, text, static_cast<INT>(std::size(text)));
  return text;
}

CategoryMgr::CategoryMgr(REFCATID category) {
  UniqueKey classes;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, classes.Put()) != ERROR_SUCCESS) {
    return;
  }
  const std::u16string implemented = u"\\Implemented Categories\\" + GuidText(category);
  char16_t name[64];
  for (DWORD index = 0; RegEnumKeyW(classes.Get(), index, name,
                                    static_cast<DWORD>(std::size(name))) == ERROR_SUCCESS;
       ++index) {
    CLSID clsid = CLSID_NULL;
    if (FAILED(CLSIDFromString(name, &clsid))) continue;
    UniqueKey member;
    if (RegOpenKeyExW(classes.Get(), (name + implemented).c_str(), 0, KEY_READ, member.Put()) ==
        ERROR_SUCCESS) {
      m_classes.push_back(clsid);
    }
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
