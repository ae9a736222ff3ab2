// libFuzzer target: arbitrary bytes as a catalog answer, read as the catalog proxy reads it
// (envelope, fault, named texts, service descriptions and folder names), then written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/IServiceDescription3.h"
#include "LTVClient/connection/IServiceDescriptionArray.h"
#include "connection/ServiceCatalogProxy.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/ObjectMap.h"
#include "frame/XmlTypeTable.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPersistStream.h"
#include "platform/data/IStringList.h"
#include "platform/data/Persist.h"
#include "platform/core/String.h"
#include "platform/xml/CatalogMessages.h"
#include "platform/xml/IRequestMessage.h"
#include "platform/xml/IXmlSerializer.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/XmlNamespaceUtil.h"

using ltv::Bstr;
using ltv::ComPtr;

// The classes a catalog answer may create, registered as once the library is registered; the
// registrations are revoked before the platform's table goes at exit.
static DWORD s_cookies[2];

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const CLSID* const classes[] = {&CLSID_ServiceDescription, &CLSID_ServiceDescriptionArray};
  for (std::size_t i = 0; i < std::size(classes); ++i) {
    IClassFactory* factory = ltv::FindClassRow(*classes[i])->createFactory();
    CoRegisterClassObject(*classes[i], factory, CLSCTX_INPROC_SERVER, 0, &s_cookies[i]);
    factory->Release();
  }
  std::atexit([] {
    for (DWORD cookie : s_cookies) CoRevokeClassObject(cookie);
  });
  return 0;
}

static void ReadTexts(IResponseMessage* answer) {
  ComPtr<IXmlTypeResolver> types;
  ltv::CreateLibraryXmlTypes(types.Put());
  ComPtr<IXMLSerializeData> data;
  if (FAILED(answer->GetParameters(types.Get(), data.Put()))) return;
  for (const char16_t* name : {u"MessageVersion", u"MessageFormats", u"TokenServiceURL"}) {
    LONG index = -1;
    if (data->Find(Bstr(name).Get(), &index) != S_OK) continue;
    Bstr text;
    if (SUCCEEDED(data->GetString(index, text.Put()))) {
      ltv::platform::XmlNamespaceUtil::MapStringToServerVersion(text.ToString().c_str());
    }
  }
  LONG index = -1;
  VARIANT_BOOL flag = VARIANT_FALSE;
  if (data->Find(Bstr(u"Result").Get(), &index) == S_OK) data->GetBoolean(index, &flag);
}

// What a host does with descriptions: read them, save them to a stream and an XML document.
static void UseDescriptions(IServiceDescriptionArray* array) {
  LONG count = 0;
  array->get_Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IServiceDescription> entry;
    if (FAILED(array->get_Element(i, entry.Put()))) continue;
    Bstr text;
    entry->get_Name(text.Put());
    entry->get_Url(text.Put());
  }
  ComPtr<IStream> stream;
  if (SUCCEEDED(ltv::platform::CreateMemoryStream(stream.Put()))) {
    ltv::platform::SaveObject(array, stream.Get(), FALSE);
  }
  ComPtr<IXmlStream> xml;
  ComPtr<IXmlWriter> writer;
  ComPtr<IXmlSerializer> serializer;
  if (FAILED(BqCreateInstance(CLSID_XmlStream, xml.Put())) ||
      FAILED(BqCreateInstance(CLSID_XmlWriter, writer.Put())) ||
      FAILED(BqCreateInstance(CLSID_XmlSerializer, serializer.Put())) ||
      FAILED(writer->SetOutput(xml.Get()))) {
    return;
  }
  serializer->Serialize(writer.Get(), nullptr, nullptr, nullptr, nullptr, array);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Answers arrive as UTF-8 and are read as they came; the reader of the channel's UTF-16 text
  // must come to the same result, and the converters must agree on which bytes are well formed.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string wide = ltv::platform::Utf8ToUtf16(bytes);
  const std::optional<std::size_t> units = ltv::platform::Utf16LengthOfUtf8(bytes);
  if (units.has_value() != (ltv::platform::Utf16ToUtf8(wide) == bytes) ||
      (units && *units != wide.size())) {
    std::abort();
  }
  ComPtr<IResponseMessage> answer;
  const HRESULT read = ltv::platform::ReadResponseMessageUtf8(bytes, answer.Put());
  {
    const Bstr text{std::u16string_view(wide)};
    ComPtr<IResponseMessage> fromText;
    if (ltv::platform::ReadResponseMessage(text.Get(), fromText.Put()) != read) std::abort();
  }
  if (read != S_OK || !answer) return 0;
  HRESULT result = S_OK;
  answer->get_Result(&result);
  ComPtr<IErrorInfo> error;
  answer->get_ErrorInfo(error.Put());
  ReadTexts(answer.Get());
  ComPtr<IServiceDescriptionArray> descriptions;
  if (ltv::detail::ReadCatalogObject(answer.Get(), u"ServiceDescriptions",
                                     u"ArrayOfServiceDescription", IID_IServiceDescriptionArray,
                                     descriptions.PutVoid()) == S_OK) {
    UseDescriptions(descriptions.Get());
  }
  ComPtr<IStringList> folders;
  if (ltv::detail::ReadCatalogObject(answer.Get(), u"FolderNames", u"ArrayOfString",
                                     IID_IStringList, folders.PutVoid()) == S_OK) {
    LONG count = 0;
    folders->Count(&count);
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
