// Fuzz target of the JSON reader: any bytes either fail with an HRESULT or give an object whose
// text reads back to the same text.
#include "platform/com/ComApi.h"
#include "platform/core/String.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IJsonReader.h"
#include "platform/data/IStream.h"
#include "platform/data/StreamComponents.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The returned pointer carries one reference that the caller must release by hand. A failed
// creation aborts, since the input bytes play no part in it.
template <class I>
I* Create(const CLSID& clsid) {
  I* object = nullptr;
  if (FAILED(BqCreateInstance(clsid, &object))) std::abort();
  return object;
}

std::u16string TextOf(IJsonObject* object) {
  BSTR text = nullptr;
  if (FAILED(object->ToText(0, &text))) std::abort();
  // The length comes from the BSTR itself, so a NUL inside the text does not cut the copy short.
  std::u16string result(text, SysStringLen(text));
  SysFreeString(text);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  IStream* stream = Create<IStream>(CLSID_MemoryStream);
  ULONG written = 0;
  stream->Write(data, static_cast<ULONG>(size), &written);
  // Writing leaves the position at the end, so without this the reader would start past the bytes.
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);

  IJsonReader* reader = Create<IJsonReader>(CLSID_JsonReader);
  VARIANT input;
  VariantInit(&input);
  input.vt = VT_UNKNOWN;
  // The VARIANT borrows the stream without AddRef and is therefore never cleared; VariantClear
  // would drop the reference released at the end.
  input.punkVal = stream;
  IJsonObject* object = Create<IJsonObject>(CLSID_JsonObject);
  if (FAILED(reader->SetInput(input))) std::abort();
  if (SUCCEEDED(object->Load(reader))) {
    const std::u16string text = TextOf(object);
    IJsonObject* again = Create<IJsonObject>(CLSID_JsonObject);
    BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (FAILED(again->Parse(copy)) || TextOf(again) != text) std::abort();
    SysFreeString(copy);
    again->Release();
  }
  // The same bytes as a UTF-16 text go through Parse.
  const std::u16string wide = ltv::platform::Utf8ToUtf16(
      std::string_view(reinterpret_cast<const char*>(data), size));
  BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  // The result is ignored, as a refusal is a valid outcome; the object may already hold what Load
  // read.
  object->Parse(text);
  SysFreeString(text);

  IErrorInfo* error = nullptr;
  // GetErrorInfo hands over the thread's error object and clears it, so a failed parse leaves
  // nothing for the next run.
  if (GetErrorInfo(0, &error) == S_OK && error) error->Release();
  object->Release();
  reader->Release();
  stream->Release();
  return 0;
}
