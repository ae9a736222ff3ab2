// The class factories of the XML components, for the platform's component table.
#pragma once

#include "platform/com/ComTypes.h"

namespace ltv::platform {

IClassFactory* XmlStreamFactory();
IClassFactory* XmlReaderFactory();
IClassFactory* XmlWriterFactory();
IClassFactory* XmlSerializerFactory();
IClassFactory* ManifestSerializerContextFactory();
IClassFactory* CatalogRequestMessageFactory();

}  // namespace ltv::platform
