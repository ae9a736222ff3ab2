// MeridonAdminSystemSettings: system properties, log settings, config store, security config.
#include <iterator>
#include <string_view>
#include <utility>

#include "LTVClient/model/IMeridonServerConfigStore.h"
#include "LTVClient/model/IMeridonServerLicense.h"
#include "LTVClient/model/IMeridonServerLicenseItem.h"
#include "LTVClient/model/IMeridonServerLogSettings.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"
#include "servicedef/AdminServiceJson.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

// The system properties' answer while no site is bound (the result code E_PENDING).
static constexpr HRESULT kNotBoundYet = static_cast<HRESULT>(0x8000000AU);

static constexpr const char16_t* kSettingsNeeded = u"Settings to send are needed.";
static constexpr const char16_t* kPasswordNeedsHttps =
    u"A connection string that holds a password is sent only over https.";

// The configuration store's one named type.
static constexpr const char16_t* kFileSystemStore = u"FILESYSTEM";
// Used in both directions: ReadConfigStoreFromJson stores it for "FILESYSTEM", and EditConfigStore
// turns it back into that text.
static constexpr LONG kFileSystemStoreType = 0;

// The log levels by value; a text outside them reads as INFO, a value outside them is sent so.
static constexpr const char16_t* kLogLevels[] = {u"OFF",  u"SEVERE",  u"WARNING", u"INFO",
                                                 u"FINE", u"VERBOSE", u"DEBUG"};
// This is the index of INFO in kLogLevels and has to move with it when the table changes.
static constexpr LONG kInfoLevel = 3;

// The range is checked before the table is indexed, since the level comes from a caller's object:
// 4 gives "FINE", while -1 and 7 both give "INFO".
static const char16_t* LogLevelText(LONG level) {
  return level >= 0 && level < static_cast<LONG>(std::size(kLogLevels)) ? kLogLevels[level]
                                                                        : kLogLevels[kInfoLevel];
}

// The position in the table is the level, so the order of kLogLevels is part of what callers see:
// "debug" gives 6, and an unknown word gives 3.
static LONG LogLevelOfText(BSTR text) {
  for (LONG value = 0; value < static_cast<LONG>(std::size(kLogLevels)); ++value) {
    if (detail::EqualsNoCase(text, kLogLevels[value])) return value;
  }
  return kInfoLevel;
}

// Tries each start position and compares character by character in upper case. Looking for "PWD"
// in "x;Pwd=1" fails at positions 0 and 1 and succeeds at 2. An empty word is found in any text.
static bool ContainsNoCase(std::u16string_view text, std::u16string_view word) {
  if (word.size() > text.size()) return false;
  for (size_t at = 0; at + word.size() <= text.size(); ++at) {
    size_t i = 0;
    while (i < word.size() &&
           platform::WideToUpper(text[at + i]) == platform::WideToUpper(word[i])) {
      ++i;
    }
    if (i == word.size()) return true;
  }
  return false;
}

// Whether a configuration store's connection string carries a password in any of its forms
// (ENCRYPTED_PASSWORD holds PASSWORD).
static bool HoldsPassword(std::u16string_view connectionString) {
  // The words count wherever they stand, in a key or in a value, so "SERVER=pwd1" is also treated
  // as holding a password. The test leans towards asking for https.
  return ContainsNoCase(connectionString, u"PASSWORD") || ContainsNoCase(connectionString, u"PWD");
}

static bool IsHttpsUrl(std::u16string_view url) {
  static constexpr std::u16string_view kHttps = u"https://";
  return url.size() >= kHttps.size() && ContainsNoCase(url.substr(0, kHttps.size()), kHttps);
}

static void ReadConfigStoreFromJson(IJsonObject* json, IMeridonServerConfigStore* store) {
  Bstr text;
  // Any type other than "FILESYSTEM" leaves the store's type as the new object had it; no error
  // tells the caller that the word was unknown.
  if (detail::FindString(json, u"type", text) && detail::EqualsNoCase(text.Get(), kFileSystemStore)) {
    store->put_Type(kFileSystemStoreType);
  }
  if (detail::FindString(json, u"connectionString", text)) store->put_ConnectionString(text.Get());
  if (detail::FindString(json, u"class", text)) store->put_Class(text.Get());
}

// Reads only inside "settings"; empty texts leave their fields.
static void ReadLogSettingsFromJson(IJsonObject* json, IMeridonServerLogSettings* settings) {
  ComPtr<IJsonObject> inner = detail::FindObject(json, u"settings");
  if (!inner) return;
  Bstr text;
  LONG number = 0;
  // A missing or empty level keeps the object's own value, while a level that is present but
  // unknown becomes INFO.
  if (detail::FindNonEmptyString(inner.Get(), u"logLevel", text)) {
    settings->put_LogLevel(LogLevelOfText(text.Get()));
  }
  if (detail::FindNonEmptyString(inner.Get(), u"logDir", text)) settings->put_LogDir(text.Get());
  if (detail::FindLong(inner.Get(), u"maxFileSize", number)) settings->put_MaxFileSize(number);
  if (detail::FindLong(inner.Get(), u"maxLogFileAge", number)) settings->put_MaxLogFileAge(number);
}

// The log-settings form after "f" = "json"; a maximum age the object does not give is -1.
static std::vector<AdminField> LogSettingsFormFields(IMeridonServerLogSettings* settings) {
  Bstr logDir;
  // The starting value covers a getter that writes nothing: the form then says INFO.
  LONG level = kInfoLevel;
  LONG maxAge = -1;
  settings->get_LogDir(logDir.Put());
  settings->get_LogLevel(&level);
  // The value is set again on failure, because a getter may have written to the variable before it
  // failed.
  if (FAILED(settings->get_MaxLogFileAge(&maxAge))) maxAge = -1;
  // The form has these three fields. The maximum file size, which ReadLogSettingsFromJson reads,
  // is not sent, so changing it in the object does not change the site.
  return {{u"logDir", logDir.ToString()},
          {u"logLevel", LogLevelText(level)},
          {u"maxLogFileAge", platform::String::Format(u"%d", maxAge)}};
}

HRESULT MeridonServerObjectAdmin::GetSecurityConfig(IJsonObject** outConfig) try {
  if (!outConfig) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outConfig = nullptr;
  // Checked after the out pointer is cleared, so a caller without a bound site gets the error
  // together with NULL.
  RETURN_IF_FAILED(m_context.RequireRequester());
  ComPtr<IJsonObject> answer;
  // A changing request (a POST) to the path with its trailing slash: the form in which the site
  // hands out its security configuration. A success without an answer object is a success; the
  // out value then holds what the request component left (NULL).
  RETURN_IF_FAILED(m_context.Send({.path = {u"security", u"config"},
                                   .access = AdminAccess::Change,
                                   .answer = AdminAnswer::JsonIfAny,
                                   .trailingSlash = true},
                                  answer));
  *outConfig = answer.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetSystemProperties(IPropertySet** outProperties) try {
  if (!outProperties) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outProperties = nullptr;
  ComPtr<IPropertySet> properties;
  // Created before the site is asked, because the caller is to get a set even when the request
  // fails. When the creation itself fails, there is nothing to hand out and the pointer stays
  // NULL.
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PropertySet, properties.Put()));
  // The result is kept in hr and not returned at once; an early return would skip the hand-over
  // below. While no site is bound, the caller gets the pending code and an empty set.
  HRESULT hr = m_context.RequireRequester(kNotBoundYet);
  if (SUCCEEDED(hr)) {
    ComPtr<IJsonObject> answer;
    hr = m_context.SendForAnswer(
        AdminCall{.path = {u"system", u"properties"}, .trailingSlash = true}, nullptr, answer);
    // A failed conversion is reported through hr too, while the set still goes out with whatever
    // was put into it. Callers have to look at the result code and not only at the pointer.
    if (SUCCEEDED(hr)) hr = JsonToPropertySet(answer.Get(), properties.Get());
  }
  // The set goes out in every case, empty when nothing was read.
  *outProperties = properties.Detach();
  return hr;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::UpdateSystemProperties(IPropertySet* properties) try {
  if (!properties) return RefuseWith(E_INVALIDARG, refusal_texts::kProperties);
  RETURN_IF_FAILED(m_context.RequireRequester(kNotBoundYet));
  ComPtr<IJsonObject> json;
  // The whole set travels as one form field: it becomes a JSON object, then its text, and that
  // text is the value of "properties". A failure in either conversion ends the call before
  // anything is sent.
  RETURN_IF_FAILED(PropertySetToJson(properties, json.Put()));
  Bstr text;
  RETURN_IF_FAILED(json->ToText(0, text.Put()));
  return m_context.SendPlain(AdminCall{.path = {u"system", u"properties", u"update"},
                                       .access = AdminAccess::Change,
                                       .fields = {{u"properties", text.ToString()}},
                                       .trailingSlash = true});
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetLogSettings(IMeridonServerLogSettings** outSettings) try {
  if (!outSettings) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outSettings = nullptr;
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = {u"logs", u"settings"}, .trailingSlash = true}, nullptr, answer));
  ComPtr<IMeridonServerLogSettings> settings;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_MeridonServerLogSettings, settings.Put()));
  // The reader reports nothing, so an answer without "settings" still succeeds and gives an object
  // with the values it was created with.
  ReadLogSettingsFromJson(answer.Get(), settings.Get());
  *outSettings = settings.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::EditLogSettings(IMeridonServerLogSettings* settings) try {
  if (!settings) return RefuseWith(E_FAIL, kSettingsNeeded);
  // The getters run while the form is built, before the request goes out. Their failures do not
  // stop the edit; the starting values in LogSettingsFormFields are sent instead.
  return m_context.SendPlain(AdminCall{.path = {u"logs", u"settings", u"edit"},
                                       .access = AdminAccess::Change,
                                       .fields = LogSettingsFormFields(settings),
                                       .trailingSlash = true});
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetConfigStore(IMeridonServerConfigStore** outStore) try {
  if (!outStore) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outStore = nullptr;
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = {u"system", u"configstore"}, .trailingSlash = true}, nullptr, answer));
  ComPtr<IMeridonServerConfigStore> store;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_MeridonServerConfigStore, store.Put()));
  // Members that the answer lacks leave the new store's fields alone and do not make the call
  // fail.
  ReadConfigStoreFromJson(answer.Get(), store.Get());
  *outStore = store.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::EditConfigStore(IMeridonServerConfigStore* store) try {
  if (!store) return RefuseWith(E_FAIL, kSettingsNeeded);
  // -1 differs from kFileSystemStoreType on purpose: if the getter writes nothing, the store is
  // not sent as "FILESYSTEM" by accident, which a start at 0 would cause.
  LONG type = -1;
  Bstr connectionString;
  store->get_Type(&type);
  store->get_ConnectionString(connectionString.Put());
  // A password in the connection string never travels in the clear.
  if (HoldsPassword(connectionString.View()) && !IsHttpsUrl(m_context.AdminUrl())) {
    return RefuseWith(E_ACCESSDENIED, kPasswordNeedsHttps);
  }
  // Type 0 is sent as "FILESYSTEM", any other value as an empty text. "move" is sent as "on" with
  // each edit; callers have no way to choose it.
  return m_context.SendPlain(
      AdminCall{.path = {u"system", u"configstore", u"edit"},
                .access = AdminAccess::Change,
                .fields = {{u"type", type == kFileSystemStoreType ? kFileSystemStore : u""},
                           {u"connectionString", connectionString.ToString()},
                           {u"move", u"on"}},
                .trailingSlash = true});
} catch (...) {
  return HresultFromCaughtException();
}

// One licence item from "name", "version" and "expiration" (each when present).
static HRESULT LicenseItemFromJson(IJsonObject* json, IMeridonServerLicenseItem** outItem) {
  RETURN_HR_IF(E_INVALIDARG, !json);
  RETURN_IF_NULL_ARG(outItem);
  *outItem = nullptr;
  ComPtr<IMeridonServerLicenseItem> item;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_MeridonServerLicenseItem, item.Put()));
  Bstr text;
  if (detail::FindString(json, u"name", text)) item->put_Name(text.Get());
  if (detail::FindString(json, u"version", text)) item->put_Version(text.Get());
  double expiration = 0;
  // The expiration is passed on as a double inside a VARIANT. When the member is missing the
  // setter is not called, so the starting 0 never reaches the item as if it were a date.
  if (detail::FindDouble(json, u"expiration", expiration)) {
    item->put_Expiration(Variant::FromDouble(expiration));
  }
  *outItem = item.Detach();
  return S_OK;
}

static void ReadLicenseFromJson(IJsonObject* json, IMeridonServerLicense* license) {
  using Setter = HRESULT (IMeridonServerLicense::*)(IMeridonServerLicenseItem*);
  // Ties each single licence part to its setter; the loop below handles all rows alike, and a part
  // that is missing or cannot be read is left out without failing the licence.
  static const std::pair<const char16_t*, Setter> kItems[] = {
      {u"edition", &IMeridonServerLicense::put_Edition},
      {u"level", &IMeridonServerLicense::put_Level},
      {u"datafeature", &IMeridonServerLicense::put_DataFeature}};
  for (const auto& [name, setter] : kItems) {
    ComPtr<IJsonObject> member = detail::FindObject(json, name);
    ComPtr<IMeridonServerLicenseItem> item;
    if (member && SUCCEEDED(LicenseItemFromJson(member.Get(), item.Put()))) {
      (license->*setter)(item.Get());
    }
  }
  // A licence without "extensions" has none.
  ComPtr<IJsonArray> extensions = detail::FindArray(json, u"extensions");
  if (!extensions) return;
  const LONG count = detail::ElementCount(extensions.Get());
  // Elements that are not objects, or whose item cannot be created, are passed over, so the
  // licence may hold fewer extensions than the array has elements.
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> element = detail::ElementObject(extensions.Get(), i);
    ComPtr<IMeridonServerLicenseItem> item;
    if (element && SUCCEEDED(LicenseItemFromJson(element.Get(), item.Put()))) {
      license->AddExtension(item.Get());
    }
  }
}

// The out pointer is written only on success and is not cleared on failure. KeptSiteLicense::Get
// relies on this to keep its member empty after a failed read.
HRESULT ReadSiteLicense(MeridonRestAdminContext& context, IMeridonServerLicense** outLicense) try {
  if (!outLicense) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(context.SendForAnswer(
      AdminCall{.path = {u"system", u"licenses"}, .trailingSlash = true}, nullptr, answer));
  ComPtr<IMeridonServerLicense> license;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_MeridonServerLicense, license.Put()));
  ReadLicenseFromJson(answer.Get(), license.Get());
  *outLicense = license.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT KeptSiteLicense::Get(MeridonRestAdminContext& context,
                             IMeridonServerLicense** outLicense) {
  RETURN_IF_NULL_ARG(outLicense);
  // The site is asked only while no licence is kept. A failed read leaves m_license empty, so the
  // caller gets NULL with S_OK and the next call asks again.
  if (!m_license) ReadSiteLicense(context, m_license.Put());
  *outLicense = ComPtr<IMeridonServerLicense>(m_license).Detach();
  return S_OK;
}

HRESULT MeridonServerObjectAdmin::GetUserPrivilege(BSTR user, LONG* outPrivilege) try {
  if (!outPrivilege) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  if (!user || !*user) return RefuseWith(E_INVALIDARG, refusal_texts::kName);
  // The site takes the user first and "f" after it.
  ComPtr<IRequestParameterList> parameters;
  // The parameters go in as a ready-made list, because their order matters here and the fields of
  // an AdminCall are not used for it.
  RETURN_IF_FAILED(OrderedFieldList({{u"username", user}, {u"f", u"json"}}, parameters));
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = {u"security", u"users", u"getPrivilege"}, .access = AdminAccess::Change},
      nullptr, answer, false, parameters.Get()));
  Bstr privilege;
  // An answer without a privilege is an error of its own, apart from a privilege with an unknown
  // name, which is refused at the end.
  if (!detail::FindNonEmptyString(answer.Get(), u"privilege", privilege)) {
    return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
  }
  // The position is the value the caller gets: ACCESS is 0, PUBLISH 1 and ADMINISTER 2, so new
  // words may only be added at the end.
  static constexpr const char16_t* kPrivileges[] = {u"ACCESS", u"PUBLISH", u"ADMINISTER"};
  for (LONG value = 0; value < static_cast<LONG>(std::size(kPrivileges)); ++value) {
    if (detail::EqualsNoCase(privilege.Get(), kPrivileges[value])) {
      *outPrivilege = value;
      return S_OK;
    }
  }
  // An unknown word fails instead of falling back to a default as the log levels do, since a
  // guessed privilege could grant too much. The out value is left unwritten.
  return RefuseWith(E_FAIL, refusal_texts::kPrivilege);
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
