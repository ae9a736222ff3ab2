// Self-registration of the object map and the registry helpers it uses.
#pragma once

#include "frame/ObjectMap.h"
#include "platform/com/ComTypes.h"
#include "platform/registry/Registry.h"

#include <span>

namespace ltv {

inline constexpr const OLECHAR* kLibraryName = u"quorOrbClient";
inline constexpr std::size_t kRegistryPathChars = 256;

// Writes the keys of every class of the map under HKEY_CLASSES_ROOT; stops at the first
// failing entry (SELFREG_E_CLASS for its keys, E_FAIL for a category or ExtendedErrors key).
HRESULT RegisterObjectMap(REFGUID libid, const OLECHAR* libraryName);
HRESULT RegisterObjectMap(std::span<const ObjectMapEntry> map, REFGUID libid,
                          const OLECHAR* libraryName);
// Removes what registration wrote; S_OK when nothing was registered.
HRESULT UnregisterObjectMap();
HRESULT UnregisterObjectMap(std::span<const ObjectMapEntry> map);

BOOL RegisterClassKeys(const OLECHAR* libraryName, const OLECHAR* className, REFGUID libid,
                       REFCLSID clsid, DWORD threadingModel);
BOOL RegisterInprocServer(const OLECHAR* progId, REFCLSID clsid, DWORD threadingModel);
BOOL UnregisterClassKeys(const OLECHAR* name, REFCLSID clsid);
BOOL RemoveProgIDKeys(const OLECHAR* oldPrefix, const OLECHAR* classPart, REFCLSID clsid);
BOOL DeleteClsidKey(REFCLSID clsid);
BOOL RegisterExtendedErrors(REFCLSID clsid, REFGUID errorLookup);
HRESULT RegisterComponentCategory(const OLECHAR* description, REFCATID catid);
HRESULT RegisterImplementedCategory(REFCLSID clsid, REFCATID catid);

// The 38-character upper-case GUID text; returns the characters written, 0 on failure.
int FormatGuid(REFGUID guid, OLECHAR (&outText)[39]);

LONG CreateRegistryKey(HKEY root, const OLECHAR* path, HKEY* outKey);
LONG OpenRegistryKey(HKEY root, const OLECHAR* path, HKEY* outKey);
BOOL DeleteRegistryKeyTree(HKEY root, const OLECHAR* path);

// Inserts the side-by-side installation's key segment after a leading "SOFTWARE\QUOR" or
// "\SOFTWARE\QUOR" (any letter case); returns whether the path was rewritten. The buffer holds
// at most 255 characters and the terminating NUL.
BOOL MapRegistryPathForInstallation(const OLECHAR* path, OLECHAR (&outBuffer)[kRegistryPathChars]);

}  // namespace ltv
