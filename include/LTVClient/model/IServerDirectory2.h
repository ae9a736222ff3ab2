// IServerDirectory2: a server directory's type.
#pragma once

#include "LTVClient/model/IServerDirectory.h"
#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerDirectory2 = {
    0xF284D482, 0xF71B, 0x4542, {0x9C, 0x93, 0x1D, 0xC4, 0xB7, 0xE7, 0x98, 0x81}};
struct IServerDirectory2 : IServerDirectory {
  using BaseInterface = IServerDirectory;
  // 0 OUTPUT, 1 CACHE, 2 JOBS, 3 INDEX, 4 INPUT, 5 SYSTEM, 6 UPLOADS, 7 KML,
  // 8 JOBREGISTRY, 9 not set.
  virtual HRESULT get_DirectoryType(LONG* outType) = 0;
  // Stores the type; any type but OUTPUT and JOBS resets the clean-up mode to NONE, and
  // OUTPUT, CACHE, JOBS and SYSTEM set the type flags (see IServerDirectory3). S_OK.
  virtual HRESULT put_DirectoryType(LONG type) = 0;
};
template <>
constexpr const IID& IidOf<IServerDirectory2>() {
  return IID_IServerDirectory2;
}
