// The registry store's hive tree, its text form and the locked file transactions behind Reg*.
#pragma once

#include "platform/registry/Registry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ltv::platform {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine };

struct RegistryValue {
  std::u16string name;  // empty for the default value
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// One key: names keep the case they were created with; children stay in creation order.
struct RegistryKey {
  std::u16string name;
  std::vector<RegistryValue> values;
  std::vector<RegistryKey> subkeys;
  // Parts of the hive text as last made, so that a write makes only what changed again:
  // the escaped path and this key's own lines (its path and values); empty until made. Call
  // ValuesChanged after editing `values`.
  mutable std::string escapedPath;
  mutable std::string lines;

  void ValuesChanged() { lines.clear(); }

  RegistryKey* FindSubkey(const std::u16string& childName);
  const RegistryKey* FindSubkey(const std::u16string& childName) const;
  RegistryValue* FindValue(const std::u16string& valueName);
  const RegistryValue* FindValue(const std::u16string& valueName) const;
};

// A key path below a hive root, one name per element.
using KeyPath = std::vector<std::u16string>;

// Splits a backslash-separated path; empty elements (a leading backslash, doubled ones) are
// skipped. NULL gives the empty path.
KeyPath SplitKeyPath(const char16_t* text);
const RegistryKey* FindKey(const RegistryKey& root, const KeyPath& path);
RegistryKey* FindKey(RegistryKey& root, const KeyPath& path);

// The hive file's text: UTF-8 lines, "[path]" for each key followed by its values, and a last
// line with the checksum of the others.
std::string SerializeHive(const RegistryKey& root);
// False when the text does not parse, or is empty, or is a file of the present form whose
// checksum line is missing or does not match (a file cut short or damaged); outRoot is then
// unspecified.
bool ParseHive(std::string_view text, RegistryKey& outRoot);

// The current content of a hive, re-read when its file changed (ERROR_BADDB for a file
// that cannot be read or parsed). A missing file is an empty hive.
LONG ReadHive(Hive hive, std::shared_ptr<const RegistryKey>& outRoot);
// One write transaction: under an exclusive lock on the folder's lock file, re-reads the hive,
// applies `change` and, when it returns ERROR_SUCCESS, replaces the file atomically. A change
// that fails must leave the tree untouched.
LONG ModifyHive(Hive hive, const std::function<LONG(RegistryKey& root)>& change);

}  // namespace ltv::platform
