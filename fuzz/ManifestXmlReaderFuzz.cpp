// libFuzzer target: arbitrary bytes read as a service-definition document with the model's
// closed type table; whatever is read is written again and deep-copied.
#include <cstddef>
#include <cstdint>

#include "LTVClient/servicedef/ISVCManifest.h"
#include "frame/XmlTypeTable.h"
#include "platform/com/ComApi.h"
#include "platform/com/IClone.h"
#include "platform/data/IStream.h"
#include "platform/data/PersistHolders.h"
#include "platform/xml/IXmlReader.h"
#include "platform/xml/IXmlSerializer.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/IXmlWriter.h"
#include "support/LibraryClasses.h"

using ltv::platform::persist::BstrHolder;
using ltv::platform::persist::Ref;

template <class I>
static Ref<I> Create(const CLSID& clsid) {
  // The HRESULT is dropped: a failed creation shows as an empty Ref, which callers must test
  // before use.
  Ref<I> object;
  CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<I>(), object.PutVoid());
  return object;
}

// Writes `object` as a document again (complete form) and drops the text.
static void WriteAgain(IUnknown* object) {
  Ref<IXmlStream> stream = Create<IXmlStream>(CLSID_XmlStream);
  Ref<IXmlWriter> writer = Create<IXmlWriter>(CLSID_XmlWriter);
  Ref<IXmlSerializer> serializer = Create<IXmlSerializer>(CLSID_XmlSerializer);
  if (!stream || !writer || !serializer || FAILED(writer->SetOutput(stream.Get()))) return;
  // The object goes in as the plain IUnknown that Deserialize gave, so one call serves whatever
  // type the document's root named.
  if (FAILED(serializer->Serialize(writer.Get(), nullptr, nullptr, nullptr, nullptr, object))) {
    return;
  }
  BstrHolder text;
  stream->SaveToText(text.Put());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Registration has to precede the first Create, which finds its classes by CLSID.
  ltv::test::RegisterLibraryClasses();
  Ref<IXmlStream> stream = Create<IXmlStream>(CLSID_XmlStream);
  Ref<IXmlReader> reader = Create<IXmlReader>(CLSID_XmlReader);
  Ref<IXmlSerializer> serializer = Create<IXmlSerializer>(CLSID_XmlSerializer);
  Ref<IXmlTypeResolver> types;
  if (!stream || !reader || !serializer ||
      FAILED(ltv::CreateServiceDefinitionTypeResolver(types.Put()))) {
    return 0;
  }
  // The bytes go in through IStream, as a file's would.
  Ref<ISequentialStream> sink;
  // This is a second interface of the same stream object, so what is written through it becomes
  // the document the reader takes from `stream`.
  if (FAILED(stream->QueryInterface(IID_ISequentialStream, sink.PutVoid()))) return 0;
  sink->Write(data, static_cast<ULONG>(size), nullptr);
  // Comparing with S_OK also ends the run on other success codes such as S_FALSE, which FAILED
  // would let through.
  if (reader->SetInput(stream.Get()) != S_OK) return 0;
  Ref<IUnknown> object;
  // Bytes that are no valid document end here as a normal outcome; a success that gives no object
  // is turned away too, as the steps below dereference it.
  if (FAILED(serializer->Deserialize(reader.Get(), types.Get(), nullptr, object.Put())) ||
      !object) {
    return 0;
  }
  WriteAgain(object.Get());
  Ref<IClone> cloneable;
  // Cloning is optional: an object without IClone is skipped. The copy is not compared with its
  // source, only made and then released with its Ref.
  if (SUCCEEDED(object->QueryInterface(IID_IClone, cloneable.PutVoid()))) {
    Ref<IClone> copy;
    cloneable->Clone(copy.Put());
  }
  return 0;
}
