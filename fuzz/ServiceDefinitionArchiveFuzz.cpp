// libFuzzer target: arbitrary bytes opened as a service-definition package; every entry listed
// is unpacked into a scratch folder, which must hold nothing but what was unpacked.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "fuzz/FuzzSupport.h"
#include "platform/archive/IServiceDefinitionArchive.h"

// libarchive sizes some of its own buffers from a 7z header's claims; an impossible claim makes
// the allocation fail, and the reader reports a damaged package, as it does outside the fuzzer.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string package = ltv::fuzz::ScratchFolder() + "/package.sd";
  const std::string out = ltv::fuzz::ScratchFolder() + "/out";
  ltv::fuzz::WriteFile(package, data, size);
  std::error_code ignored;
  std::filesystem::remove_all(out, ignored);
  std::filesystem::create_directory(out, ignored);
  ltv::ComPtr<IServiceDefinitionArchive> archive;
  if (FAILED(BqCreateInstance(CLSID_ServiceDefinitionArchive, archive.Put()))) return 0;
  // Small caps keep every input quick.
  archive->SetLimits(64, 1 << 20);
  if (FAILED(archive->Open(ltv::Bstr::FromUtf8(package).Get()))) return 0;
  LONG count = 0;
  archive->get_EntryCount(&count);
  const ltv::Bstr folder = ltv::Bstr::FromUtf8(out);
  for (LONG i = 0; i < count; ++i) {
    ltv::Bstr name;
    if (SUCCEEDED(archive->GetEntryName(i, name.Put()))) archive->Extract(name.Get(), folder.Get());
  }
  archive->Close();
  // Nothing may have been written beside the folder.
  for (const auto& entry : std::filesystem::directory_iterator(ltv::fuzz::ScratchFolder())) {
    const std::string name = entry.path().filename().string();
    if (name != "package.sd" && name != "out") std::abort();
  }
  return 0;
}
