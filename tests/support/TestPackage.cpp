// Packages for the tests, written with libarchive's writer.
#include "support/TestPackage.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <memory>

namespace ltv::test {

// Sends the entries through one libarchive writer: choose the format, open the file, write a
// header and then any data for each entry, and close. Names and link targets go in unchecked,
// which is what lets a test make hostile entries. The first failure returns false and may leave an
// incomplete file at the path.
bool WritePackage(const std::string& path, const std::vector<PackageEntry>& entries,
                  PackageFormat format) {
  // The deleter frees the writer on every return, the early ones included.
  const std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
  if (!writer) return false;
  const int set = format == PackageFormat::Zip ? archive_write_set_format_zip(writer.get())
                                               : archive_write_set_format_7zip(writer.get());
  if (set != ARCHIVE_OK || archive_write_open_filename(writer.get(), path.c_str()) != ARCHIVE_OK) {
    return false;
  }
  for (const PackageEntry& item : entries) {
    const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                         archive_entry_free);
    archive_entry_set_pathname(entry.get(), item.name.c_str());
    archive_entry_set_perm(entry.get(), 0644);
    switch (item.kind) {
      case PackageEntry::Kind::File:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // The size belongs to the header, so it has to be set before the header is written and the
        // data follows.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.content.size()));
        break;
      case PackageEntry::Kind::Folder:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        // Replaces the 0644 set above, since a folder needs the execute bit to be entered.
        archive_entry_set_perm(entry.get(), 0755);
        break;
      case PackageEntry::Kind::SymbolicLink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), item.content.c_str());
        break;
    }
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) return false;
    // A link's content already went into the header as its target, so just files with bytes have
    // data to write. A negative result is the failure; otherwise it is a byte count.
    if (item.kind == PackageEntry::Kind::File && !item.content.empty() &&
        archive_write_data(writer.get(), item.content.data(), item.content.size()) < 0) {
      return false;
    }
  }
  // Closing writes the package's closing directory, so it can still fail. Leaving it to the
  // deleter would lose that result.
  return archive_write_close(writer.get()) == ARCHIVE_OK;
}

}  // namespace ltv::test
