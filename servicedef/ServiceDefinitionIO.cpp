// ServiceDefinitionIO: construction, the XML file routines and the folder writer.
#include "servicedef/ServiceDefinitionIO.h"

#include "frame/Result.h"
#include "frame/Variant.h"
#include "frame/XmlTypeTable.h"
#include "platform/com/ComApi.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/IPropertySet.h"
#include "platform/kernel/FileApi.h"
#include "platform/xml/IXmlReader.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/IXmlWriter.h"
#include "platform/xml/XmlNamespaceUtil.h"
#include "servicedef/DefinitionFiles.h"
#include "servicedef/ManifestBuilder.h"
#include "servicedef/SVCDataset.h"
#include "servicedef/ServiceDefinitionTexts.h"

namespace ltv {

// The document version whose namespace the definition files carry.
static constexpr LONG kDocumentVersion = 5;

// The builder is created here because make_unique needs the full ManifestBuilder type, which the
// header only declares.
ServiceDefinitionIO::ServiceDefinitionIO(IUnknown* outer)
    : ComObject(outer), m_builder(std::make_unique<detail::ManifestBuilder>()) {
  // A component that cannot be made leaves its member null; the operations that need it fail.
  if (FAILED(BqCreateInstance(CLSID_XmlSerializer, m_serializer.Put()))) m_serializer.Reset();
  // Without this object SetSplitManifest returns E_UNEXPECTED, which stops SaveDraft before it
  // writes.
  if (FAILED(BqCreateInstance(CLSID_ManifestSerializerContext, m_environment.Put()))) {
    m_environment.Reset();
  }
  // Without the helper, both directions of the service configuration file return E_UNEXPECTED.
  if (FAILED(BqCreateInstance(CLSID_ConfigurationHelper, m_configurationHelper.Put()))) {
    m_configurationHelper.Reset();
  }
}

HRESULT ServiceDefinitionIO::Fail(HRESULT hr, const OLECHAR* text) {
  return ReportErrorFromText(hr, text, 0, IID_IServiceDefinitionIO);
}

// The value stays in m_environment until the next call, and WriteXmlFile passes that object to the
// serializer. Each writer must therefore set its own value first: true for a folder, false for a
// draft.
HRESULT ServiceDefinitionIO::SetSplitManifest(bool split) {
  RETURN_HR_IF(E_UNEXPECTED, !m_environment);
  return m_environment->SetEnvironmentFlag(InlineBstr(u"SplitManifest").Get(),
                                           split ? VARIANT_TRUE : VARIANT_FALSE);
}

// The document is built in a stream and saved once the serializer has succeeded, so a failed
// serialization does not reach `path`.
HRESULT ServiceDefinitionIO::WriteXmlFile(IUnknown* object, const std::u16string& path) try {
  RETURN_HR_IF(E_UNEXPECTED, !m_serializer);
  ComPtr<IXmlStream> stream;
  ComPtr<IXmlWriter> writer;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_XmlStream, stream.Put()));
  RETURN_IF_FAILED(BqCreateInstance(CLSID_XmlWriter, writer.Put()));
  // The writer needs its output before Serialize drives it; the stream then holds the text that is
  // saved below.
  writer->SetOutput(stream.Get());
  ComPtr<IPropertySet> properties;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PropertySet, properties.Put()));
  const Variant space = Variant::FromString(
      platform::XmlNamespaceUtil::MapVersionToNamespace(kDocumentVersion).c_str());
  // The namespace reaches the serializer as a named property, not as an argument of its own.
  RETURN_IF_FAILED(
      properties->SetProperty(InlineBstr(platform::c_xml_doc_ns_property).Get(), space));
  // One dataset-type converter serves every dataset of the document.
  const detail::DatasetTypeScope datasetTypes;
  RETURN_IF_FAILED(m_serializer->Serialize(writer.Get(), properties.Get(), m_environment.Get(),
                                           nullptr, nullptr, object));
  return stream->SaveToFile(Bstr(path).Get());
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT detail::ReadXmlFile(IXmlSerializer* serializer, XmlFileTypes types,
                            const std::u16string& path, IUnknown** outObject) try {
  RETURN_IF_NULL_ARG(outObject);
  *outObject = nullptr;
  ComPtr<IXmlSerializer> reading(serializer);
  // A null serializer is replaced by a new one, so reading still works when the constructor could
  // not make its own.
  if (!reading) RETURN_IF_FAILED(BqCreateInstance(CLSID_XmlSerializer, reading.Put()));
  ComPtr<IXmlStream> stream;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_XmlStream, stream.Put()));
  RETURN_IF_FAILED(stream->LoadFromFile(Bstr(path).Get()));
  ComPtr<IXmlReader> reader;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_XmlReader, reader.Put()));
  RETURN_IF_FAILED(reader->SetInput(stream.Get()));
  ComPtr<IXmlTypeResolver> resolver;
  // The resolver decides which classes the XML may name. ModelOnly selects one resolver and any
  // other value selects the file resolver, which is the one the member ReadXmlFile uses.
  RETURN_IF_FAILED(types == XmlFileTypes::ModelOnly
                       ? CreateServiceDefinitionTypeResolver(resolver.Put())
                       : CreateServiceDefinitionFileTypeResolver(resolver.Put()));
  const detail::DatasetTypeScope datasetTypes;
  return reading->Deserialize(reader.Get(), resolver.Get(), nullptr, outObject);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT ServiceDefinitionIO::ReadXmlFile(const std::u16string& path, IUnknown** outObject) {
  return detail::ReadXmlFile(m_serializer.Get(), detail::XmlFileTypes::KeepOthers, path, outObject);
}

// Goes through the table in order and stops at the first file that cannot be deleted; those before
// it are already gone. The message comes from the table, so the caller learns which file it was.
HRESULT ServiceDefinitionIO::DeleteExistingFiles(const std::u16string& folder) try {
  struct Earlier {
    const char16_t* name;
    const char16_t* message;
  };
  static constexpr Earlier kEarlier[] = {
      {detail::kManifestXml, sdtext::kDeleteManifest},
      {detail::kServiceConfigurationJson, sdtext::kDeleteServiceConfiguration},
      {detail::kTilingServiceXml, sdtext::kDeleteTiling},
      {detail::kMetadataXml, sdtext::kDeleteMetadata},
  };
  for (const Earlier& file : kEarlier) {
    const std::u16string path = detail::JoinPath(folder, file.name);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A missing file is no error, and a folder that happens to bear the name is left alone. With
    // just the manifest and tiling files present, two deletions take place and two entries are
    // skipped.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    // The result is E_ACCESSDENIED whatever reason the system had for refusing.
    if (!DeleteFileW(path.c_str())) return Fail(E_ACCESSDENIED, file.message);
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Saves the item information and (when it has one) its thumbnail below "quorinfo", making the
// folders the component does not make.
static HRESULT WriteItemInfo(IItemInfo* itemInfo, const std::u16string& folder) try {
  const auto files = ComPtr<IItemInfo>(itemInfo).TryAs<IItemInfoIO>();
  // Item information that cannot save itself to files is passed over as a success.
  if (!files) return S_OK;
  const std::u16string info = detail::JoinPath(folder, u"quorinfo");
  const std::u16string thumbnails = detail::JoinPath(info, u"thumbnail");
  // Folders that are there already are used as they are.
  CreateDirectoryW(info.c_str(), nullptr);
  // The order matters: CreateDirectoryW makes just the last folder of a path, so the parent must
  // come first. The results are not checked, because a folder that is really missing makes the
  // save below fail.
  CreateDirectoryW(thumbnails.c_str(), nullptr);
  RETURN_IF_FAILED(files->SaveToFile(Bstr(detail::JoinPath(info, u"iteminfo.xml")).Get()));
  // Item information without a thumbnail is complete as it is.
  VARIANT_BOOL hasThumbnail = VARIANT_FALSE;
  itemInfo->get_HasThumbnail(&hasThumbnail);
  // HasThumbnail starts as false, so a getter that fails without setting it counts as having none.
  if (hasThumbnail == VARIANT_FALSE) return S_OK;
  return files->SaveThumbnail(Bstr(detail::JoinPath(thumbnails, u"thumbnail.png")).Get());
} catch (...) {
  return HresultFromCaughtException();
}

// Checks the folder, removes earlier files, then writes the manifest, the configuration and the
// optional parts in turn. There is no rollback: a failure leaves the files written so far. A
// manifest without exactly one configuration is refused after its XML has been written.
HRESULT ServiceDefinitionIO::WriteFolder(ISVCManifest* manifest, BSTR folder) try {
  RETURN_IF_NULL_ARG(manifest);
  SetSplitManifest(true);
  const std::u16string target(Bstr(folder).View());
  if (!detail::IsFolder(target)) return Fail(E_INVALIDARG, sdtext::kInvalidOutputFolder);
  // Old files go first because optional ones are not always rewritten: a service with no cache
  // schema would otherwise keep the previous tiling file, and ReadFolder would pick it up.
  RETURN_IF_FAILED(DeleteExistingFiles(target));
  RETURN_IF_FAILED(WriteXmlFile(manifest, detail::JoinPath(target, detail::kManifestXml)));
  ComPtr<ISVCConfigurations> configurations;
  manifest->get_Configurations(configurations.Put());
  if (!configurations) return Fail(E_INVALIDARG, sdtext::kNoConfigurations);
  LONG count = 0;
  configurations->Count(&count);
  // The format has room for one configuration, and ReadFolder adds exactly one. Counts of 0 and 2
  // both fail, as does a Count call that leaves the zero in place.
  if (count != 1) return Fail(E_INVALIDARG, sdtext::kConfigurationCount);
  ComPtr<ISVCConfiguration> configuration;
  RETURN_IF_FAILED(configurations->Element(0, configuration.Put()));
  LONG serverType = 0;
  // The server type guides the conversion of the configuration to JSON; it stays 0 if the getter
  // sets nothing.
  manifest->get_ServerType(&serverType);
  RETURN_IF_FAILED(
      WriteServiceConfigurationFile(configuration.Get(), serverType,
                                    detail::JoinPath(target, detail::kServiceConfigurationJson)));
  ComPtr<IUnknown> cacheSchema;
  manifest->get_CacheSchema(cacheSchema.Put());
  if (cacheSchema) {
    RETURN_IF_FAILED(
        WriteXmlFile(cacheSchema.Get(), detail::JoinPath(target, detail::kTilingServiceXml)));
  }
  ComPtr<IItemInfo> itemInfo;
  manifest->get_ItemInfo(itemInfo.Put());
  if (itemInfo) RETURN_IF_FAILED(WriteItemInfo(itemInfo.Get(), target));
  ComPtr<ISVCInitialCache> initialCache;
  manifest->get_InitCacheLevels(initialCache.Put());
  // Initial cache settings are written just when there is a cache schema too; ReadFolder accepts a
  // folder without them.
  if (cacheSchema && initialCache) {
    RETURN_IF_FAILED(WriteInitialCacheSettingsFile(
        initialCache.Get(), detail::JoinPath(target, detail::kInitialCacheSettingsJson)));
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
