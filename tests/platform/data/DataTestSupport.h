// Helpers shared by the data-component tests: a memory stream with given bytes and its bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/com/IClone.h"
#include "platform/data/Persist.h"
#include "platform/xml/IXmlSerializer.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/IXmlTypeResolver.h"

namespace ltv::test {

// Expects `copy`, a clone of `source`, to be equal to it but not identical, and `source` to be
// identical to itself.
inline void ExpectEqualButNotIdentical(IClone* source, IClone* copy) {
  VARIANT_BOOL answer = VARIANT_FALSE;
  EXPECT_EQ(source->IsEqual(copy, &answer), S_OK);
  EXPECT_EQ(answer, VARIANT_TRUE);
  EXPECT_EQ(source->IsIdentical(copy, &answer), S_OK);
  EXPECT_EQ(answer, VARIANT_FALSE);
  EXPECT_EQ(source->IsIdentical(source, &answer), S_OK);
  EXPECT_EQ(answer, VARIANT_TRUE);
}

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

// The XML text the serializer writes for `object`; empty when writing fails.
inline std::u16string WriteXml(IUnknown* object) {
  ltv::ComPtr<IXmlStream> stream;
  ltv::ComPtr<IXmlWriter> writer;
  ltv::ComPtr<IXmlSerializer> serializer;
  if (FAILED(BqCreateInstance(CLSID_XmlStream, stream.Put())) ||
      FAILED(BqCreateInstance(CLSID_XmlWriter, writer.Put())) ||
      FAILED(BqCreateInstance(CLSID_XmlSerializer, serializer.Put())) ||
      FAILED(writer->SetOutput(stream.Get())) ||
      FAILED(serializer->Serialize(writer.Get(), nullptr, nullptr, nullptr, nullptr, object))) {
    return {};
  }
  ltv::Bstr text;
  if (FAILED(stream->SaveToText(text.Put()))) return {};
  return std::u16string(text.View());
}

// The object read from `xml` with a resolver over `types`, queried for I; the read's HRESULT.
template <class I>
HRESULT ReadXml(const std::u16string& xml, std::span<const ltv::platform::XmlTypeEntry> types,
                ltv::ComPtr<I>& outObject) {
  ltv::ComPtr<IXmlTypeResolver> resolver;
  ltv::ComPtr<IXmlStream> stream;
  ltv::ComPtr<IXmlReader> reader;
  ltv::ComPtr<IXmlSerializer> serializer;
  HRESULT hr = ltv::platform::CreateXmlTypeTable(types.data(), static_cast<ULONG>(types.size()),
                                                 resolver.Put());
  if (SUCCEEDED(hr)) hr = BqCreateInstance(CLSID_XmlStream, stream.Put());
  if (SUCCEEDED(hr)) hr = BqCreateInstance(CLSID_XmlReader, reader.Put());
  if (SUCCEEDED(hr)) hr = BqCreateInstance(CLSID_XmlSerializer, serializer.Put());
  if (SUCCEEDED(hr)) hr = stream->LoadFromText(ltv::Bstr(xml).Get());
  if (SUCCEEDED(hr)) hr = reader->SetInput(stream.Get());
  ltv::ComPtr<IUnknown> object;
  if (SUCCEEDED(hr))
    hr = serializer->Deserialize(reader.Get(), resolver.Get(), nullptr, object.Put());
  if (FAILED(hr)) return hr;
  return object ? object.template As<I>(outObject.Put()) : E_FAIL;
}

}  // namespace ltv::test
