// Helpers shared by the service-definition tests: creating the model's classes, and writing and
// reading them as XML through the serializer with the model's own type table.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/XmlTypeTable.h"
#include "platform/com/ComApi.h"
#include "platform/com/IClone.h"
#include "platform/data/DataTestSupport.h"
#include "platform/xml/IXMLSerializerEnvironment.h"
#include "support/LibraryClasses.h"

namespace ltv::test {

// A new object of `clsid`, as I (NULL when it cannot be made).
template <class I>
ComPtr<I> New(REFCLSID clsid) {
  return CreateByClsid<I>(clsid);
}

inline Bstr Text(const char16_t* text) { return Bstr(text); }

// The XML the serializer writes for `object`, with the manifest environment flag
// "SplitManifest" set to `split` (no environment at all when `withEnvironment` is false).
inline std::u16string WriteModelXml(IUnknown* object, bool split = false,
                                    bool withEnvironment = true) {
  ComPtr<IXmlStream> stream;
  ComPtr<IXmlWriter> writer;
  ComPtr<IXmlSerializer> serializer;
  ComPtr<IXMLSerializerEnvironment> environment;
  if (FAILED(BqCreateInstance(CLSID_XmlStream, stream.Put())) ||
      FAILED(BqCreateInstance(CLSID_XmlWriter, writer.Put())) ||
      FAILED(BqCreateInstance(CLSID_XmlSerializer, serializer.Put())) ||
      FAILED(BqCreateInstance(CLSID_ManifestSerializerContext, environment.Put())) ||
      FAILED(writer->SetOutput(stream.Get()))) {
    return {};
  }
  environment->SetEnvironmentFlag(Bstr(u"SplitManifest").Get(),
                                  split ? VARIANT_TRUE : VARIANT_FALSE);
  if (FAILED(serializer->Serialize(writer.Get(), nullptr,
                                   withEnvironment ? environment.Get() : nullptr, nullptr, nullptr,
                                   object))) {
    return {};
  }
  Bstr text;
  if (FAILED(stream->SaveToText(text.Put()))) return {};
  return std::u16string(text.View());
}

// The object read from `xml` with the model's type table, queried for I.
template <class I>
HRESULT ReadModelXml(const std::u16string& xml, ComPtr<I>& outObject) {
  RegisterLibraryClasses();
  return ReadXml<I>(xml, XmlTypesFor(XmlRead::ServiceDefinition), outObject);
}

// Serialize then read back into a new object of the same class.
template <class I>
ComPtr<I> RoundTrip(IUnknown* object) {
  ComPtr<I> back;
  ReadModelXml<I>(WriteModelXml(object), back);
  return back;
}

// The text of a BSTR-returning getter.
template <class Object, class Getter>
std::u16string TextOf(Object* object, Getter getter) {
  Bstr text;
  (object->*getter)(text.Put());
  return std::u16string(text.View());
}

// The names of the root element's direct children, in document order (the serializer writes
// one element per line, indented by depth).
inline std::vector<std::string> ChildNames(const std::u16string& xml) {
  std::vector<std::string> names;
  std::istringstream lines(platform::Utf16ToUtf8(xml));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() < 3 || line[0] != '\t' || line[1] != '<' || line[2] == '/') continue;
    const std::size_t end = line.find_first_of(" />", 2);
    names.push_back(line.substr(2, end - 2));
  }
  return names;
}

// The value of attribute "type" on the first element named `element` (any name when empty);
// empty when there is none.
inline std::string TypeOf(const std::u16string& xml, const std::string& element = {}) {
  const std::string text = platform::Utf16ToUtf8(xml);
  const std::string marker = element.empty() ? std::string(" type=\"") : "<" + element + " type=\"";
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return {};
  const std::size_t start = at + marker.size();
  return text.substr(start, text.find('"', start) - start);
}

}  // namespace ltv::test
