// LHBAdminItemConfiguration: the service configuration kept with a hosted item, its initial cache.
#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration2.h"
#include "LTVClient/servicedef/IConfigurationHelper.h"
#include "LTVClient/servicedef/IServiceDefinitionIO.h"
#include "connection/ConnectionProperties.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/ServiceNames.h"
#include "frame/Variant.h"
#include "platform/core/ServiceConstants.h"
#include "portal/HostedItemLookups.h"
#include "portal/HostedServiceAccess.h"
#include "portal/LHBServerObjectAdmin.h"
#include "portal/PortalSignInLookups.h"

namespace ltv {

namespace constants = platform::ServiceConstants;

// The file `file` of the information folder of the item `itemId`.
static HRESULT ReadInfoFile(const LHBRestAdminContext& context, const Bstr& portalUrl,
                            const Bstr& itemId, std::initializer_list<AdminPathSegment> file,
                            ComPtr<IJsonObject>& outAnswer) {
  // Gives sharing/content/items/<id>/info followed by the segments of `file`, so a file in a
  // subfolder is passed as several segments rather than as one text with slashes.
  AdminCall call{.path = {u"sharing", u"content", u"items", itemId.ToString(), u"info"}};
  call.path.insert(call.path.end(), file);
  return context.Send(portalUrl.ToString(), call, outAnswer);
}

// A new configuration from the "service" object of "serviceconfiguration.json", with the
// names, addresses and item ids of `hosted` and the signed-in user as owner.
static HRESULT ConfigurationFromServiceConfiguration(
    IJsonObject* answer, IServerObjectConfiguration* hosted,
    IServerObjectConfiguration** outConfiguration) {
  RETURN_HR_IF(E_FAIL, !answer || !hosted || !outConfiguration);
  *outConfiguration = nullptr;
  const ComPtr<ILHBServerObjectConfiguration> hostedValues =
      TryAs<ILHBServerObjectConfiguration>(hosted);
  // Without the hosted interface there is no address or item id to carry over, so the work stops
  // before anything is created.
  RETURN_HR_IF(E_FAIL, !hostedValues);
  // These values are taken from `hosted` because the new configuration, built from the stored
  // JSON, has to describe the service as the portal lists it.
  Bstr name, type, url, itemId, definitionId;
  hosted->get_Name(name.Put());
  hosted->get_TypeName(type.Put());
  hostedValues->get_ServiceURL(url.Put());
  hostedValues->get_ItemID(itemId.Put());
  hostedValues->get_ServiceDefinitionItemID(definitionId.Put());
  platform::String folder;
  platform::String shortName;
  // The helper wants the folder apart from the name: "Utilities/Roads" gives the folder
  // "Utilities". A null name counts as empty.
  SplitFolderAndName(name.Get() ? name.Get() : u"", folder, shortName);
  ComPtr<IJsonObject> service = detail::FindObject(answer, u"service");
  if (!service) return RefuseAnswerWithout(u"service");
  ComPtr<IConfigurationHelper> helper;
  RETURN_HR_IF(E_FAIL,
               FAILED(BqCreateInstance(CLSID_ConfigurationHelper, helper.Put())) || !helper);
  ComPtr<IServerObjectConfiguration> configuration;
  RETURN_IF_FAILED(
      helper->ConfigurationFromJSON(service.Get(), Bstr(folder).Get(), 1, configuration.Put()));
  RETURN_HR_IF(E_FAIL, !configuration);
  const ComPtr<ILHBServerObjectConfiguration> values =
      TryAs<ILHBServerObjectConfiguration>(configuration.Get());
  RETURN_HR_IF(E_FAIL, !values);
  // These calls must follow ConfigurationFromJSON, as they replace whatever name and type the JSON
  // gave. The full `name` is written, not the short one.
  configuration->put_Name(name.Get());
  configuration->put_TypeName(type.Get());
  values->put_ServiceURL(url.Get());
  values->put_ServiceDefinitionItemID(definitionId.Get());
  values->put_ItemID(itemId.Get());
  Bstr user;
  // If the user name cannot be read the method fails and the new configuration is dropped, leaving
  // the caller's output null.
  RETURN_IF_FAILED(GetPortalUserName(user.Put()));
  values->put_Owner(user.Get());
  *outConfiguration = configuration.Detach();
  return S_OK;
}

// Describes a tile package service in place: its levels and image format in Info, its drawing
// settings as its Properties.
static HRESULT ReadTilePackageSettings(const LHBRestAdminContext& context,
                                       IServerObjectConfiguration* configuration,
                                       const Bstr& portalUrl, const Bstr& itemId) {
  RETURN_HR_IF(E_INVALIDARG, !configuration);
  ComPtr<IJsonObject> admin;
  // The HRESULT is not looked at; success is judged by whether `admin` was filled. The argument
  // true asks for the description holding "sourceType" and "lodInfos", and false, further down,
  // for the one holding "tileInfo".
  ServiceDescriptionJson(context, configuration, true, admin);
  RETURN_HR_IF(E_FAIL, !admin);
  Bstr sourceType;
  // This test guards the fallback: a service of another kind is rejected before its Info or
  // Properties are changed.
  RETURN_HR_IF(E_FAIL, !detail::FindString(admin.Get(), u"sourceType", sourceType) ||
                           !EqualNoCase(sourceType.View(), u"TILEPACKAGE"));
  ComPtr<IJsonArray> levels = detail::FindArray(admin.Get(), u"lodInfos");
  RETURN_HR_IF(E_FAIL, !levels);
  // The starting values lie at opposite ends so that the first level read replaces them. Levels
  // "3", "0" and "12" end with `smallest` 0 and `largest` 12.
  LONGLONG smallest = 100;
  LONGLONG largest = 0;
  const LONG count = detail::ElementCount(levels.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> level = detail::ElementObject(levels.Get(), i);
    Bstr levelId;
    // Levels without an id are skipped, so one incomplete entry does not spoil the range.
    if (!level || !detail::FindNonEmptyString(level.Get(), u"levelID", levelId)) continue;
    const LONGLONG value = detail::DecimalInt64(levelId.Get());
    if (value < smallest) smallest = value;
    if (value > largest) largest = value;
  }
  Bstr format;
  ComPtr<IJsonObject> rest;
  // This second description is optional: without it, or without "tileInfo", `format` stays empty
  // and ImageFormat is left unset.
  ServiceDescriptionJson(context, configuration, false, rest);
  if (ComPtr<IJsonObject> tileInfo = rest ? detail::FindObject(rest.Get(), u"tileInfo") : nullptr) {
    detail::FindString(tileInfo.Get(), u"format", format);
  }
  ComPtr<IPropertySet> info;
  // A configuration that lacks this interface or has no Info is not an error; the levels are then
  // recorded nowhere, and the Properties are still built below.
  if (const ComPtr<IServerObjectConfiguration2> withInfo =
          TryAs<IServerObjectConfiguration2>(configuration)) {
    withInfo->get_Info(info.Put());
  }
  if (info) {
    // The lowest level of detail is the largest level number.
    info->SetProperty(Bstr(u"LowestLOD").Get(), Variant::FromInt32(static_cast<LONG>(largest)));
    // For levels 0 to 12, HighestLOD is therefore 0 and LowestLOD is 12.
    info->SetProperty(Bstr(u"HighestLOD").Get(), Variant::FromInt32(static_cast<LONG>(smallest)));
    if (!format.Empty()) {
      info->SetProperty(Bstr(u"ImageFormat").Get(), Variant::FromString(format.Get()));
    }
  }
  ComPtr<IJsonObject> mapServer;
  // The drawing settings sit in a separate file of the item, under "contents" and then
  // "documentInfo". The read is judged by `mapServer` being filled, and without that object the
  // fallback fails.
  ReadInfoFile(context, portalUrl, itemId,
               {u"servicedescriptions", u"mapserver", u"mapserver.json"}, mapServer);
  RETURN_HR_IF(E_FAIL, !mapServer);
  ComPtr<IJsonObject> contents = detail::FindObject(mapServer.Get(), u"contents");
  ComPtr<IJsonObject> document =
      contents ? detail::FindObject(contents.Get(), u"documentInfo") : nullptr;
  RETURN_HR_IF(E_FAIL, !document);
  // Ties the property to write to the member to read and to the text used when that member cannot
  // be read.
  struct Setting {
    const char16_t* property;
    const char16_t* member;
    const char16_t* fallback;
  };
  static constexpr Setting kSettings[] = {
      {constants::c_antialiasingMode, u"AntialiasingMode", u"Best"},
      {constants::c_textAntialiasingMode, u"TextAntialiasingMode", u"Force"},
      {constants::c_sourceType, u"sourceType", u"TILEPACKAGE"},
  };
  ComPtr<IPropertySet> properties;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PropertySet, properties.Put()));
  for (const Setting& setting : kSettings) {
    Bstr value;
    // If "AntialiasingMode" reads "Fast", that is what gets stored; if the member is missing,
    // "Best" is stored instead. Each of the three properties thus receives a value.
    if (!detail::FindString(document.Get(), setting.member, value)) value = Bstr(setting.fallback);
    RETURN_IF_FAILED(
        properties->SetProperty(Bstr(setting.property).Get(), Variant::FromString(value.Get())));
  }
  // Replaces the whole property set instead of merging, so properties the configuration had before
  // are no longer in it.
  return configuration->put_Properties(properties.Get());
}

// Works in stages: settle the item id, find the related item, choose which of the two holds the
// files, then read the stored configuration or fall back to the tile package description. The
// stored file yields a new object, whereas the fallback fills in and returns the configuration it
// worked on, which may be `given` itself.
HRESULT LHBServerObjectAdmin::GetItemServiceConfiguration(
    IServerObjectConfiguration* given, IServerObjectConfiguration** outConfiguration) try {
  RETURN_IF_FAILED(m_context.RequireRequester());
  RETURN_HR_IF(E_FAIL, !given || !outConfiguration);
  *outConfiguration = nullptr;
  ComPtr<IServerObjectConfiguration> configuration(given);
  ComPtr<ILHBServerObjectConfiguration> hosted =
      TryAs<ILHBServerObjectConfiguration>(configuration.Get());
  RETURN_HR_IF(E_FAIL, !hosted);
  Bstr itemId;
  hosted->get_ItemID(itemId.Put());
  // A configuration without an item id is looked up by name and type, and the one found takes the
  // place of `given` from here on. `hosted` has to be fetched again so that it refers to the same
  // object.
  if (itemId.Empty()) {
    Bstr name;
    Bstr type;
    configuration->get_Name(name.Put());
    configuration->get_TypeName(type.Put());
    ComPtr<IServerObjectConfiguration> found;
    RETURN_IF_FAILED(GetConfiguration(name.Get(), type.Get(), found.Put()));
    configuration = found;
    hosted = TryAs<ILHBServerObjectConfiguration>(configuration.Get());
    RETURN_HR_IF(E_FAIL, !hosted);
    hosted->get_ItemID(itemId.Put());
  }
  // Reached when even the looked-up item carried no id; every request below needs one.
  if (itemId.Empty()) return RefuseAnswerWithout(u"id");
  Bstr relatedId;
  bool isDefinition = false;
  // The lookup can succeed without delivering an id, hence the separate test for an empty one.
  RETURN_HR_IF(E_FAIL, FAILED(ltv::FindRelatedServiceDefinition(m_context, itemId.Get(), relatedId,
                                                                &isDefinition)) ||
                           relatedId.Empty());
  // Stored before the file is read, so that ConfigurationFromServiceConfiguration can copy it into
  // the new object. When `given` had an item id, this changes the caller's object.
  hosted->put_ServiceDefinitionItemID(relatedId.Get());
  // The files are read from the related item only if its type is "Service Definition"; otherwise
  // the service's own item is used.
  const Bstr& fileItem = isDefinition ? relatedId : itemId;
  Bstr portalUrl;
  RETURN_IF_FAILED(GetPortalUrl(portalUrl.Put()));
  ComPtr<IJsonObject> answer;
  const HRESULT read =
      ReadInfoFile(m_context, portalUrl, fileItem, {u"serviceconfiguration.json"}, answer);
  if (FAILED(read)) {
    // No service configuration: a tile package is described from its hosting server.
    if (FAILED(ReadTilePackageSettings(m_context, configuration.Get(), portalUrl, fileItem))) {
      // The caller gets the error of the first read, not that of the fallback, which was merely a
      // second attempt.
      return read;
    }
    *outConfiguration = configuration.Detach();
    return S_OK;
  }
  return ConfigurationFromServiceConfiguration(answer.Get(), configuration.Get(), outConfiguration);
} catch (...) {
  return HresultFromCaughtException();
}

// Always looks the service up by name and type, then reads "initialcachesettings.json" from the
// related item. Unlike GetItemServiceConfiguration it has no fallback: if the file cannot be read,
// the call fails.
HRESULT LHBServerObjectAdmin::GetInitialCacheSettings(BSTR name, BSTR type,
                                                      ISVCInitialCache** outSettings) try {
  RETURN_IF_FAILED(m_context.RequireRequester());
  RETURN_HR_IF(E_FAIL, !outSettings);
  *outSettings = nullptr;
  ComPtr<IServerObjectConfiguration> configuration;
  RETURN_IF_FAILED(GetConfiguration(name, type, configuration.Put()));
  const ComPtr<ILHBServerObjectConfiguration> hosted =
      TryAs<ILHBServerObjectConfiguration>(configuration.Get());
  RETURN_HR_IF(E_FAIL, !hosted);
  Bstr itemId;
  hosted->get_ItemID(itemId.Put());
  if (itemId.Empty()) return RefuseAnswerWithout(u"id");
  // The settings are read from the first related item, whatever its type.
  Bstr relatedId;
  // The null argument says the type is of no interest here, but an empty id is still refused
  // because it would leave a gap in the path below.
  RETURN_HR_IF(E_FAIL, FAILED(ltv::FindRelatedServiceDefinition(m_context, itemId.Get(), relatedId,
                                                                nullptr)) ||
                           relatedId.Empty());
  hosted->put_ServiceDefinitionItemID(relatedId.Get());
  Bstr portalUrl;
  RETURN_IF_FAILED(GetPortalUrl(portalUrl.Put()));
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.Send(portalUrl.ToString(),
                                  {.path = {u"sharing", u"content", u"items", relatedId.ToString(),
                                            u"info", u"initialcachesettings.json"}},
                                  answer));
  ComPtr<IServiceDefinitionIO> io;
  RETURN_HR_IF(E_FAIL, FAILED(BqCreateInstance(CLSID_ServiceDefinitionIO, io.Put())) || !io);
  // The reader fills `outSettings` directly, and its HRESULT is returned as it is.
  return io->ReadInitialCacheSettings(answer.Get(), outSettings);
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
