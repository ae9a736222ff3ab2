// libFuzzer target: arbitrary bytes through the XML stream, reader and serializer.
#include <cstddef>
#include <cstdint>

#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/IStream.h"
#include "platform/data/PersistHolders.h"
#include "platform/xml/IXmlReader.h"
#include "platform/xml/IXmlSerializer.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/IXmlTypeResolver.h"
#include "platform/xml/XmlNode.h"

using ltv::platform::persist::BstrHolder;
using ltv::platform::persist::Ref;

// Walks every element the reader offers, reading names, texts and numbers.
static void Walk(IXmlReader* reader, int depth) {
  if (depth > 200) return;
  do {
    BstrHolder text;
    reader->GetName(text.Put());
    reader->GetText(text.Put());
    LONG integer = 0;
    double real = 0;
    reader->GetInteger(&integer);
    reader->GetDouble(&real);
    VARIANT_BOOL hasChildren = VARIANT_FALSE;
    reader->HasChildElements(&hasChildren);
    if (hasChildren && reader->EnterElement() == S_OK) {
      Walk(reader, depth + 1);
      reader->LeaveElement();
    }
  } while (reader->MoveToNextSibling() == S_OK);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A tree budget that the fuzzer's small inputs can reach, so that refusals in the middle of an
  // element, an attribute list or a text are tried too.
  static const bool s_budget = (ltv::platform::xml::SetTreeBudget(std::size_t{4} << 10), true);
  static_cast<void>(s_budget);
  Ref<IXmlStream> stream;
  Ref<IXmlReader> reader;
  Ref<IXmlSerializer> serializer;
  if (FAILED(CoCreateInstance(CLSID_XmlStream, nullptr, CLSCTX_ALL, IID_IXmlStream,
                              stream.PutVoid())) ||
      FAILED(CoCreateInstance(CLSID_XmlReader, nullptr, CLSCTX_ALL, IID_IXmlReader,
                              reader.PutVoid())) ||
      FAILED(CoCreateInstance(CLSID_XmlSerializer, nullptr, CLSCTX_ALL, IID_IXmlSerializer,
                              serializer.PutVoid()))) {
    return 0;
  }
  // The bytes go in through IStream, as a file's would.
  Ref<ISequentialStream> sink;
  if (FAILED(stream->QueryInterface(IID_ISequentialStream, sink.PutVoid()))) return 0;
  sink->Write(data, static_cast<ULONG>(size), nullptr);
  if (reader->SetInput(stream.Get()) != S_OK) return 0;
  Walk(reader.Get(), 0);
  // The type table names the property set, so a document naming it is loaded as one.
  static const ltv::platform::XmlTypeEntry kTypes[] = {{u"PropertySet", &CLSID_PropertySet}};
  Ref<IXmlTypeResolver> types;
  ltv::platform::CreateXmlTypeTable(kTypes, 1, types.Put());
  reader->SetInput(stream.Get());
  Ref<IUnknown> object;
  serializer->Deserialize(reader.Get(), types.Get(), nullptr, object.Put());
  return 0;
}
