// Helpers shared by the data-component tests: a memory stream with given bytes and its bytes.
#pragma once

#include <string>

#include "frame/ComPtr.h"
#include "platform/data/Persist.h"

namespace ltv::test {

inline ltv::ComPtr<IStream> NewMemoryStream() {
  ltv::ComPtr<IStream> stream;
  if (FAILED(ltv::platform::CreateMemoryStream(stream.Put()))) return {};
  return stream;
}

inline void Rewind(IStream* stream) { stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr); }

// The whole content of a stream; leaves the seek pointer at the end.
inline std::string BytesOf(IStream* stream) {
  Rewind(stream);
  std::string bytes;
  char chunk[256];
  ULONG got = 0;
  while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &got)) && got > 0) bytes.append(chunk, got);
  return bytes;
}

// A new memory stream holding `bytes`, rewound.
inline ltv::ComPtr<IStream> StreamWith(const std::string& bytes) {
  ltv::ComPtr<IStream> stream = NewMemoryStream();
  stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
  Rewind(stream.Get());
  return stream;
}

}  // namespace ltv::test
