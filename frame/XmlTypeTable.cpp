// The library's XML type table: type name and the class an XML read creates for it.
#include "frame/XmlTypeTable.h"

#include <iterator>

#include "LTVClient/Clsids.h"
#include "platform/data/IStringList.h"

namespace ltv {

static const platform::XmlTypeEntry kXmlTypes[] = {
    {u"ServiceDescription", &CLSID_ServiceDescription},
    {u"ArrayOfServiceDescription", &CLSID_ServiceDescriptionArray},
    {u"ArrayOfString", &CLSID_StringList},
};

HRESULT CreateLibraryXmlTypes(IXmlTypeResolver** outResolver) {
  return platform::CreateXmlTypeTable(kXmlTypes, static_cast<ULONG>(std::size(kXmlTypes)),
                                      outResolver);
}

}  // namespace ltv
