// Fuzz target of the connection's listing readers: a connection to a site connects and lists
// its folders and services against answers taken from the input instead of a network: the
// REST catalog record's folders and services (with their entries' names, types and URLs) or
// the SOAP catalog's service descriptions, then every name the enumerator hands out.
//
// Input: a flag byte, then the answers in the order the connect and the listing ask for them
// (see ScriptedAnswers.h). Flags: 1 the services of the folder "Roads" are listed as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVEnumServerObjectName.h"
#include "LTVClient/connection/ILTVServerConnection4.h"
#include "LTVClient/connection/ILTVServerConnectionImpl.h"
#include "LTVClient/connection/ILTVServerObjectName3.h"
#include "LTVClient/frame/IEnumBSTR.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "fuzz/ScriptedAnswers.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "support/LibraryClasses.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using ltv::Variant;

// Reads every text of every name the enumerator hands out, up to its end or a failure.
void DrainNames(ILTVServerConnection4* connection, BSTR folder) {
  ComPtr<ILTVEnumServerObjectName> names;
  if (FAILED(connection->GetServerObjectNames(folder, names.Put())) || !names) return;
  for (int i = 0; i < 4096; ++i) {
    ComPtr<ILTVServerObjectName> name;
    const HRESULT hr = names->Next(name.Put());
    if (hr == S_FALSE) break;
    if (FAILED(hr) || !name) continue;
    Bstr text;
    name->get_Name(text.Put());
    name->get_Type(text.Put());
    name->get_URL(text.Put());
    if (ComPtr<ILTVServerObjectName3> name3 = name.TryAs<ILTVServerObjectName3>()) {
      name3->get_ParentType(text.Put());
      name3->get_Capabilities(text.Put());
      name3->get_Description(text.Put());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The connection creates its names, entries and catalog proxy by CLSID.
  ltv::test::RegisterLibraryClasses();
  ltv::fuzz::UseScriptedTransport();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t flags = 0;
  if (!ltv::fuzz::TakeFlagsAndAnswers(data, size, flags)) return 0;
  ComPtr<ILTVServerConnectionImpl> impl =
      ltv::test::CreateByClsid<ILTVServerConnectionImpl>(CLSID_LTVServerConnection);
  ComPtr<IPropertySet> properties = ltv::test::CreateByClsid<IPropertySet>(CLSID_PropertySet);
  if (!impl || !properties) std::abort();
  properties->SetProperty(Bstr(u"URL").Get(),
                          Variant::FromString(u"https://gis.example/site/rest/services"));
  ComPtr<ILTVServerConnection4> connection = impl.TryAs<ILTVServerConnection4>();
  if (connection && SUCCEEDED(impl->SetConnectionProperties(properties.Get())) &&
      SUCCEEDED(impl->Connect(0))) {
    ComPtr<IEnumBSTR> folders;
    if (SUCCEEDED(connection->GetFolders(nullptr, folders.Put())) && folders) {
      for (int i = 0; i < 4096; ++i) {
        Bstr folder;
        if (folders->Next(folder.Put()) != S_OK) break;
      }
    }
    DrainNames(connection.Get(), nullptr);
    if (flags & 1) DrainNames(connection.Get(), Bstr(u"Roads").Get());
  }
  IErrorInfo* error = nullptr;
  if (GetErrorInfo(0, &error) == S_OK && error) error->Release();
  return 0;
}
