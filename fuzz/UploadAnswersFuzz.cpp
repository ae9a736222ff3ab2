// Fuzz target of the uploads' answer readers: any JSON object is read as an item, its "item"
// member as an upload's answer, and every element of its "items" as an item of a list; each
// read either fails with an HRESULT or gives an item whose properties can all be read back.
#include <cstdint>
#include <cstdlib>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/JsonMembers.h"
#include "fuzz/FuzzJsonInput.h"
#include "platform/com/ComApi.h"
#include "siteadmin/UploadItem.h"
#include "support/LibraryClasses.h"

namespace {

void ReadItem(IJsonObject* json) {
  ltv::ComPtr<IUploadItem2> item;
  if (FAILED(ltv::UploadItemFromJson(json, item))) return;
  if (!item) std::abort();
  ltv::Bstr text;
  item->get_ItemID(text.Put());
  item->get_ItemName(text.Put());
  item->get_Description(text.Put());
  item->get_PathOnServer(text.Put());
  item->get_ContentType(text.Put());
  double date = 0;
  VARIANT_BOOL committed = VARIANT_FALSE;
  item->get_Date(&date);
  item->get_Committed(&committed);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reader creates its item by CLSID, as in a registered library.
  ltv::test::RegisterLibraryClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ltv::ComPtr<IJsonObject> json = ltv::fuzz::ParseJsonInput(data, size);
  if (!json) return 0;
  ReadItem(json.Get());
  if (const ltv::ComPtr<IJsonObject> item = ltv::detail::FindObject(json.Get(), u"item")) {
    ReadItem(item.Get());
  }
  if (const ltv::ComPtr<IJsonArray> items = ltv::detail::FindArray(json.Get(), u"items")) {
    const LONG count = ltv::detail::ElementCount(items.Get());
    for (LONG i = 0; i < count; ++i) {
      if (const ltv::ComPtr<IJsonObject> element = ltv::detail::ElementObject(items.Get(), i)) {
        ReadItem(element.Get());
      }
    }
  }
  if (const ltv::ComPtr<IJsonArray> parts = ltv::detail::FindArray(json.Get(), u"parts")) {
    const LONG count = ltv::detail::ElementCount(parts.Get());
    for (LONG i = 0; i < count; ++i) {
      LONG number = 0;
      ltv::detail::ElementLong(parts.Get(), i, number);
    }
  }
  return 0;
}
