// Service-definition packages made by the tests themselves (zip or 7z, through libarchive's
// writer), hostile entries included.
#pragma once

#include <string>
#include <vector>

namespace ltv::test {

struct PackageEntry {
  enum class Kind { File, Folder, SymbolicLink };
  std::string name;
  std::string content;  // the file's bytes, or the link's target
  Kind kind = Kind::File;
};

enum class PackageFormat { Zip, SevenZip };

// Writes the entries, in order, as a package at `path`; false when libarchive refuses.
bool WritePackage(const std::string& path, const std::vector<PackageEntry>& entries,
                  PackageFormat format);

}  // namespace ltv::test
