// ILHBSharingOptions: how a portal item is shared: access level and group ids.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IStringList.h"

// Access: 0 private, 1 shared with groups only, 2 organisation, 3 everyone. The list getters
// hand out the object's own lists.
// Getters hand out new copies or new references (E_POINTER for NULL); string setters copy (NULL
// stores the empty text); putref setters hold the object given (NULL allowed). No value is checked.

inline constexpr IID IID_ILHBSharingOptions = {
    0xD23AED07, 0x3551, 0x4FC4, {0x9B, 0x2E, 0xD4, 0x3B, 0xFA, 0xC0, 0x9E, 0xFB}};
struct ILHBSharingOptions : IUnknown {
  virtual HRESULT get_Access(LONG* outAccess) = 0;                  // slot 3
  virtual HRESULT put_Access(LONG access) = 0;                      // slot 4
  virtual HRESULT get_SharedGroups(IStringList** outGroups) = 0;    // slot 5
  virtual HRESULT putref_SharedGroups(IStringList* groups) = 0;     // slot 6
  virtual HRESULT get_UnsharedGroups(IStringList** outGroups) = 0;  // slot 7
  virtual HRESULT putref_UnsharedGroups(IStringList* groups) = 0;   // slot 8
};
template <>
constexpr const IID& IidOf<ILHBSharingOptions>() {
  return IID_ILHBSharingOptions;
}
