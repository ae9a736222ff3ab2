// Fuzz target: a connection file loaded from arbitrary bytes, both as the whole file and as the
// "LTVConnProperties" stream of a well-formed compound file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "connection/ConnectionFile.h"
#include "frame/ObjectMap.h"
#include "platform/com/ComApi.h"
#include "platform/core/String.h"
#include "platform/crypto/Encrypt.h"
#include "platform/data/IPropertySet.h"
#include "platform/storage/Storage.h"

// Turns each input into a file at one per-process path, loads it as a connection file, and
// requires that a successful load and save can be loaded again. Initialization must come first,
// because it registers the classes and sets the path that both writers, the loader and the exit
// handler share. Every run overwrites the file the previous one left.
static std::u16string g_path;
static std::vector<DWORD> g_cookies;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv(ltv::platform::kEncryptKeyVariable,
         "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", 1);
  // A class that fails to register is skipped, so g_cookies holds only registrations that need
  // revoking.
  for (const ltv::ClassRow& row : ltv::ClassRows()) {
    IClassFactory* factory = row.createFactory();
    DWORD cookie = 0;
    if (SUCCEEDED(CoRegisterClassObject(*row.clsid, factory, CLSCTX_INPROC_SERVER, 0, &cookie))) {
      g_cookies.push_back(cookie);
    }
    factory->Release();
  }
  // Both globals are constructed before this handler is registered, so they are destroyed only
  // after it has run.
  std::atexit([] {
    for (DWORD cookie : g_cookies) CoRevokeClassObject(cookie);
    std::remove(ltv::platform::Utf16ToUtf8(g_path).c_str());
  });
  // The process id keeps parallel fuzzing processes off each other's file.
  const std::string path = "/tmp/ltv-connection-fuzz-" + std::to_string(getpid()) + ".ltv";
  g_path = ltv::platform::Utf8ToUtf16(path);
  return 0;
}

static bool WriteRawFile(const std::uint8_t* data, std::size_t size) {
  FILE* file = std::fopen(ltv::platform::Utf16ToUtf8(g_path).c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  // fclose comes first so the file is closed even after a short write.
  return std::fclose(file) == 0 && written;
}

static bool WriteCompoundFile(const std::uint8_t* data, std::size_t size) {
  IStorage* storage = nullptr;
  if (FAILED(StgCreateDocfile(g_path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                              0, &storage))) {
    return false;
  }
  IStream* stream = nullptr;
  bool written = SUCCEEDED(storage->CreateStream(
      u"LTVConnProperties", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream));
  if (written) {
    written = SUCCEEDED(stream->Write(data, static_cast<ULONG>(size), nullptr));
    stream->Release();
  }
  // Commit stands on the left so that it runs even when the stream failed; either failure makes
  // the result false.
  written = SUCCEEDED(storage->Commit(STGC_DEFAULT)) && written;
  storage->Release();
  return written;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 18)) return 0;
  // Bit 0 of the first byte picks the form, the rest is content: 01 41 42 stores "AB" in the
  // stream, 00 41 42 makes "AB" the whole file.
  const bool asStream = data[0] & 1;
  const bool ready =
      asStream ? WriteCompoundFile(data + 1, size - 1) : WriteRawFile(data + 1, size - 1);
  if (!ready) return 0;
  IPropertySet* properties = nullptr;
  if (SUCCEEDED(ltv::LoadConnectionFileFrom(g_path.c_str(), &properties, nullptr))) {
    // What saves again must load again.
    if (SUCCEEDED(ltv::SaveConnectionFileTo(g_path.c_str(), properties, nullptr))) {
      IPropertySet* again = nullptr;
      const HRESULT reloaded = ltv::LoadConnectionFileFrom(g_path.c_str(), &again, nullptr);
      if (FAILED(reloaded)) {
        std::fprintf(stderr, "reload failed: 0x%08x\n", static_cast<unsigned>(reloaded));
        std::abort();
      }
      again->Release();
    }
    properties->Release();
  }
  return 0;
}
