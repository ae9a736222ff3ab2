// The closed table of XML type names that a service-definition read may create.
#pragma once

#include <span>

#include "platform/xml/IXmlTypeResolver.h"

namespace ltv {

// The model's classes, the collections' "ArrayOf" types and the platform components that the
// model holds (PropertySet, StringList, Extent); no other class is ever created by a read.
std::span<const platform::XmlTypeEntry> ServiceDefinitionXmlTypes();

// A resolver over ServiceDefinitionXmlTypes, for IXmlSerializer::Deserialize.
HRESULT CreateServiceDefinitionTypeResolver(IXmlTypeResolver** outResolver);

}  // namespace ltv
