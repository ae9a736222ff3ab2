// Fuzz target of the connection-properties parse: a property set built from "key=value" lines
// goes into a new connection and through the readers that trace and derive from it. A value
// "i:<n>" is a 32-bit integer, "b:<0|1>" a boolean, "d:<real>" a double, "e:" empty; any other
// value is text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnectionImpl.h"
#include "connection/ConnectionProperties.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/ObjectMap.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/core/String.h"

static ltv::Variant ValueOf(std::string_view text) {
  const std::string_view body = text.size() >= 2 && text[1] == ':' ? text.substr(2) : text;
  const std::string number(body);
  switch (text.size() >= 2 && text[1] == ':' ? text[0] : ' ') {
    case 'i':
      return ltv::Variant::FromInt32(static_cast<LONG>(std::strtol(number.c_str(), nullptr, 10)));
    case 'b':
      return ltv::Variant::FromBool(body == "1");
    case 'd': {
      ltv::Variant value;
      value.vt = VT_R8;
      value.dblVal = std::strtod(number.c_str(), nullptr);
      return value;
    }
    case 'e':
      return ltv::Variant();
    default:
      return ltv::Variant::FromString(ltv::platform::Utf8ToUtf16(text).c_str());
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  ltv::ComPtr<IPropertySet> set;
  if (FAILED(BqCreateInstance(CLSID_PropertySet, set.Put()))) std::abort();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const ltv::Bstr key(ltv::platform::Utf8ToUtf16(line.substr(0, equals)).c_str());
    ltv::Variant value = ValueOf(line.substr(equals + 1));
    set->SetProperty(key.Get(), value);
  }
  ltv::PropertiesToTraceText(set.Get());
  ltv::StagingFolderOf(set.Get());

  const ltv::ClassRow* row = ltv::FindClassRow(CLSID_LTVServerConnection);
  if (!row) std::abort();
  ltv::ComPtr<IClassFactory> factory = ltv::ComPtr<IClassFactory>::Adopt(row->createFactory());
  ltv::ComPtr<ILTVServerConnectionImpl> connection;
  if (FAILED(
          factory->CreateInstance(nullptr, IID_ILTVServerConnectionImpl, connection.PutVoid()))) {
    std::abort();
  }
  // Twice: a second set is parsed over what the first one left.
  connection->SetConnectionProperties(set.Get());
  connection->SetConnectionProperties(set.Get());
  ltv::ComPtr<IPropertySet> working;
  connection->get_ConnectionProperties(working.Put());
  return 0;
}
