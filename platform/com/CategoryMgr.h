// CategoryMgr: walks the classes registered in a component category, creating each in turn.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/com/ComTypes.h"

namespace ltv::platform {

// The classes that implement one category (HKEY_CLASSES_ROOT\CLSID\{...}\Implemented
// Categories), read once at construction, in the order the registry store lists them.
class LTV_PLATFORM_API CategoryMgr {
 public:
  explicit CategoryMgr(REFCATID category);

  // Creates the next class of the category as `iid` (any class context) into *outObject,
  // which is NULL when that class could not be created or does not answer `iid`; false, with
  // *outObject NULL, once every class was offered.
  bool CreateNext(REFIID iid, void** outObject);
  // The classes found.
  const std::vector<CLSID>& Classes() const { return m_classes; }

 private:
  std::vector<CLSID> m_classes;
  std::size_t m_next = 0;
};

}  // namespace ltv::platform
