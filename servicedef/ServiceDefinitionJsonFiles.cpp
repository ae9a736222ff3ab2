// ServiceDefinitionIO: "serviceconfiguration.json" and "initialcachesettings.json", and the JSON
// file plumbing the side files share.
#include "servicedef/ServiceDefinitionIO.h"

#include <string>

#include "LTVClient/servicedef/ISVCInitialCacheInfo.h"
#include "LTVClient/servicedef/ISVCInitialCacheInfos.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IExtent.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonReader.h"
#include "platform/data/IJsonWriter.h"
#include "platform/data/StreamComponents.h"
#include "platform/http/ServiceUtilities.h"
#include "servicedef/DefinitionFiles.h"
#include "servicedef/ServiceDefinitionTexts.h"

namespace ltv {

namespace detail {

// Turns the service configuration and the initial cache settings into JSON files and back. Writers
// build an object tree and hand it to WriteJsonFile; readers get a tree from ReadJsonFile and pick
// its members by name. The configuration is converted by m_configurationHelper in both directions,
// and its string members are scrubbed of clear passwords before writing. Cache settings are mapped
// member by member, where some gaps fail the read and others take a default. The static helpers
// without a try block rely on their callers to turn exceptions into HRESULTs.
HRESULT WriteJsonFile(IJsonObject* root, const std::u16string& path) try {
  ComPtr<IFileStream> file;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_FileStream, file.Put()));
  RETURN_IF_FAILED(file->Open(Bstr(path).Get(), FILESTREAM_MODE_WRITE));
  ComPtr<IJsonWriter> writer;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonWriter, writer.Put()));
  RETURN_IF_FAILED(writer->SetOutput(file.Get()));
  return root->Write(0, writer.Get());
} catch (...) {
  return HresultFromCaughtException();
}

// The chain is file, reader, object: each stage is connected before Load pulls the text through.
// The tree is built in a local pointer and handed out after a successful load, so a failed parse
// returns null.
HRESULT ReadJsonFile(const std::u16string& path, IJsonObject** outRoot) try {
  RETURN_IF_NULL_ARG(outRoot);
  *outRoot = nullptr;
  ComPtr<IFileStream> file;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_FileStream, file.Put()));
  RETURN_IF_FAILED(file->Open(Bstr(path).Get(), FILESTREAM_MODE_READ));
  ComPtr<IJsonReader> reader;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonReader, reader.Put()));
  RETURN_IF_FAILED(reader->SetInput(Variant::FromUnknown(file.Get())));
  ComPtr<IJsonObject> root;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, root.Put()));
  RETURN_IF_FAILED(root->Load(reader.Get()));
  *outRoot = root.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Compares the whole key, without letter case and with outer spaces removed. " Pwd " matches,
// while ENCRYPTED_PASSWORD does not, since a longer key that merely contains the word is a
// different one.
static bool IsClearPasswordKey(std::u16string_view key) {
  while (!key.empty() && key.front() == u' ') key.remove_prefix(1);
  while (!key.empty() && key.back() == u' ') key.remove_suffix(1);
  const std::u16string text(key);
  return platform::WideCompareNoCase(text.c_str(), u"PASSWORD") == 0 ||
         platform::WideCompareNoCase(text.c_str(), u"PWD") == 0;
}

// Looks for a clear password key among the pairs separated by semicolons and returns the text
// unchanged if there is none. For "SERVER=a;PWD=b" the first pair ends at 8 and has the key
// SERVER; the second starts at 9, has the key PWD and triggers the removal.
std::u16string WithoutClearPassword(std::u16string_view text) {
  for (std::size_t start = 0; start < text.size();) {
    // The last pair has no semicolon, so the search gives npos and the end is clamped to the
    // text's length; the next start then lies past it and ends the loop.
    const std::size_t end = std::min(text.find(u';', start), text.size());
    const std::u16string_view pair = text.substr(start, end - start);
    const std::size_t equals = pair.find(u'=');
    // A piece without an equals sign has no key and is skipped, so ordinary text containing the
    // word is not touched.
    if (equals != std::u16string_view::npos && IsClearPasswordKey(pair.substr(0, equals))) {
      // One match is enough: the helper gets the whole text, not just this pair, so scanning the
      // rest would add nothing.
      return platform::ServiceUtilities::RemoveConnectionStringCredentials(text);
    }
    start = end + 1;
  }
  return std::u16string(text);
}

// Declared ahead because objects and arrays can nest in each other and the two functions call one
// another.
static HRESULT RemoveClearPasswordsInArray(IJsonArray* array);

// The scrubbed text of a string value; true when it changed.
static bool Scrubbed(BSTR value, std::u16string& outText) {
  // A null string counts as empty. The length comes from the BSTR itself, so embedded null
  // characters do not cut the text short.
  const std::u16string_view text =
      value ? std::u16string_view(value, SysStringLen(value)) : std::u16string_view();
  outText = WithoutClearPassword(text);
  return outText != text;
}

// Walks the tree depth first and changes it in place, so the caller's object is the one that ends
// up scrubbed. Numbers, booleans and nulls are passed over.
HRESULT RemoveClearPasswords(IJsonObject* json) try {
  RETURN_IF_NULL_ARG(json);
  LONG count = 0;
  RETURN_IF_FAILED(json->get_MemberCount(&count));
  for (LONG i = 0; i < count; ++i) {
    Bstr name;
    Variant value;
    if (FAILED(json->GetMember(i, name.Put(), value.Put()))) continue;
    if (value.vt == VT_BSTR) {
      std::u16string text;
      // An unchanged string is not replaced, so its member keeps its position.
      if (!Scrubbed(value.bstrVal, text)) continue;
      // Replacing a member moves it to the end: the next member now has this index, and the
      // replaced one needs no second look.
      RETURN_IF_FAILED(json->RemoveMember(name.Get()));
      RETURN_IF_FAILED(json->AddString(name.Get(), Bstr(text).Get()));
      // Both steps are needed. With members A, B, C and a change to A at index 0, the order
      // becomes B, C, A; i returns to 0 and count drops to 2, so B and C are visited and A is not.
      // Without the first, B would be skipped.
      --i;
      --count;
    } else if (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) {
      // Reading punkVal is valid for VT_DISPATCH as well: the two pointers share the variant's
      // storage and IDispatch derives from IUnknown.
      if (const auto object = ComPtr<IUnknown>(value.punkVal).TryAs<IJsonObject>()) {
        RETURN_IF_FAILED(RemoveClearPasswords(object.Get()));
      } else if (const auto array = ComPtr<IUnknown>(value.punkVal).TryAs<IJsonArray>()) {
        RETURN_IF_FAILED(RemoveClearPasswordsInArray(array.Get()));
      }
    }
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Elements are not removed or added at this level, so unlike the object walk the index and count
// need no correction.
static HRESULT RemoveClearPasswordsInArray(IJsonArray* array) try {
  LONG count = 0;
  RETURN_IF_FAILED(array->get_Count(&count));
  for (LONG i = 0; i < count; ++i) {
    Variant value;
    if (FAILED(array->GetElement(i, value.Put()))) continue;
    if (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) {
      if (const auto object = ComPtr<IUnknown>(value.punkVal).TryAs<IJsonObject>()) {
        RETURN_IF_FAILED(RemoveClearPasswords(object.Get()));
      } else if (const auto inner = ComPtr<IUnknown>(value.punkVal).TryAs<IJsonArray>()) {
        RETURN_IF_FAILED(RemoveClearPasswordsInArray(inner.Get()));
      }
    }
    // A bare connection string as an array element does not occur in the admin form; such
    // elements are left as they are.
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace detail

// The configuration takes two conversions, first to a server object configuration and then to
// JSON, which yields the folder name apart from the service. The file keeps them side by side as
// "folderName" and "service".
HRESULT ServiceDefinitionIO::WriteServiceConfigurationFile(ISVCConfiguration* configuration,
                                                           LONG serverType,
                                                           const std::u16string& path) try {
  RETURN_HR_IF(E_UNEXPECTED, !m_configurationHelper);
  ComPtr<IServerObjectConfiguration> serverConfiguration;
  RETURN_IF_FAILED(m_configurationHelper->CreateServerObjectConfiguration(
      configuration, serverType, serverConfiguration.Put()));
  Bstr folder;
  ComPtr<IJsonObject> service;
  RETURN_IF_FAILED(m_configurationHelper->ConfigurationToJSON(serverConfiguration.Get(),
                                                              folder.Put(), service.Put()));
  // This has to come before WriteJsonFile, because the scrubbing works on the tree in memory and
  // not on the file.
  RETURN_IF_FAILED(detail::RemoveClearPasswords(service.Get()));
  ComPtr<IJsonObject> root;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, root.Put()));
  // A null folder name is written as an empty string, so the member is present with a string
  // value.
  root->AddString(InlineBstr(u"folderName").Get(), folder.Get() ? folder.Get() : Bstr(u"").Get());
  root->AddObject(InlineBstr(u"service").Get(), service.Get());
  return detail::WriteJsonFile(root.Get(), path);
} catch (...) {
  return HresultFromCaughtException();
}

// Reverses the writer's two conversions: JSON to server object configuration, then to the
// configuration the manifest holds.
HRESULT ServiceDefinitionIO::ReadServiceConfigurationFile(
    const std::u16string& path, ISVCConfiguration** outConfiguration) try {
  RETURN_IF_NULL_ARG(outConfiguration);
  *outConfiguration = nullptr;
  RETURN_HR_IF(E_UNEXPECTED, !m_configurationHelper);
  ComPtr<IJsonObject> root;
  RETURN_IF_FAILED(detail::ReadJsonFile(path, root.Put()));
  Bstr folder;
  VARIANT_BOOL found = VARIANT_FALSE;
  // The folder name is optional and becomes an empty string when it is absent or not readable as a
  // string.
  if (FAILED(root->GetString(InlineBstr(u"folderName").Get(), folder.Put(), &found)) || !found) {
    folder = Bstr(u"");
  }
  ComPtr<IJsonObject> service;
  found = VARIANT_FALSE;
  // The service object is required; a lookup that fails, finds nothing or yields null is reported
  // as a bad configuration file.
  if (FAILED(root->GetObject(InlineBstr(u"service").Get(), service.Put(), &found)) || !found ||
      !service) {
    return Fail(E_INVALIDARG, sdtext::kBadServiceConfiguration);
  }
  ComPtr<IServerObjectConfiguration> serverConfiguration;
  RETURN_IF_FAILED(m_configurationHelper->ConfigurationFromJSON(
      service.Get(), folder.Get() ? folder.Get() : Bstr(u"").Get(), 0, serverConfiguration.Put()));
  return m_configurationHelper->CreateSVCConfiguration(serverConfiguration.Get(), 0,
                                                       outConfiguration);
} catch (...) {
  return HresultFromCaughtException();
}

// One level object of "lodInfos", with the writer's start values where a getter fails.
static HRESULT WriteLevel(ISVCInitialCacheInfo* info, IJsonArray* levels) {
  ComPtr<IJsonObject> level;
  RETURN_IF_FAILED(levels->AddNewObject(level.Put()));
  LONG id = 1;
  double scale = 1.0;
  double size = 1.0;
  Bstr tiles{u""};
  VARIANT_BOOL statistical = VARIANT_FALSE;
  // The start value is set again after a failure, because a getter may have altered its output
  // before failing.
  if (FAILED(info->get_LevelID(&id))) id = 1;
  if (FAILED(info->get_Scale(&scale))) scale = 1.0;
  if (FAILED(info->get_Size(&size))) size = 1.0;
  if (FAILED(info->get_NumberOfTilesText(tiles.Put())) || !tiles.Get()) tiles = Bstr(u"");
  if (FAILED(info->get_IsStatisticalEstimate(&statistical))) statistical = VARIANT_FALSE;
  level->AddLong(InlineBstr(u"level").Get(), id);
  level->AddDouble(InlineBstr(u"scale").Get(), scale);
  level->AddDouble(InlineBstr(u"estimatedSizeInMB").Get(), size);
  level->AddString(InlineBstr(u"estimatedNumberOfTiles").Get(), tiles.Get());
  level->AddBoolean(InlineBstr(u"isStatisticalEstimate").Get(), statistical);
  return S_OK;
}

// Builds the whole tree first and opens the file last, so a failure while collecting values leaves
// an existing file untouched.
HRESULT ServiceDefinitionIO::WriteInitialCacheSettingsFile(ISVCInitialCache* settings,
                                                           const std::u16string& path) try {
  RETURN_HR_IF(E_INVALIDARG, !settings);
  ComPtr<IJsonObject> root;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, root.Put()));
  LONG method = 0;
  settings->get_CacheMethod(&method);
  // Two words stand for all methods: 0 is "automatic" and anything else is "manual". The reader
  // turns "manual" into 1, so a method of 2 would come back as 1.
  root->AddString(InlineBstr(u"buildCache").Get(),
                  InlineBstr(method == 0 ? u"automatic" : u"manual").Get());
  VARIANT_BOOL isFullExtent = VARIANT_FALSE;
  ComPtr<IExtent> extent;
  settings->get_Extent(&isFullExtent, extent.Put());
  // Without an extent the member is left out, which the reader accepts. When it is written, all
  // four coordinates are present, as the reader requires.
  if (extent) {
    ComPtr<IJsonObject> box;
    RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, box.Put()));
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    if (FAILED(extent->get_XMin(&xMin))) xMin = 0;
    if (FAILED(extent->get_YMin(&yMin))) yMin = 0;
    if (FAILED(extent->get_XMax(&xMax))) xMax = 0;
    if (FAILED(extent->get_YMax(&yMax))) yMax = 0;
    box->AddDouble(InlineBstr(u"xmin").Get(), xMin);
    box->AddDouble(InlineBstr(u"ymin").Get(), yMin);
    box->AddDouble(InlineBstr(u"xmax").Get(), xMax);
    box->AddDouble(InlineBstr(u"ymax").Get(), yMax);
    box->AddBoolean(InlineBstr(u"isFullExtent").Get(), isFullExtent);
    root->AddObject(InlineBstr(u"extent").Get(), box.Get());
  }
  Bstr featureClass;
  settings->get_ExtentsSourceFeatureClass(featureClass.Put());
  // An empty name is omitted, not written as an empty string.
  if (!featureClass.Empty()) {
    root->AddString(InlineBstr(u"extentsSourceFeatureClass").Get(), featureClass.Get());
  }
  ComPtr<IJsonArray> levels;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonArray, levels.Put()));
  ComPtr<ISVCInitialCacheInfos> infos;
  settings->get_InitialCacheInfos(infos.Put());
  LONG count = 0;
  if (infos && SUCCEEDED(infos->Count(&count))) {
    for (LONG i = 0; i < count; ++i) {
      ComPtr<ISVCInitialCacheInfo> info;
      // An element that cannot be fetched is left out, so the file can hold fewer levels than the
      // collection counts.
      if (FAILED(infos->Element(i, info.Put())) || !info) continue;
      RETURN_IF_FAILED(WriteLevel(info.Get(), levels.Get()));
    }
  }
  // Written even when there are no levels: the reader fails without "lodInfos" but accepts an
  // empty array.
  root->AddArray(InlineBstr(u"lodInfos").Get(), levels.Get());
  return detail::WriteJsonFile(root.Get(), path);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT ServiceDefinitionIO::ReadInitialCacheSettingsFile(BSTR path,
                                                          ISVCInitialCache** outSettings) try {
  RETURN_IF_NULL_ARG(outSettings);
  *outSettings = nullptr;
  ComPtr<IJsonObject> root;
  RETURN_IF_FAILED(detail::ReadJsonFile(std::u16string(Bstr(path).View()), root.Put()));
  return ReadInitialCacheSettings(root.Get(), outSettings);
} catch (...) {
  return HresultFromCaughtException();
}

// A value that must be present: E_FAIL when the lookup fails or finds nothing.
static HRESULT RequiredDouble(IJsonObject* json, const OLECHAR* name, double& outValue) {
  VARIANT_BOOL found = VARIANT_FALSE;
  const HRESULT hr = json->GetDouble(InlineBstr(name).Get(), &outValue, &found);
  // A successful lookup that found nothing is a failure here as well, so callers need a single
  // check.
  return SUCCEEDED(hr) && found ? S_OK : E_FAIL;
}

// The extent of the settings; E_FAIL when a coordinate is missing.
static HRESULT ReadExtent(IJsonObject* box, ISVCInitialCache* settings) {
  ComPtr<IExtent> extent;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_Extent, extent.Put()));
  double value = 0;
  // One variable serves all four coordinates in turn, so each value must be stored before the next
  // lookup overwrites it.
  RETURN_IF_FAILED(RequiredDouble(box, u"xmin", value));
  extent->put_XMin(value);
  RETURN_IF_FAILED(RequiredDouble(box, u"ymin", value));
  extent->put_YMin(value);
  RETURN_IF_FAILED(RequiredDouble(box, u"xmax", value));
  extent->put_XMax(value);
  RETURN_IF_FAILED(RequiredDouble(box, u"ymax", value));
  extent->put_YMax(value);
  VARIANT_BOOL isFullExtent = VARIANT_FALSE;
  VARIANT_BOOL found = VARIANT_FALSE;
  // This flag is optional, unlike the coordinates, and counts as false when missing.
  if (FAILED(box->GetBoolean(InlineBstr(u"isFullExtent").Get(), &isFullExtent, &found)) || !found) {
    isFullExtent = VARIANT_FALSE;
  }
  settings->put_Extent(isFullExtent, extent.Get());
  return S_OK;
}

// One level of "lodInfos"; S_FALSE for an element without "level" or "scale".
static HRESULT ReadLevel(IJsonObject* level, ISVCInitialCacheInfos* infos) {
  LONG id = 0;
  double scale = 0;
  VARIANT_BOOL found = VARIANT_FALSE;
  // S_FALSE is a success code, so the caller's RETURN_IF_FAILED lets it through and the loop goes
  // on to the next element. A faulty level is dropped without failing the file.
  if (FAILED(level->GetLong(InlineBstr(u"level").Get(), &id, &found)) || !found) return S_FALSE;
  if (FAILED(RequiredDouble(level, u"scale", scale))) return S_FALSE;
  Bstr tiles;
  found = VARIANT_FALSE;
  if (FAILED(level->GetString(InlineBstr(u"estimatedNumberOfTiles").Get(), tiles.Put(), &found)) ||
      !found || !tiles.Get()) {
    tiles = Bstr(u"");
  }
  double size = 0;
  // The size is an estimate and may be missing; it then becomes 0, where the writer's own fallback
  // is 1.
  if (FAILED(RequiredDouble(level, u"estimatedSizeInMB", size))) size = 0;
  VARIANT_BOOL statistical = VARIANT_FALSE;
  found = VARIANT_FALSE;
  if (FAILED(level->GetBoolean(InlineBstr(u"isStatisticalEstimate").Get(), &statistical, &found)) ||
      !found) {
    statistical = VARIANT_FALSE;
  }
  ComPtr<ISVCInitialCacheInfo> info;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_SVCInitialCacheInfo, info.Put()));
  info->put_LevelID(id);
  info->put_Scale(scale);
  info->put_Size(size);
  info->put_NumberOfTilesText(tiles.Get());
  info->put_IsStatisticalEstimate(statistical);
  // A failure to add is a real error and ends the read, unlike the skipped levels above.
  return infos->Add(info.Get());
}

// Fills a new settings object from JSON that is already parsed, so it serves both the file reader
// and callers with an object in hand. "lodInfos" is required, and an extent that is present must
// be complete; the other members are optional.
HRESULT ServiceDefinitionIO::ReadInitialCacheSettings(IJsonObject* json,
                                                      ISVCInitialCache** outSettings) try {
  RETURN_HR_IF(E_INVALIDARG, !json);
  RETURN_IF_NULL_ARG(outSettings);
  *outSettings = nullptr;
  ComPtr<ISVCInitialCache> settings;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_SVCInitialCache, settings.Put()));
  Bstr method;
  VARIANT_BOOL found = VARIANT_FALSE;
  if (SUCCEEDED(json->GetString(InlineBstr(u"buildCache").Get(), method.Put(), &found)) && found) {
    // The comparison ignores letter case. Any text other than "automatic", an empty one included,
    // gives 1; if the member is absent, the new object's own method stays.
    settings->put_CacheMethod(
        platform::WideCompareNoCase(method.Get() ? method.Get() : u"", u"automatic") == 0 ? 0 : 1);
  }
  ComPtr<IJsonObject> box;
  found = VARIANT_FALSE;
  if (SUCCEEDED(json->GetObject(InlineBstr(u"extent").Get(), box.Put(), &found)) && found && box) {
    // A missing extent is accepted, but one that lacks a coordinate fails the whole read.
    RETURN_IF_FAILED(ReadExtent(box.Get(), settings.Get()));
  }
  Bstr featureClass;
  found = VARIANT_FALSE;
  if (SUCCEEDED(json->GetString(InlineBstr(u"extentsSourceFeatureClass").Get(), featureClass.Put(),
                                &found)) &&
      found) {
    settings->put_ExtentsSourceFeatureClass(featureClass.Get());
  }
  ComPtr<ISVCInitialCacheInfos> infos;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_SVCInitialCacheInfos, infos.Put()));
  ComPtr<IJsonArray> levels;
  found = VARIANT_FALSE;
  if (FAILED(json->GetArray(InlineBstr(u"lodInfos").Get(), levels.Put(), &found)) || !found ||
      !levels) {
    return E_FAIL;
  }
  LONG count = 0;
  RETURN_IF_FAILED(levels->get_Count(&count));
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> level;
    found = VARIANT_FALSE;
    // An element that is not an object is skipped, so one stray entry does not cost the remaining
    // levels.
    if (FAILED(levels->GetObject(i, level.Put(), &found)) || !found || !level) continue;
    RETURN_IF_FAILED(ReadLevel(level.Get(), infos.Get()));
  }
  // The list is attached once it is filled, and the settings are handed out after that, so a
  // caller does not receive half-read settings.
  settings->put_InitialCacheInfos(infos.Get());
  *outSettings = settings.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
