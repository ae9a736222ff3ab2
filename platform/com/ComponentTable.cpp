// The platform's component table.
#include "platform/com/ComponentTable.h"

#include "platform/archive/IServiceDefinitionArchive.h"
#include "platform/com/Categories.h"
#include "LTVClient/servicedef/IDatasetTypeNames.h"
#include "platform/data/DataComponents.h"
#include "platform/data/DatasetTypeNames.h"
#include "platform/data/IExtent.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IJsonReader.h"
#include "platform/data/IJsonValue.h"
#include "platform/data/IJsonWriter.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/IntegerList.h"
#include "platform/data/JsonComponents.h"
#include "platform/data/StreamComponents.h"
#include "platform/data/StringList.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpFactories.h"
#include "platform/http/IPropertySetArray.h"
#include "platform/http/PortalItemUploader.h"
#include "platform/http/PortalSignIn.h"
#include "platform/ui/ComponentLocator.h"
#include "platform/ui/RuntimeEnvironment.h"
#include "platform/ui/UiComponents.h"
#include "platform/xml/IRequestMessage.h"
#include "platform/xml/IXMLSerializerEnvironment.h"
#include "platform/xml/IXmlReader.h"
#include "platform/xml/IXmlSerializer.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/IXmlWriter.h"
#include "platform/xml/XmlComponents.h"
#include "platform/xml/XmlFragment.h"
#include "platform/data/IReplicaDescription.h"

namespace ltv::platform {

// Pairs the class ids of the built-in components with the functions that return their class
// factories, and lends the pairs out as a read-only span. The table is constexpr and holds only
// addresses, so it needs no run-time initialisation, and no factory function runs until somebody
// calls through getFactory. A lookup has to compare the GUIDs behind the clsid pointers, not the
// pointers, because a caller's CLSID may be a copy. Keep one row per CLSID: the array accepts a
// second one, but a front-to-back search would stop at the first.
static constexpr ComponentEntry kComponents[] = {
    {&CLSID_StdComponentCategoriesMgr, &CategoriesManagerFactory},
    {&CLSID_XmlStream, &XmlStreamFactory},
    {&CLSID_XmlReader, &XmlReaderFactory},
    {&CLSID_XmlWriter, &XmlWriterFactory},
    {&CLSID_XmlSerializer, &XmlSerializerFactory},
    {&CLSID_ManifestSerializerContext, &ManifestSerializerContextFactory},
    {&CLSID_CatalogRequestMessage, &CatalogRequestMessageFactory},
    {&CLSID_PropertySet, &PropertySetFactory},
    {&CLSID_MemoryStream, &MemoryStreamFactory},
    {&CLSID_FileStream, &FileStreamFactory},
    {&CLSID_JsonObject, &JsonObjectFactory},
    {&CLSID_JsonArray, &JsonArrayFactory},
    {&CLSID_JsonValue, &JsonValueFactory},
    {&CLSID_JsonReader, &JsonReaderFactory},
    {&CLSID_JsonWriter, &JsonWriterFactory},
    {&CLSID_StringList, &StringListFactory},
    {&CLSID_IntegerList, &IntegerListFactory},
    {&CLSID_Extent, &ExtentFactory},
    {&CLSID_ItemInfo, &ItemInfoFactory},
    {&CLSID_ItemMetadata, &ItemMetadataFactory},
    {&CLSID_HttpRequester, &HttpRequesterFactory},
    {&CLSID_HttpRequest, &HttpRequestFactory},
    {&CLSID_RestRequest, &RestRequestFactory},
    {&CLSID_RequestParameterList, &RequestParameterListFactory},
    {&CLSID_ProxyCredentialsStore, &ProxyCredentialsStoreFactory},
    {&CLSID_PropertySetArray, &PropertySetArrayFactory},
    {&CLSID_RuntimeEnvironment, &RuntimeEnvironmentFactory},
    {&CLSID_ComponentLocator, &ComponentLocatorFactory},
    {&CLSID_UidValue, &UidValueFactory},
    {&CLSID_PortalSignIn, &PortalSignInFactory},
    {&CLSID_PortalAppUpdater, &PortalAppUpdaterFactory},
    {&CLSID_PortalItemUploader, &PortalItemUploaderFactory},
    {&CLSID_ServiceDefinitionArchive, &ServiceDefinitionArchiveFactory},
    {&CLSID_DatasetTypeNames, &DatasetTypeNamesFactory},
    {&CLSID_XmlFragment, &XmlFragmentFactory},
    {&CLSID_ReplicaDescription, &ReplicaDescriptionFactory},
};

// The array has static storage, so the span may be kept for the whole run, and several threads can
// read it without a lock because nothing writes to it. Its length is taken from the array, so
// adding a row needs no count to be updated.
std::span<const ComponentEntry> PlatformComponents() { return kComponents; }

}  // namespace ltv::platform
