// libFuzzer target: the package reader over packages made from the input. The first byte picks
// a zip or a 7z package written by libarchive's writer from a list of entries (so that inputs
// reach the reader's checks of entry names, kinds and sizes), or the rest of the input taken as
// the package's bytes. Every entry listed is unpacked into a scratch folder, in package order
// and once more from the start, and the scratch folder must hold nothing but the package and
// that folder.
#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "fuzz/FuzzSupport.h"
#include "platform/archive/IServiceDefinitionArchive.h"

// libarchive sizes some of its own buffers from a 7z header's claims; an impossible claim makes
// the allocation fail, and the reader reports a damaged package, as it does outside the fuzzer.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Small caps keep every input quick; the entries made stay around them.
constexpr LONG kMaxEntries = 64;
constexpr LONGLONG kMaxEntryBytes = 64 << 10;
constexpr LONGLONG kMaxPackageBytes = 256 << 10;
constexpr std::size_t kMaxMadeEntryBytes = 2 * kMaxEntryBytes;

// The input read from the front; a read past the end gives zeros and empty texts.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool AtEnd() const { return m_at >= m_size; }
  std::uint8_t Byte() { return AtEnd() ? 0 : m_data[m_at++]; }
  std::string Text(std::size_t length) {
    const std::size_t count = std::min(length, m_size - std::min(m_at, m_size));
    std::string text(reinterpret_cast<const char*>(m_data + m_at), count);
    m_at += count;
    return text;
  }
  std::string Rest() { return Text(m_size); }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

// Writes the entries the input lists with `writer`. Each entry: a kind byte (file, folder,
// symbolic link, hard link), a name length and the name, a content length and the content, and
// a repeat count (two bytes) for a file's content, so that small inputs make large entries.
// False when libarchive refuses one.
bool WriteListedEntries(Input& input, archive* writer) {
  for (int count = 0; !input.AtEnd() && count <= kMaxEntries; ++count) {
    const std::uint8_t kind = input.Byte() % 4;
    const std::string name = input.Text(input.Byte());
    const std::string piece = input.Text(input.Byte());
    const std::size_t repeat = input.Byte() | (std::size_t{input.Byte()} << 8);
    std::string content;
    for (std::size_t i = 0; i <= repeat && !piece.empty(); ++i) {
      if (content.size() + piece.size() > kMaxMadeEntryBytes) break;
      content += piece;
    }
    const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                         archive_entry_free);
    archive_entry_set_pathname(entry.get(), name.c_str());
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_filetype(entry.get(), kind == 1 ? AE_IFDIR : kind == 2 ? AE_IFLNK : AE_IFREG);
    if (kind == 2) archive_entry_set_symlink(entry.get(), piece.c_str());
    if (kind == 3) archive_entry_set_hardlink(entry.get(), piece.c_str());
    const bool data = kind == 0;
    archive_entry_set_size(entry.get(), data ? static_cast<la_int64_t>(content.size()) : 0);
    if (archive_write_header(writer, entry.get()) < ARCHIVE_WARN) return false;
    if (data && !content.empty() &&
        archive_write_data(writer, content.data(), content.size()) < 0) {
      return false;
    }
  }
  return true;
}

// The listed entries as a zip or 7z package at `path`; false when libarchive refuses.
bool WriteListedPackage(Input& input, bool sevenZip, const std::string& path) {
  const std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
  if (!writer) return false;
  if ((sevenZip ? archive_write_set_format_7zip(writer.get())
                : archive_write_set_format_zip(writer.get())) != ARCHIVE_OK ||
      archive_write_open_filename(writer.get(), path.c_str()) != ARCHIVE_OK) {
    return false;
  }
  const bool written = WriteListedEntries(input, writer.get());
  // Closed also after a refusal: freeing a writer that failed does not release its output.
  const bool closed = archive_write_close(writer.get()) == ARCHIVE_OK;
  return written && closed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string package = ltv::fuzz::ScratchFolder() + "/package.sd";
  const std::string out = ltv::fuzz::ScratchFolder() + "/out";
  Input input(data, size);
  const std::uint8_t mode = input.Byte() % 3;
  if (mode == 2) {
    const std::string bytes = input.Rest();
    ltv::fuzz::WriteFile(package, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                         bytes.size());
  } else if (!WriteListedPackage(input, mode == 1, package)) {
    return 0;
  }
  std::error_code ignored;
  std::filesystem::remove_all(out, ignored);
  std::filesystem::create_directory(out, ignored);
  ltv::ComPtr<IServiceDefinitionArchive> archive;
  if (FAILED(BqCreateInstance(CLSID_ServiceDefinitionArchive, archive.Put()))) return 0;
  archive->SetLimits(kMaxEntries, kMaxEntryBytes, kMaxPackageBytes);
  if (FAILED(archive->Open(ltv::Bstr::FromUtf8(package).Get()))) return 0;
  LONG count = 0;
  archive->get_EntryCount(&count);
  const ltv::Bstr folder = ltv::Bstr::FromUtf8(out);
  for (LONG i = 0; i < count; ++i) {
    ltv::Bstr name;
    if (SUCCEEDED(archive->GetEntryName(i, name.Put()))) archive->Extract(name.Get(), folder.Get());
  }
  // Back to the first entry: a new pass, within the same budget.
  ltv::Bstr first;
  if (count > 0 && SUCCEEDED(archive->GetEntryName(0, first.Put()))) {
    std::filesystem::remove_all(out, ignored);
    std::filesystem::create_directory(out, ignored);
    archive->Extract(first.Get(), folder.Get());
  }
  archive->Close();
  // Nothing may have been written beside the folder.
  for (const auto& entry : std::filesystem::directory_iterator(ltv::fuzz::ScratchFolder())) {
    const std::string name = entry.path().filename().string();
    if (name != "package.sd" && name != "out") std::abort();
  }
  return 0;
}
