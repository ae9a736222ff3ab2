// Fuzz target of the server object name's persisted forms: any bytes loaded as its stream form
// (and saved again when they loaded), and any text taken as its connection string.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerObjectName3.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPersistStream.h"
#include "platform/data/Persist.h"
#include "support/LibraryClasses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The name loads its connection name by CLSID, as in a registered library.
  ltv::test::RegisterLibraryClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  ltv::ComPtr<ILTVServerObjectName3> name =
      ltv::test::CreateByClsid<ILTVServerObjectName3>(CLSID_LTVServerObjectName);
  if (!name) std::abort();
  ltv::ComPtr<IStream> stream;
  if (FAILED(ltv::platform::CreateMemoryStream(stream.Put()))) std::abort();
  stream->Write(data, static_cast<ULONG>(size), nullptr);
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  ltv::ComPtr<IPersistStream> persist = name.TryAs<IPersistStream>();
  if (SUCCEEDED(persist->Load(stream.Get()))) {
    ltv::ComPtr<IStream> out;
    if (FAILED(ltv::platform::CreateMemoryStream(out.Put()))) std::abort();
    // A URL that cannot be composed from what was read fails the save; nothing else may.
    persist->Save(out.Get(), TRUE);
  }
  const ltv::Bstr text =
      ltv::Bstr::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
  ltv::ComPtr<ILTVServerObjectName3> fromText =
      ltv::test::CreateByClsid<ILTVServerObjectName3>(CLSID_LTVServerObjectName);
  if (SUCCEEDED(fromText->put_ConnectString(text.Get()))) {
    ltv::Bstr written;
    fromText->get_ConnectString(written.Put());
    ltv::Bstr url;
    if (FAILED(fromText->get_URL(url.Put()))) std::abort();
  }
  return 0;
}
