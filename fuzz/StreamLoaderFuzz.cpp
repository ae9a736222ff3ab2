// Fuzz target: arbitrary bytes read back as a saved object (LoadObject) and as a property set.
#include <cstddef>
#include <cstdint>

#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/Persist.h"

namespace lp = ltv::platform;

// Copies the input into a new memory stream and rewinds it, since the write leaves the position at
// the end and a load would find nothing. Null when no stream can be made; otherwise the caller
// owns the one reference.
static IStream* StreamOf(const std::uint8_t* data, std::size_t size) {
  IStream* stream = nullptr;
  if (FAILED(lp::CreateMemoryStream(&stream))) return nullptr;
  stream->Write(data, static_cast<ULONG>(size), nullptr);
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  return stream;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Inputs over 1 MiB (1,048,576 bytes) are skipped, which also keeps the size within ULONG for
  // the write.
  if (size > (1u << 20)) return 0;
  if (IStream* stream = StreamOf(data, size)) {
    IUnknown* object = nullptr;
    if (SUCCEEDED(lp::LoadObject(reinterpret_cast<void**>(&object), IID_IUnknown, stream, nullptr,
                                 lp::PlatformPersistableClasses())) &&
        object) {
      object->Release();
    }
    stream->Release();
  }
  // A fresh stream, because LoadObject has moved the first one's position.
  if (IStream* stream = StreamOf(data, size)) {
    IPersistStream* set = nullptr;
    if (SUCCEEDED(BqCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_ALL, IID_IPersistStream,
                                   reinterpret_cast<void**>(&set)))) {
      if (SUCCEEDED(set->Load(stream))) {
        // What loaded must save again.
        IStream* out = nullptr;
        if (SUCCEEDED(lp::CreateMemoryStream(&out))) {
          // TRUE asks the set to clear its dirty flag after saving.
          set->Save(out, TRUE);
          out->Release();
        }
      }
      set->Release();
    }
    stream->Release();
  }
  return 0;
}
