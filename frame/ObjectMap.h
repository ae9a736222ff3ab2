// The object map: the 88 creatable classes, their CLSIDs, names, factories and error sources.
#pragma once

#include "platform/com/ComTypes.h"

#include <span>
#include <vector>

namespace ltv {

// One constant row of the class table.
struct ClassRow {
  const CLSID* clsid;
  const OLECHAR* className;
  bool singleton;              // served per thread by SingletonClassFactory
  const OLECHAR* errorSource;  // NULL: the class has no error source
  const OLECHAR* helpFile;     // NULL: no help file
  IClassFactory* (*createFactory)();  // a new factory with reference count 1
};

// The rows in object map order.
std::span<const ClassRow> ClassRows();
// The row of a CLSID, or NULL.
const ClassRow* FindClassRow(REFCLSID clsid);

// One entry of a module's object map; an entry with NULL clsid and className ends the map.
struct ObjectMapEntry {
  const CLSID* clsid = nullptr;
  const OLECHAR* className = nullptr;
  IClassFactory* factory = nullptr;  // owned reference
  const CATID* implementedCategories[5] = {};
  DWORD singleton = 0;
  const GUID* extendedErrors = nullptr;
  DWORD threadingModel = 0;  // 0 Apartment, 1 Free, 2 Both
  DWORD categoryOnly = 0;
};

// Builds the library's object map from the class rows (each factory at reference count 1),
// followed by the all-zero terminator.
std::vector<ObjectMapEntry> BuildObjectMap();

}  // namespace ltv
