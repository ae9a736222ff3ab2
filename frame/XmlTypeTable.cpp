// The library's XML type table: type name, the class an XML read creates for it, and the reads
// that may create it.
#include "frame/XmlTypeTable.h"

#include <new>

#include "LTVClient/Clsids.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "platform/data/IExtent.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/IReplicaDescription.h"
#include "platform/data/IStringList.h"
#include "platform/xml/XmlFragment.h"

namespace ltv {

namespace {

struct XmlTypeRow {
  const char16_t* typeName;
  const CLSID* clsid;
  XmlRead read;
};

constexpr XmlRead kCatalog = XmlRead::CatalogAnswer;
constexpr XmlRead kModel = XmlRead::ServiceDefinition;

// The collections' names are "ArrayOf" and their item name. The portal item references have no
// XML form of their own, so their collection has no row.
constexpr XmlTypeRow kXmlTypes[] = {
    {u"ServiceDescription", &CLSID_ServiceDescription, kCatalog},
    {u"ArrayOfServiceDescription", &CLSID_ServiceDescriptionArray, kCatalog},
    {u"ArrayOfString", &CLSID_StringList, kCatalog},
    {u"SVCManifest", &CLSID_SVCManifest, kModel},
    {u"SVCConfiguration", &CLSID_SVCConfiguration, kModel},
    {u"SVCConfigurationDefinition", &CLSID_SVCConfigurationDefinition, kModel},
    {u"SVCDatabase", &CLSID_SVCDatabase, kModel},
    {u"SVCDataset", &CLSID_SVCDataset, kModel},
    {u"SVCExtension", &CLSID_SVCExtension, kModel},
    {u"SVCFile", &CLSID_SVCFile, kModel},
    {u"SVCFolder", &CLSID_SVCFolder, kModel},
    {u"SVCResource", &CLSID_SVCResource, kModel},
    {u"SVCReplica", &CLSID_SVCReplica, kModel},
    {u"SVCInitialCache", &CLSID_SVCInitialCache, kModel},
    {u"SVCInitialCacheInfo", &CLSID_SVCInitialCacheInfo, kModel},
    {u"PropertySet", &CLSID_PropertySet, kModel},
    {u"StringList", &CLSID_StringList, kModel},
    {u"Extent", &CLSID_Extent, kModel},
    {u"ItemInfo", &CLSID_ItemInfo, kModel},
    {u"ReplicaDescription", &CLSID_ReplicaDescription, kModel},
    {u"ArrayOfSVCConfiguration", &CLSID_SVCConfigurations, kModel},
    {u"ArrayOfSVCDatabase", &CLSID_SVCDatabases, kModel},
    {u"ArrayOfSVCDataset", &CLSID_SVCDatasets, kModel},
    {u"ArrayOfSVCExtension", &CLSID_SVCExtensions, kModel},
    {u"ArrayOfSVCFile", &CLSID_SVCFiles, kModel},
    {u"ArrayOfSVCFolder", &CLSID_SVCFolders, kModel},
    {u"ArrayOfSVCInitialCacheInfo", &CLSID_SVCInitialCacheInfos, kModel},
    {u"ArrayOfSVCReplica", &CLSID_SVCReplicas, kModel},
    {u"ArrayOfSVCResource", &CLSID_SVCResources, kModel},
};

// A service definition's types the model does not know (a cache schema, a tiling scheme) are
// read into a holder that writes them back unchanged; nothing else is ever created.
class KeepUnknownTypes final : public ComObject<KeepUnknownTypes, IXmlTypeResolver> {
 public:
  explicit KeepUnknownTypes(ComPtr<IXmlTypeResolver> known) : m_known(std::move(known)) {}

  HRESULT ResolveType(BSTR typeNamespace, BSTR typeName, CLSID* outClsid) override {
    RETURN_IF_NULL_ARG(outClsid);
    if (m_known->ResolveType(typeNamespace, typeName, outClsid) == S_OK) return S_OK;
    *outClsid = CLSID_XmlFragment;
    return S_OK;
  }

 private:
  ~KeepUnknownTypes() override = default;
  ComPtr<IXmlTypeResolver> m_known;
};

HRESULT CreateResolver(XmlRead read, IXmlTypeResolver** outResolver) try {
  RETURN_IF_NULL_ARG(outResolver);
  *outResolver = nullptr;
  const std::vector<platform::XmlTypeEntry> types = XmlTypesFor(read);
  return platform::CreateXmlTypeTable(types.data(), static_cast<ULONG>(types.size()), outResolver);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT CreateFileResolver(IXmlTypeResolver** outResolver) try {
  RETURN_IF_NULL_ARG(outResolver);
  *outResolver = nullptr;
  ComPtr<IXmlTypeResolver> table;
  RETURN_IF_FAILED(CreateServiceDefinitionTypeResolver(table.Put()));
  return MakeObject<KeepUnknownTypes>(std::move(table)).CopyTo(outResolver);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// A resolver never changes after it is built and counts its references atomically, so every
// read of a kind, on any thread, shares the one built on first use. It is held like any other
// object of the library and let go when the library is unloaded; should building it have
// failed, each caller gets a resolver of its own.
ComPtr<IXmlTypeResolver> Built(XmlRead read) {
  ComPtr<IXmlTypeResolver> resolver;
  if (FAILED(CreateResolver(read, resolver.Put()))) resolver = nullptr;
  return resolver;
}

HRESULT HandOut(XmlRead read, const ComPtr<IXmlTypeResolver>& shared,
                IXmlTypeResolver** outResolver) {
  RETURN_IF_NULL_ARG(outResolver);
  *outResolver = nullptr;
  if (!shared) return CreateResolver(read, outResolver);
  return shared.CopyTo(outResolver);
}

}  // namespace

std::vector<platform::XmlTypeEntry> XmlTypesFor(XmlRead read) {
  std::vector<platform::XmlTypeEntry> types;
  for (const XmlTypeRow& row : kXmlTypes) {
    if (row.read == read) types.push_back({row.typeName, row.clsid});
  }
  return types;
}

HRESULT CreateLibraryXmlTypes(IXmlTypeResolver** outResolver) {
  static const ComPtr<IXmlTypeResolver> s_catalogAnswer = Built(XmlRead::CatalogAnswer);
  return HandOut(XmlRead::CatalogAnswer, s_catalogAnswer, outResolver);
}

HRESULT CreateServiceDefinitionTypeResolver(IXmlTypeResolver** outResolver) {
  static const ComPtr<IXmlTypeResolver> s_serviceDefinition = Built(XmlRead::ServiceDefinition);
  return HandOut(XmlRead::ServiceDefinition, s_serviceDefinition, outResolver);
}

HRESULT CreateServiceDefinitionFileTypeResolver(IXmlTypeResolver** outResolver) {
  static const ComPtr<IXmlTypeResolver> s_files = [] {
    ComPtr<IXmlTypeResolver> resolver;
    if (FAILED(CreateFileResolver(resolver.Put()))) resolver = nullptr;
    return resolver;
  }();
  RETURN_IF_NULL_ARG(outResolver);
  *outResolver = nullptr;
  if (!s_files) return CreateFileResolver(outResolver);
  return s_files.CopyTo(outResolver);
}

}  // namespace ltv
