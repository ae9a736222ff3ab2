// The closed table of XML type names from which the library's XML reads create objects.
#pragma once

#include <vector>

#include "platform/xml/IXmlTypeResolver.h"

namespace ltv {

// The library's XML reads; each may create only the classes its column of the table allows.
enum class XmlRead : unsigned {
  // A catalog answer from a server ("ServiceDescription", "ArrayOfServiceDescription",
  // "ArrayOfString").
  CatalogAnswer = 1,
  // A service definition: the model's classes, the collections' "ArrayOf" types and the
  // platform components the model holds (PropertySet, StringList, Extent, ItemInfo,
  // ReplicaDescription).
  ServiceDefinition = 2,
};

// The rows of the table that `read` may create. Throws std::bad_alloc.
std::vector<platform::XmlTypeEntry> XmlTypesFor(XmlRead read);

// A resolver over XmlTypesFor(XmlRead::CatalogAnswer); a name outside it creates nothing. The
// two resolvers below are each built once and shared: they never change.
HRESULT CreateLibraryXmlTypes(IXmlTypeResolver** outResolver);

// A resolver over XmlTypesFor(XmlRead::ServiceDefinition), for IXmlSerializer::Deserialize.
HRESULT CreateServiceDefinitionTypeResolver(IXmlTypeResolver** outResolver);

// The resolver of the service-definition files (folders, drafts, packages): the same classes,
// and an XmlFragment, which writes the element back unchanged, for every other type name.
HRESULT CreateServiceDefinitionFileTypeResolver(IXmlTypeResolver** outResolver);

}  // namespace ltv
