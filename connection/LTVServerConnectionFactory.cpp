// LTVServerConnectionFactory: Open with its recoveries, the cache, remembered credentials.
#include "connection/LTVServerConnectionFactory.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "LTVClient/ResultCodes.h"
#include "LTVClient/connection/ILTVConnectionCacheImpl.h"
#include "LTVClient/connection/ILTVServerConnection.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/connection/ISecurityDialogImpl.h"
#include "connection/AdminRequest.h"
#include "connection/ConnectionFile.h"
#include "connection/ConnectionProperties.h"
#include "connection/ConnectionString.h"
#include "connection/LocalMachine.h"
#include "connection/RestServerInfo.h"
#include "connection/UserInterfaceGate.h"
#include "frame/Bstr.h"
#include "frame/ComponentModule.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/StringIds.h"
#include "platform/com/ComApi.h"
#include "platform/core/HxCoreUtil.h"
#include "platform/data/IJsonObject.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/IHttpResponse.h"
#include "platform/http/IProxyCredentialsStore.h"
#include "platform/http/PortalSignIn.h"
#include "platform/http/RedirectPolicy.h"
#include "platform/http/SecretText.h"
#include "platform/http/ServiceUtilities.h"
#include "platform/ui/ComponentLocator.h"

namespace ltv {

using platform::String;
namespace keys = connection_keys;

// Opens server connections and recovers from the connect failures that a user or a redirect can
// resolve. A caller's property set is completed with remembered credentials and defaults, then
// looked up in the connection cache, and only a miss leads to a new connection. The connect loop
// changes that same set after each recovery and hands it to the connection again before retrying.
// Credentials, cancellations and insecure-token answers are shared by the whole process behind one
// lock, while the cache and the last decrypted password belong to the factory object. The
// remaining entry points build property sets from connection files, the portal sign-in or the
// environment of a server process.
static constexpr LONG kBinaryMessageFormat = 2;
// Replaces whatever timeout the set holds when an in-server connection name is made; the factory's
// default timeout plays no part there.
static constexpr LONG kInServerHttpTimeout = 600;
// Counts reconnects after a redirect, not probes: with 5 here, one Open makes at most six connects
// before the certificate and credential steps.
static constexpr int kMaxRedirections = 5;
// Bounds the recovery loop, because the dialogs can succeed again and again while the server keeps
// refusing what was entered.
static constexpr int kMaxHandledRounds = 20;
static constexpr int kIdYes = 6;
// Yes and No buttons, exclamation icon, No as the default button.
static constexpr UINT kInsecureQuestionStyle = 0x134;
static constexpr LONG kTimedNoticeWarning = 2;
// 60000 milliseconds is one minute on screen.
static constexpr LONG kTimedNoticeMilliseconds = 60000;

static constexpr const OLECHAR* kRedirectionFailed = u"Redirection failed.";

// The process-wide memory behind the prompts; every access holds `lock`. Records are shared so
// that one an Open still uses stays valid when another thread forgets it.
struct RememberedCredentials {
  // Recursive, so a thread that already holds it may take it again. That matters because the
  // insecure-token question is shown while the lock is held.
  std::recursive_mutex lock;
  // A record's index here is also its index in userKeys and the number stored in positionsByUser,
  // so adding, moving or removing a record must update all three under the same lock.
  std::vector<std::shared_ptr<InternetConnectionParameters>> records;
  // Servers whose insecure token-service URL the user allowed, by record URL.
  std::map<String, bool> insecureTokenUrlAnswers;

  // A record matches only a user equal to its initial or current user without regard to letter
  // case, so the positions of the records are filed under both folded names: a lookup visits
  // only the records of its user, in the order of `records`, and finds what a walk would find.
  std::unordered_map<std::u16string, std::set<std::size_t>> positionsByUser;
  // The folded initial and current user each record is filed under, at its position.
  std::vector<std::pair<std::u16string, std::u16string>> userKeys;

  // The positions that may match `user`, in order; NULL when none can.
  const std::set<std::size_t>* Candidates(std::u16string_view user) const {
    // The lookup has to fold the user exactly as File does, or records would be missed. The
    // returned pointer leads into the map and dies when Unfile removes the last position of that
    // user.
    const auto found = positionsByUser.find(FoldNoCase(user));
    return found == positionsByUser.end() ? nullptr : &found->second;
  }
  // Files one record under both of its users. For a record at position 2 that began without a user
  // and was then given "anna", position 2 goes into the set for the empty text and into the set
  // for "anna".
  void File(std::size_t position) {
    String initialUser;
    String currentUser;
    records[position]->GetUsers(initialUser, currentUser);
    std::pair<std::u16string, std::u16string> keys{FoldNoCase(initialUser),
                                                   FoldNoCase(currentUser)};
    // Grows only when the position is new; filing again after a change of users reuses the slot.
    if (userKeys.size() <= position) userKeys.resize(position + 1);
    // The keys are kept beside the record because its users may change later, and Unfile must find
    // the sets under which it was filed before that change.
    userKeys[position] = std::move(keys);
    positionsByUser[userKeys[position].first].insert(position);
    // With equal initial and current users this inserts the same position into the same set again,
    // which changes nothing.
    positionsByUser[userKeys[position].second].insert(position);
  }
  // Works from the stored keys and not from the record's present users, so it also undoes a filing
  // whose users have since changed.
  void Unfile(std::size_t position) {
    // A position that was never given keys has nothing to undo; the rollback in
    // FindOrCreateConnectParameters can arrive here in that state.
    if (position >= userKeys.size()) return;
    for (const std::u16string* key : {&userKeys[position].first, &userKeys[position].second}) {
      const auto entry = positionsByUser.find(*key);
      // When both keys are equal, the first pass may already have removed the whole set.
      if (entry == positionsByUser.end()) continue;
      entry->second.erase(position);
      // Empty sets are dropped so the map does not keep users that no record has any more.
      if (entry->second.empty()) positionsByUser.erase(entry);
    }
  }
  // Files the record again after its users changed; a record no longer held is left alone.
  void Refile(const InternetConnectionParameters* record) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      // Compares by identity and not by content: two records may describe the same user, and only
      // the changed one may move.
      if (records[i].get() != record) continue;
      Unfile(i);
      File(i);
      return;
    }
  }
};

// The static is built on first use, which the language makes thread-safe, and it is shared by all
// factory objects in the process.
static RememberedCredentials& Remembered() {
  static RememberedCredentials s_remembered;
  return s_remembered;
}

// The failures that the last loop of ConnectNew can answer. The redirection loop stops on them as
// well, because the server has already said what it wants. Certificate errors are not among them;
// they get a single prompt of their own.
static bool IsHandledError(HRESULT hr) {
  return hr == E_UNAUTHORIZED || hr == E_HTTP_PROXY_AUTHENTICATION_REQUIRED ||
         hr == E_LTV_INSECURE_TOKENSERVICE_URL || hr == E_HTTP_HTTPS_REQUIRED;
}

// Adds no test of type or content of its own, unlike HasNonEmptyText.
static bool HoldsKey(IPropertySet* properties, const char16_t* key) {
  Variant value;
  return ReadProperty(properties, key, value);
}

static bool HasNonEmptyText(IPropertySet* properties, const char16_t* key) {
  String text;
  return ReadTextProperty(properties, key, text) && !text.empty();
}

// Gives the caller no result; where a failed write must stop the work, SetProperty is called
// directly and its result checked.
static void WriteBool(IPropertySet* properties, const char16_t* key, bool value) {
  properties->SetProperty(Bstr(key).Get(), Variant::FromBool(value));
}

// Whether the record was made for what `info` describes: URL and anonymous setting, and the
// user it was created with or the one a prompt gave it, without regard to letter case.
static bool MatchConnectParameters(const InternetConnectionParameters& record,
                                   const ConnectionCredentialInfo& info) {
  // The cheapest distinction comes first. The whole URL is compared, path included, so two sites
  // on one host have separate records.
  if (!EqualNoCase(record.GetUrl(), info.url)) return false;
  bool anonymousPresent = false;
  bool anonymous = false;
  record.GetAnonymous(anonymousPresent, anonymous);
  // A set without the anonymous key differs from one that says false: only the latter can lead to
  // a prompt before connecting, so the two must not share a record.
  if (anonymousPresent != info.anonymousPresent) return false;
  if (anonymousPresent && anonymous != info.anonymous) return false;
  String initialUser;
  String currentUser;
  record.GetUsers(initialUser, currentUser);
  // Two users are accepted so that a prompt does not orphan its record. After an Open without a
  // user was answered with "anna", both an empty user and "ANNA" find the same record.
  return EqualNoCase(info.user, initialUser) || EqualNoCase(info.user, currentUser);
}

// Search and insertion happen under one lock, so two threads opening the same server at once end
// up with the same record. The returned share keeps the record usable even after it has been
// forgotten.
static std::shared_ptr<InternetConnectionParameters> FindOrCreateConnectParameters(
    const ConnectionCredentialInfo& info) {
  RememberedCredentials& remembered = Remembered();
  std::lock_guard lock(remembered.lock);
  // Positions come in ascending order, so the oldest matching place in the list wins.
  if (const auto* candidates = remembered.Candidates(info.user)) {
    for (const std::size_t i : *candidates) {
      if (MatchConnectParameters(*remembered.records[i], info)) return remembered.records[i];
    }
  }
  auto record = std::make_shared<InternetConnectionParameters>();
  record->Init(info.url, info.user, info.password.View(), info.hideUser, info.anonymousPresent,
               info.anonymous);
  remembered.records.push_back(record);
  // Filing allocates and can throw after part of its work. The rollback takes the new position out
  // of the index and the list, so that no index entry points past the end of the records.
  try {
    remembered.File(remembered.records.size() - 1);
  } catch (...) {
    remembered.Unfile(remembered.records.size() - 1);
    // The sizes are equal only if File had already grown userKeys for the new record; otherwise
    // its last entry belongs to another record and must stay.
    if (remembered.userKeys.size() == remembered.records.size()) remembered.userKeys.pop_back();
    remembered.records.pop_back();
    throw;
  }
  return record;
}

// Forgets the first record that matches `info`; the newest record takes its place.
static void ForgetConnectParameters(const ConnectionCredentialInfo& info) {
  RememberedCredentials& remembered = Remembered();
  std::lock_guard lock(remembered.lock);
  auto& records = remembered.records;
  const auto* candidates = remembered.Candidates(info.user);
  // Nothing is held for this user, so forgetting is a no-op and not an error.
  if (!candidates) return;
  const auto match = std::find_if(candidates->begin(), candidates->end(), [&](std::size_t i) {
    return MatchConnectParameters(*records[i], info);
  });
  if (match == candidates->end()) return;
  // Copied out now because Unfile below may destroy the set the iterator points into.
  const std::size_t i = *match;
  const std::size_t last = records.size() - 1;
  remembered.Unfile(i);
  // Fills the gap without shifting the positions of other records. With four records and i = 1,
  // positions 1 and 3 are unfiled, record 3 moves to place 1, both lists shrink to three, and
  // place 1 is filed again. Removing the last record needs no move.
  if (i != last) {
    remembered.Unfile(last);
    records[i] = std::move(records.back());
    remembered.userKeys[i] = std::move(remembered.userKeys[last]);
  }
  records.pop_back();
  remembered.userKeys.pop_back();
  // Must follow the shrinking: the moved record is filed under its new position, and its old one
  // was already taken out of the index above.
  if (i != last) remembered.File(i);
}

// A later Open that finds the flag on this record and names no user ends as cancelled at once,
// without asking again. A null record, as for a set without a URL, is accepted and ignored.
static void MarkCancelled(const std::shared_ptr<InternetConnectionParameters>& record) {
  if (!record) return;
  std::lock_guard lock(Remembered().lock);
  record->SetCancelled(true);
}

// The server part of a record's URL as the insecure-token texts name it: the URL cut before its
// last slash when that slash is not its first character.
static String ServerOfUrl(const String& url) {
  const std::size_t slash = url.rfind(u'/');
  if (slash == String::npos || slash == 0) return url;
  // For example, "host/a/b" becomes "host/a".
  return url.substr(0, slash);
}

static String LoadResourceString(UINT id) {
  String text;
  text.LoadStringW(ComponentModule::ResourceModule(), id);
  return text;
}

// FormatMessage's %1 insert, the only one these texts use.
static String InsertFirstArgument(String text, const String& argument) {
  // The search resumes behind the inserted text, so a "%1" inside the argument is not expanded
  // again. With "%1 and %1" and the argument "a%1", the next search starts at position 3 and finds
  // the second marker of the original text.
  for (std::size_t at = text.find(u"%1"); at != String::npos;
       at = text.find(u"%1", at + argument.size())) {
    text.replace(at, 2, argument);
  }
  return text;
}

// A failed query counts as no here, so no prompt is risked; CanShowUserInterface answers yes in
// the same situation.
static bool MayShowUserInterface() {
  bool mayShow = false;
  return SUCCEEDED(detail::UserInterfaceGate::Current().MayShowUserInterface(mayShow)) && mayShow;
}

// Runs the dialog of class `clsid` over `properties`; only an answered OK is S_OK.
static HRESULT RunSecurityDialog(REFCLSID clsid, LONG parentWindow, IPropertySet* properties) {
  ComPtr<ISecurityDialogImpl> dialog;
  RETURN_IF_FAILED(BqCreateInstance(clsid, dialog.Put()));
  // Covers a creation that reports success but yields no object.
  RETURN_HR_IF(E_FAIL, !dialog);
  const HRESULT hr = dialog->DoModal(parentWindow, properties);
  // A success code other than S_OK becomes E_FAIL, so callers need not tell "closed" from
  // "answered". Failures pass unchanged, which lets Open and ConnectNew recognise
  // E_LTV_USER_CANCELLED.
  return hr == S_OK ? S_OK : (FAILED(hr) ? hr : E_FAIL);
}

// An object without the second interface, or one whose query fails, counts as not supporting SOAP;
// ConnectNew then does not look for a redirection.
static bool ConnectionSupportsSoap(ILTVServerConnectionImpl* connection) {
  const ComPtr<ILTVServerConnectionImpl2> connection2 =
      TryAs<ILTVServerConnectionImpl2>(connection);
  if (!connection2) return false;
  VARIANT_BOOL supports = VARIANT_FALSE;
  return SUCCEEDED(connection2->get_SupportsSoap(&supports)) && supports == VARIANT_TRUE;
}

namespace detail {

// Expects the header with its name, as in "Location: /b". An address passed without the name would
// lose its scheme at the first colon. The target is empty whenever the answer is false.
bool RedirectionTarget(std::u16string_view probed, std::u16string_view locationHeader,
                       String& outTarget) {
  outTarget.clear();
  // The text is "name: value"; only its first colon separates the two.
  std::u16string_view location = locationHeader;
  if (const std::size_t colon = location.find(u':'); colon != std::u16string_view::npos) {
    location.remove_prefix(colon + 1);
  }
  location = TrimBlanks(location);
  if (location.empty()) return false;
  const std::string from = platform::Utf16ToUtf8(probed);
  // A relative location is resolved against the probed URL, so the check below sees a complete
  // address.
  const std::string to = platform::RedirectPolicy::Resolve(from, platform::Utf16ToUtf8(location));
  // Only to web addresses, and never from https down to plain http.
  if (FAILED(platform::RedirectPolicy::CheckTarget(from, to))) return false;
  outTarget = String(platform::Utf8ToUtf16(to));
  return true;
}

// FollowRedirection asks this to decide whether the password may stay in the set after a redirect.
// The comparison works on UTF-8, hence the conversions.
bool IsSameOrigin(std::u16string_view first, std::u16string_view second) {
  return platform::RedirectPolicy::SameCredentialOrigin(platform::Utf16ToUtf8(first),
                                                        platform::Utf16ToUtf8(second));
}

String DescribeConnectionInfo(const ConnectionCredentialInfo& info) {
  // A fixed mask keeps both the password and its length out of the log; an empty password looks
  // the same.
  const char16_t* mask = u"********";
  // A missing anonymous setting is written out as missing because it is treated differently from
  // false when records are matched.
  if (info.anonymousPresent) {
    return String::Format(u"URL: %s Username: %s Password: %s HideUserProp: %d Anonymous: %d",
                          info.url, info.user, mask, info.hideUser ? 1 : 0, info.anonymous ? 1 : 0);
  }
  return String::Format(u"URL: %s Username: %s Password: %s HideUserProp: %d Anonymous is missing.",
                        info.url, info.user, mask, info.hideUser ? 1 : 0);
}

}  // namespace detail

HRESULT CanShowUserInterface(VARIANT_BOOL* outAnswer) {
  RETURN_IF_NULL_ARG(outAnswer);
  bool mayShow = true;
  // When the gate cannot tell, the answer is yes; the variable is set again because the failed
  // call may have changed it.
  if (FAILED(detail::UserInterfaceGate::Current().MayShowUserInterface(mayShow))) mayShow = true;
  *outAnswer = mayShow ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Construction does not fail when the cache is unavailable. The result is kept in m_cacheResult,
// and Open, ReleaseConnection and GetCachedConnectionFromFile return it when they reach the cache.
LTVServerConnectionFactory::LTVServerConnectionFactory(IUnknown* outer) : ComObject(outer) {
  // Without a cache, every operation that needs it fails with the creation's result.
  m_cacheResult = BqCreateInstance(CLSID_LTVConnectionCache, m_cache.Put());
  // Makes a successful m_cacheResult imply a non-null m_cache, which the later uses rely on
  // without checking again.
  if (SUCCEEDED(m_cacheResult) && !m_cache) m_cacheResult = E_FAIL;
  m_log.Initialize(kInternetSettingsKey, kMessageSupportLogLevelValue, kMessageSupportLogBaseName,
                   kMessageSupportLogExtension);
}

// The result is dropped: after a failed cache creation there is nothing to clear.
LTVServerConnectionFactory::~LTVServerConnectionFactory() { ClearConnectionCache(); }

// Gives a remembered cancellation and a request cancelled during the first connect the same code
// and text, so the host handles one case.
HRESULT LTVServerConnectionFactory::ReportCancelled() {
  return ReportErrorFromResource(E_LTV_USER_CANCELLED, kStringCancelled, 0,
                                 IID_ILTVServerConnectionFactory);
}

// Any encryption failure is reported as plain E_FAIL; the codes of the encryption component do not
// reach the caller.
HRESULT LTVServerConnectionFactory::EncryptPassword(const SecretBuffer& password,
                                                    Variant& outEncrypted) {
  return FAILED(m_encrypt.EncryptString(password.CStr(), outEncrypted.Put())) ? E_FAIL : S_OK;
}

HRESULT LTVServerConnectionFactory::DecryptPassword(const VARIANT& encrypted,
                                                    SecretBuffer& outClear) {
  // The same bytes always decrypt to the same text under our key, so the form decrypted last
  // is recognised by its bytes and answered from memory.
  if (m_lastEncryptedPassword.Matches(encrypted)) {
    outClear = m_lastClearPassword;
    return S_OK;
  }
  Bstr clear;
  RETURN_IF_FAILED(m_encrypt.DecryptString(encrypted, clear.Put()));
  outClear.Assign(clear.View());
  // The decrypted text sits in an ordinary string whose release would leave it in memory, so it is
  // overwritten once the secret buffer has its copy.
  platform::WipeBytes(clear.Get(), clear.Length() * sizeof(OLECHAR));
  // Forgotten first, so that a failed copy leaves no form paired with the wrong text.
  m_lastEncryptedPassword.Clear();
  m_lastClearPassword = outClear;
  // Stored last: from here on, a matching form is answered with the text saved just above.
  m_lastEncryptedPassword.Assign(encrypted);
  return S_OK;
}

// The result tells three cases apart: S_OK when a password was read, kPropertyNotFound when the
// set has none, and a failure for a value of the wrong type or one that cannot be decrypted.
// Callers in this class mostly ignore it and look at whether the URL came out empty. The hide and
// anonymous flags keep the caller's earlier values when their keys are missing, while URL, user
// and password are reset.
HRESULT LTVServerConnectionFactory::ReadCredentialProperties(IPropertySet* properties,
                                                             ConnectionCredentialInfo& outInfo) {
  RETURN_IF_NULL_ARG(properties);
  outInfo.url.clear();
  outInfo.user.clear();
  outInfo.password.Clear();
  // One pass in the order the keys are judged; the first wrong value ends it.
  static constexpr platform::PropertyName kNames[] = {
      keys::kMachine,          keys::kUrl,      keys::kUser, keys::kPassword,
      keys::kHideUserProperty, keys::kAnonymous};
  HRESULT hr = S_OK;
  bool anonymousPresent = false;
  HRESULT passwordRead = platform::kPropertyNotFound;
  // The index is the key's place in kNames, so the cases below must follow that order. Returning
  // false ends the pass.
  ReadProperties(properties, kNames, [&](std::size_t index, const VARIANT& value) {
    switch (index) {
      case 0:
        // Only the type of the machine name is checked; its value is not kept. A wrong type stops
        // the pass before the URL is read, which leaves the URL empty.
        if (value.vt != VT_BSTR) hr = E_FAIL;
        break;
      case 1:
        if (value.vt != VT_BSTR)
          hr = E_FAIL;
        else
          outInfo.url = String(value.bstrVal);
        break;
      case 2:
        if (value.vt != VT_BSTR)
          hr = E_FAIL;
        else
          outInfo.user = String(value.bstrVal);
        break;
      case 3:
        passwordRead = S_OK;
        if (value.vt == VT_BSTR) {
          // Up to the first NUL, as a C text; no copy of the secret is left unwiped.
          outInfo.password.Assign(std::u16string_view(value.bstrVal ? value.bstrVal : u""));
        } else if (value.vt == (VT_ARRAY | VT_UI1)) {
          // The byte-array form is the encrypted one. A failed decryption ends the pass like a
          // wrong type.
          hr = DecryptPassword(value, outInfo.password);
        } else {
          hr = E_FAIL;
        }
        break;
      case 4:
        // A hide flag or anonymous flag of another type is ignored and does not fail the read.
        if (value.vt == VT_BOOL) outInfo.hideUser = value.boolVal != VARIANT_FALSE;
        break;
      default:
        if (value.vt == VT_BOOL) {
          anonymousPresent = true;
          outInfo.anonymous = value.boolVal != VARIANT_FALSE;
        }
        break;
    }
    return SUCCEEDED(hr);
  });
  // After a failure the fields read so far stay filled, but the anonymousPresent flag is left as
  // the caller had it.
  RETURN_IF_FAILED(hr);
  outInfo.anonymousPresent = anonymousPresent;
  return passwordRead;
}

HRESULT LTVServerConnectionFactory::ApplyConnectionDefaults(IPropertySet* properties) {
  static constexpr platform::PropertyName kNames[] = {keys::kHttpTimeout, keys::kMessageFormat};
  bool held[std::size(kNames)] = {};
  ReadProperties(properties, kNames, [&](std::size_t index, const VARIANT& value) {
    // Only a 32-bit integer counts as a given value. A timeout stored as text, for instance, is
    // replaced by the factory's default.
    held[index] = value.vt == VT_I4;
    return true;
  });
  if (!held[0]) {
    properties->SetProperty(Bstr(keys::kHttpTimeout).Get(),
                            Variant::FromInt32(m_defaultHttpTimeout));
  }
  if (!held[1]) {
    properties->SetProperty(Bstr(keys::kMessageFormat).Get(),
                            Variant::FromInt32(kBinaryMessageFormat));
  }
  return S_OK;
}

// Puts the record's current credentials into the caller's set, with the password encrypted again.
// Open then reads the set back, so the missing-credentials check sees them and does not prompt.
HRESULT LTVServerConnectionFactory::ApplyRememberedCredentials(IPropertySet* properties,
                                                               const Record& record) {
  std::lock_guard lock(Remembered().lock);
  String user;
  SecretBuffer password;
  record->GetCurrentCredentials(user, password);
  properties->SetProperty(Bstr(keys::kUser).Get(), Variant::FromString(user.c_str()));
  // An empty remembered password leaves the password in the set as it is.
  if (!password.Empty()) {
    Variant encrypted;
    RETURN_IF_FAILED(EncryptPassword(password, encrypted));
    properties->SetProperty(Bstr(keys::kPassword).Get(), encrypted);
  }
  // The hide choice is written only if the record was ever given one; otherwise the set's own
  // value stands.
  if (record->GetHideUserPropsSet()) {
    WriteBool(properties, keys::kHideUserProperty, record->GetHideUserProps());
  }
  return S_OK;
}

HRESULT LTVServerConnectionFactory::RememberCredentials(IPropertySet* properties,
                                                        const Record& record) {
  ConnectionCredentialInfo info;
  // Reads the prompt's answer back from the set, which decrypts the password on the way.
  ReadCredentialProperties(properties, info);
  RememberedCredentials& remembered = Remembered();
  std::lock_guard lock(remembered.lock);
  record->SetCurrentCredentials(info.user, info.password.View());
  record->SetHideUserProps(info.hideUser);
  // The current user may have changed, so the index must follow within the same lock. Without
  // this, a lookup by the newly entered name would miss the record and create a second one.
  remembered.Refile(record.get());
  return S_OK;
}

HRESULT LTVServerConnectionFactory::RunCredentialsPrompt(IPropertySet* properties,
                                                         LONG parentWindow) {
  // The connect dialog reads URL, user, password and save choice from the set and writes the
  // answer back with the password encrypted.
  return RunSecurityDialog(CLSID_ConnectDialog, parentWindow, properties);
}

// Decides whether to ask before any connect is tried. A set with anonymous = false, user "anna"
// and no password leads to the prompt; the same set without the anonymous key does not, and is
// left to the server's answer.
HRESULT LTVServerConnectionFactory::ObtainMissingCredentials(IPropertySet* properties,
                                                             const ConnectionCredentialInfo& info,
                                                             LONG parentWindow, bool& outPrompted) {
  outPrompted = false;
  if (!info.anonymousPresent || info.anonymous || info.url.empty()) return S_OK;
  // Both parts are needed; a user without a password still leads to the prompt.
  if (!info.user.empty() && !info.password.Empty()) return S_OK;
  // An external token replaces user and password, but only together with its referer.
  if (HasNonEmptyText(properties, keys::kExternalToken) &&
      HasNonEmptyText(properties, keys::kExternalReferer)) {
    return S_OK;
  }
  // Inside a server nobody can answer a prompt.
  if (!MayShowUserInterface()) return E_UNAUTHORIZED;
  // Set before the dialog runs, so it says that a prompt was tried and not that it succeeded; Open
  // looks at the result first.
  outPrompted = true;
  return RunCredentialsPrompt(properties, parentWindow);
}

HRESULT LTVServerConnectionFactory::AllowInsecureTokenServiceUrl(IPropertySet* properties,
                                                                 const Record& record) {
  RETURN_IF_NULL_ARG(properties);
  RETURN_IF_NULL_ARG(record.get());
  RememberedCredentials& remembered = Remembered();
  // Held across the question, so other threads' credential steps wait for the answer.
  std::lock_guard lock(remembered.lock);
  // Answers are kept by the record's URL, not the user's name, so one Yes serves other users of
  // the same URL in this process.
  const String url = record->GetUrl();
  const auto answer = remembered.insecureTokenUrlAnswers.find(url);
  const bool answered = answer != remembered.insecureTokenUrlAnswers.end();
  Variant value;
  bool inProperties = false;
  if (ReadProperty(properties, keys::kAllowInsecureTokenUrl, value)) {
    // A value of another type is treated as an error, not as a refusal.
    RETURN_HR_IF(E_FAIL, value.vt != VT_BOOL);
    // Only the exact VARIANT_TRUE counts; any other value is taken as not allowed, and the
    // remembered answer is then written over it below.
    inProperties = value.boolVal == VARIANT_TRUE;
  }
  const Bstr key(keys::kAllowInsecureTokenUrl);
  // Without a remembered answer the user is asked, even if the set already carries the permission.
  if (!answered) {
    const String text =
        InsertFirstArgument(LoadResourceString(kStringInsecureQuestion), ServerOfUrl(url));
    const String caption = LoadResourceString(kStringInsecureCaption);
    const int choice = detail::UserInterfaceGate::Current().MessageBox(
        text.c_str(), caption.c_str(), kInsecureQuestionStyle);
    // Anything but Yes is a refusal, including a message box that could not be shown.
    if (choice == kIdYes) {
      RETURN_IF_FAILED(properties->SetProperty(key.Get(), Variant::FromBool(true)));
      // Recorded only after the set took the value, so a failed write leaves no answer behind.
      remembered.insecureTokenUrlAnswers[url] = true;
      return S_OK;
    }
    // A refusal is not remembered: the next attempt asks again.
    RETURN_IF_FAILED(properties->SetProperty(key.Get(), Variant::FromBool(false)));
    return ReportErrorFromResource(E_LTV_INSECURE_TOKENSERVICE_URL_DECLINED,
                                   kStringInsecureDeclined, 0, IID_ILTVServerConnectionFactory);
  }
  const bool allowed = answer->second;
  // With a remembered Yes, a new set that lacks the permission gets it here without another
  // question.
  if (allowed != inProperties) {
    RETURN_IF_FAILED(properties->SetProperty(key.Get(), Variant::FromBool(allowed)));
  }
  if (!allowed) {
    return ReportErrorFromResource(E_LTV_INSECURE_TOKENSERVICE_URL_DECLINED,
                                   kStringInsecureDeclined, 0, IID_ILTVServerConnectionFactory);
  }
  return S_OK;
}

// The host's timed-notice component, when the process offers one.
static ComPtr<ITimedPrompt> FindTimedPrompt() {
  // Every step may fail in a process that offers no such component. Each failure gives null, and
  // HandleInsecureTokenServiceUrl then asks the blocking question instead.
  ComPtr<IComponentLocator> locator;
  if (FAILED(BqCreateInstance(CLSID_ComponentLocator, locator.Put())) || !locator) return nullptr;
  ComPtr<IUidValue> uid;
  if (FAILED(BqCreateInstance(CLSID_UidValue, uid.Put())) || !uid) return nullptr;
  // A GUID in braces takes 38 characters plus the terminating NUL, so 40 is enough.
  OLECHAR iidText[40] = {};
  StringFromGUID2(IID_ITimedPrompt, iidText, 40);
  if (FAILED(uid->put_Value(Variant::FromString(iidText)))) return nullptr;
  ComPtr<IUnknown> component;
  if (FAILED(locator->Locate(uid.Get(), component.Put())) || !component) return nullptr;
  return component.TryAs<ITimedPrompt>();
}

HRESULT LTVServerConnectionFactory::HandleInsecureTokenServiceUrl(IPropertySet* properties,
                                                                  const Record& record) {
  const ComPtr<ITimedPrompt> timedPrompt = FindTimedPrompt();
  if (!timedPrompt) {
    RETURN_IF_FAILED(AllowInsecureTokenServiceUrl(properties, record));
    return S_OK;
  }
  // A host with a timed notice only tells the user; nothing insecure is accessed.
  String url;
  {
    // Only the copy is made under the lock, so other threads are not held up while the notice is
    // shown.
    std::lock_guard lock(Remembered().lock);
    url = record->GetUrl();
  }
  const String message =
      InsertFirstArgument(LoadResourceString(kStringInsecureNotice), ServerOfUrl(url));
  ComPtr<ITimedNotice> notice;
  // The notice is optional: whether or not it appears, the answer below is the refusal, which ends
  // ConnectNew's recovery.
  if (SUCCEEDED(timedPrompt->get_Notice(notice.Put())) && notice) {
    notice->Show(kTimedNoticeWarning, kTimedNoticeMilliseconds, Bstr(message).Get());
  }
  return ReportErrorFromResource(E_LTV_INSECURE_TOKENSERVICE_URL_DECLINED, kStringInsecureDeclined,
                                 0, IID_ILTVServerConnectionFactory);
}

// Sends a probe to the set's URL and, on a redirect, writes the new address into the set. S_OK
// with outRedirected false means that no redirect was found and the connect's own error should
// stand. A failure means the probe could not be sent or the redirect cannot be followed.
HRESULT LTVServerConnectionFactory::FollowRedirection(IPropertySet* properties,
                                                      bool& outRedirected) {
  outRedirected = false;
  Variant urlValue;
  if (!ReadProperty(properties, keys::kUrl, urlValue) || urlValue.vt != VT_BSTR ||
      !urlValue.bstrVal) {
    return ReportErrorFromResource(E_INVALIDARG, kStringInvalidUrl, 0,
                                   IID_ILTVServerConnectionFactory);
  }
  const String probed(urlValue.bstrVal);
  // A redirection status must reach us rather than be followed; the URL goes alone.
  PreparedCallOptions options;
  options.followRedirects = false;
  options.withoutFields = true;
  ComPtr<IHttpResponse> response;
  bool handedOver = false;
  const HRESULT sent =
      SendPreparedAdminCall(nullptr, probed, AdminCall{}, options, response, handedOver);
  // handedOver separates the two kinds of failure: a request that never went out is this method's
  // error, while one that went out and failed only says that the server did not answer.
  if (FAILED(sent) && !handedOver) return sent;
  // A server that does not answer is no redirection; the connect reports it.
  if (FAILED(sent) || !response) return S_OK;
  LONG status = 0;
  response->get_StatusCode(&status);
  // Any other status, error statuses included, is left for the connect to report.
  if (!platform::ServiceUtilities::IsRedirection(status)) return S_OK;

  // A missing header and an unacceptable target both end in this one error.
  const auto redirectionFailed = [this] {
    return ReportErrorFromText(E_INVALIDARG, kRedirectionFailed, 0, IID_ILTVServerConnection);
  };
  ComPtr<IHttpHeaders> headers;
  ComPtr<IHttpHeader> header;
  Bstr headerText;
  if (FAILED(response->get_Headers(headers.Put())) || !headers ||
      FAILED(headers->GetHeader(Bstr(u"Location").Get(), header.Put())) || !header ||
      FAILED(header->GetText(0, headerText.Put())) || headerText.Empty()) {
    return redirectionFailed();
  }
  String target;
  if (!detail::RedirectionTarget(probed, headerText.View(), target)) return redirectionFailed();
  // The address is replaced only after the target passed its checks, so on an earlier failure the
  // set still names the old server.
  RETURN_IF_FAILED(
      properties->SetProperty(Bstr(keys::kUrl).Get(), Variant::FromString(target.c_str())));
  // The password is not handed to another server: the user is asked again there.
  if (!detail::IsSameOrigin(target, probed)) RemovePropertyQuietly(properties, keys::kPassword);
  // Set last, so the caller reconnects only when the set really carries the new address.
  outRedirected = true;
  return S_OK;
}

HRESULT LTVServerConnectionFactory::PromptForCertificate(IPropertySet* properties,
                                                         LONG parentWindow) {
  RETURN_IF_NULL_ARG(properties);
  String url;
  // Without a URL the call fails before the dialog opens.
  RETURN_HR_IF(E_FAIL, !ReadTextProperty(properties, keys::kUrl, url));
  // Accepting pins the certificate that was shown: the request component accepts that one
  // certificate for this set, it does not stop verifying.
  RETURN_IF_FAILED(RunSecurityDialog(CLSID_SSLDialog, parentWindow, properties));
  WriteBool(properties, keys::kSslVerifyPeer, false);
  return S_OK;
}

HRESULT LTVServerConnectionFactory::SwitchToHttps(IPropertySet* properties) {
  String url;
  if (!ReadTextProperty(properties, keys::kUrl, url) || url.empty()) return E_INVALIDARG;
  const String https(platform::ServiceUtilities::GetServerHttpsUrl(url));
  // An empty result means no https address could be made from the URL. The set is still untouched
  // then, and ConnectNew returns this failure.
  if (https.empty()) return E_INVALIDARG;
  properties->SetProperty(Bstr(keys::kUrl).Get(), Variant::FromString(https.c_str()));
  return S_OK;
}

// The order matters: remembered credentials, defaults and prompts complete the set first, because
// both the cache lookup and the connect work on what it then holds. The caller's own set is
// changed along the way.
HRESULT LTVServerConnectionFactory::Open(IPropertySet* properties, LONG parentWindow,
                                         ILTVServerConnection** outConnection) try {
  RETURN_IF_NULL_ARG(properties);
  RETURN_IF_NULL_ARG(outConnection);
  *outConnection = nullptr;
  if (m_log.Detailed()) {
    Trace(u"LTVServerConnectionFactory::Open starting with\n%s", PropertiesToTraceText(properties));
  }
  ConnectionCredentialInfo info;
  // The result is not needed: without a readable URL no record is made, and the prompt and memory
  // steps are skipped.
  ReadCredentialProperties(properties, info);
  if (m_log.Detailed()) Trace(u"%s", detail::DescribeConnectionInfo(info));
  Record record;
  if (!info.url.empty()) {
    record = FindOrCreateConnectParameters(info);
    // Memory is consulted only when the caller names no user; a named user keeps the credentials
    // given with it.
    if (info.user.empty()) {
      bool cancelled = false;
      bool remembered = false;
      {
        // The state is copied under the lock and acted on after its release, since the steps below
        // take the lock themselves or report errors.
        std::lock_guard lock(Remembered().lock);
        cancelled = record->GetCancelled();
        // Only a record that was first made without a user lends its credentials to an Open
        // without one.
        remembered = record->IsInitialUserEmpty() && record->GetCredentialsSet();
      }
      if (cancelled) return ReportCancelled();
      if (remembered) {
        ApplyRememberedCredentials(properties, record);
        // Refreshes info, which would otherwise still show the empty user and could cause a
        // needless prompt below.
        ReadCredentialProperties(properties, info);
      }
    }
  }
  // Done before the lookup, so that a set that omits the timeout or format is compared with the
  // values it will really connect with.
  ApplyConnectionDefaults(properties);
  if (record) {
    bool prompted = false;
    // The credentials as the set holds them now: the defaults above touch no credential key.
    const HRESULT hr = ObtainMissingCredentials(properties, info, parentWindow, prompted);
    if (hr == E_LTV_USER_CANCELLED) {
      // Remembers the refusal, so the next Open of this server without a user does not ask again.
      MarkCancelled(record);
      return hr;
    }
    if (hr != S_OK) return hr;
    if (prompted) RETURN_IF_FAILED(RememberCredentials(properties, record));
  }
  RETURN_IF_FAILED(m_cacheResult);
  // The lookup compares the set as completed above.
  ComPtr<ILTVServerConnection> cached;
  // Both tests are needed: a lookup that finds nothing can still succeed with a null pointer.
  if (m_cache->Find(properties, cached.Put()) == S_OK && cached) {
    Trace(u"LTVServerConnectionFactory::Open returns a cached connection.");
    *outConnection = cached.Detach();
    return S_OK;
  }
  ComPtr<ILTVServerConnection> connection;
  // The output stays NULL on failure, because it is assigned only after ConnectNew succeeded.
  RETURN_IF_FAILED(ConnectNew(properties, parentWindow, record, connection));
  *outConnection = connection.Detach();
  return S_OK;
} catch (...) {
  // C++ exceptions must not cross a COM call, so whatever the body throws becomes a result code.
  return HresultFromCaughtException();
}

// Connects in stages: a first try, then redirects, then one certificate prompt, then the errors a
// user can answer. Only a success gets as far as the cache. The record may be null, namely for a
// set without a URL.
HRESULT LTVServerConnectionFactory::ConnectNew(IPropertySet* properties, LONG parentWindow,
                                               const Record& record,
                                               ComPtr<ILTVServerConnection>& outConnection) {
  ComPtr<ILTVServerConnection> connection;
  if (FAILED(BqCreateInstance(CLSID_LTVServerConnection, connection.Put())) || !connection) {
    return E_FAIL;
  }
  ComPtr<ILTVServerConnectionImpl> impl;
  RETURN_IF_FAILED(connection.As(impl.Put()));
  // The connection works on its own copy of the properties, so a change to the set has no effect
  // on Connect until it is handed over again.
  const auto reapply = [&] { impl->SetConnectionProperties(properties); };
  reapply();
  HRESULT hr = impl->Connect(0);
  Trace(u"Connect returned 0x%08X.", static_cast<unsigned>(hr));
  if (hr == E_HTTP_REQUEST_CANCELLED) return ReportCancelled();

  // Runs only while the connect fails, and leaves early when the error is one the later stages
  // handle or when no redirect is found.
  for (int rounds = 0; FAILED(hr);) {
    // A set without a URL (a local-network connection) has nothing to be redirected: its
    // connect's own error stays the answer.
    if (IsHandledError(hr) || !ConnectionSupportsSoap(impl.Get()) ||
        !HoldsKey(properties, keys::kUrl)) {
      break;
    }
    // After the fifth redirect the last connect error is kept and passed to the stages below.
    if (rounds == kMaxRedirections) break;
    ++rounds;
    // The probe must not replace the connect's error object unless it fails itself.
    ComPtr<IErrorInfo> connectError;
    // GetErrorInfo takes the error object off the thread, so it has to be put back when the probe
    // finds nothing; otherwise the caller would get a code without its text.
    GetErrorInfo(0, connectError.Put());
    bool redirected = false;
    RETURN_IF_FAILED(FollowRedirection(properties, redirected));
    if (!redirected) {
      SetErrorInfo(0, connectError.Get());
      break;
    }
    reapply();
    hr = impl->Connect(0);
    Trace(u"Connect after redirection %d returned 0x%08X.", rounds, static_cast<unsigned>(hr));
  }

  // Asked once only: if the connect after the prompt fails on the certificate again, that error is
  // returned to the caller.
  if (hr == E_HTTP_CERTIFICATE_ERROR2 || hr == E_HTTP_CERTIFICATE_ERROR) {
    Trace(u"The server's certificate was refused (0x%08X); asking the user.",
          static_cast<unsigned>(hr));
    // A refused prompt returns the certificate error itself, not the dialog's result, so the
    // caller learns why the connect failed.
    if (FAILED(PromptForCertificate(properties, parentWindow))) return hr;
    reapply();
    hr = impl->Connect(0);
    Trace(u"Connect after the certificate prompt returned 0x%08X.", static_cast<unsigned>(hr));
  }

  // One error may uncover the next. A server can first demand https, then refuse the credentials,
  // and be reached in the third connect; that uses two of the twenty rounds.
  for (int rounds = 0; IsHandledError(hr) && rounds < kMaxHandledRounds; ++rounds) {
    Trace(u"Handling 0x%08X, round %d.", static_cast<unsigned>(hr), rounds + 1);
    if (hr == E_HTTP_HTTPS_REQUIRED) {
      RETURN_IF_FAILED(SwitchToHttps(properties));
      reapply();
    } else if (hr == E_UNAUTHORIZED) {
      // A set without URL keeps no record; such a server is not expected to refuse.
      if (!record) return hr;
      Bstr reserved;
      // Where no user interface may be shown this returns E_UNAUTHORIZED, which ends the loop with
      // the server's own refusal.
      const HRESULT r = PrepareConnectionProperties(properties, reserved.Put(), parentWindow);
      if (r == E_LTV_USER_CANCELLED) {
        MarkCancelled(record);
        return r;
      }
      if (r != S_OK) return r;
      // Remembered before they are tried. If the server refuses them too, the next round asks
      // again and the newer answer replaces them.
      RETURN_IF_FAILED(RememberCredentials(properties, record));
      reapply();
    } else if (hr == E_HTTP_PROXY_AUTHENTICATION_REQUIRED) {
      // The proxy dialog keeps its answer in the process-wide proxy credentials store, where
      // the request component takes it from.
      RETURN_IF_FAILED(RunSecurityDialog(CLSID_ProxyDialog, parentWindow, nullptr));
    } else {
      // The record supplies the URL under which the user's permission is kept.
      if (!record) return hr;
      // A refusal ends the call here; only a permission leads to another connect.
      RETURN_IF_FAILED(HandleInsecureTokenServiceUrl(properties, record));
      reapply();
    }
    // The one reconnect for all branches; its result decides whether another round is needed.
    hr = impl->Connect(0);
    Trace(u"Connect returned 0x%08X.", static_cast<unsigned>(hr));
  }
  // Also reached when the rounds are used up, with the last error still in hand.
  if (FAILED(hr)) return hr;

  ComPtr<IPropertySet> working;
  RETURN_IF_FAILED(impl->get_ConnectionProperties(working.Put()));
  // The lookup uses the connection's own set, since connecting can add or change keys; the
  // caller's set serves only if the connection gives none.
  IPropertySet* lookup = working ? working.Get() : properties;
  // A connection under a caller's external token belongs to that caller alone.
  if (HoldsKey(lookup, keys::kExternalToken)) {
    // Such a connection gets neither a place in the cache nor this factory, so a later Open cannot
    // pick it up.
    outConnection = connection;
    return S_OK;
  }
  ComPtr<ILTVServerConnection> held;
  // An equal connection may have been cached since the first lookup, for instance by another
  // thread. The held one wins and the new one is let go, so callers share one object.
  if (m_cache->Find(lookup, held.Put()) == S_OK && held) {
    outConnection = held;
    return S_OK;
  }
  // Comes before Add, so that a connection found in the cache already knows its factory.
  RETURN_IF_FAILED(impl->SetFactory(static_cast<ILTVServerConnectionFactory*>(this)));
  RETURN_IF_FAILED(m_cache->Add(impl.Get()));
  outConnection = connection;
  return S_OK;
}

// Only the source of the properties differs; Open then applies the same memory, cache and prompts
// as for a set given directly.
HRESULT LTVServerConnectionFactory::OpenFromFile(BSTR file, LONG parentWindow,
                                                 ILTVServerConnection** outConnection) {
  RETURN_HR_IF(E_INVALIDARG, !outConnection);
  *outConnection = nullptr;
  ComPtr<IPropertySet> properties;
  RETURN_IF_FAILED(ReadConnectionPropertiesFromFile(file, properties.Put()));
  return Open(properties.Get(), parentWindow, outConnection);
}

HRESULT LTVServerConnectionFactory::ReadConnectionPropertiesFromFile(
    BSTR file, IPropertySet** outProperties) try {
  RETURN_HR_IF(E_INVALIDARG, !outProperties);
  *outProperties = nullptr;
  // SysStringLen gives 0 for a NULL string as well, so both cases get this text.
  if (SysStringLen(file) == 0) {
    return ReportErrorFromText(E_INVALIDARG, u"No connection file was named.", 0,
                               IID_ILTVServerConnectionFactory2);
  }
  ComPtr<IPropertySet> fileProperties;
  RETURN_IF_FAILED(LoadConnectionFile(file, fileProperties.Put()));
  Variant connection;
  // The file must hold an object under this key that answers ILTVServerConnectionName. A missing
  // entry, another type or another object all end in the error below.
  ReadProperty(fileProperties.Get(), u"CONNECTION", connection);
  const ComPtr<ILTVServerConnectionName> name =
      connection.vt == VT_UNKNOWN && connection.punkVal
          ? TryAs<ILTVServerConnectionName>(connection.punkVal)
          : nullptr;
  if (!name) {
    const platform::String text =
        platform::String::Format(u"The connection file \"%s\" holds no connection.",
                                 platform::String(file));
    return ReportErrorFromText(E_INVALIDARG, text.c_str(), 0, IID_ILTVServerConnectionFactory2);
  }
  return name->get_ConnectionProperties(outProperties);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnectionFactory::put_DefaultHttpTimeout(LONG seconds) {
  // Zero is accepted. The value affects later Opens whose set carries no 32-bit timeout;
  // connections already open are not touched.
  RETURN_HR_IF(E_INVALIDARG, seconds < 0);
  m_defaultHttpTimeout = seconds;
  return S_OK;
}

HRESULT LTVServerConnectionFactory::get_DefaultHttpTimeout(LONG* outSeconds) {
  RETURN_IF_NULL_ARG(outSeconds);
  *outSeconds = m_defaultHttpTimeout;
  return S_OK;
}

// Makes sure a portal user is signed in, hands over proxy credentials, and returns an enumerator
// with one name for that portal. It does not connect; that is left to whoever opens the name.
HRESULT LTVServerConnectionFactory::GetPortalConnectionNames(
    LONG parentWindow, IEnumLTVServerConnectionName** outNames) try {
  RETURN_IF_NULL_ARG(outNames);
  *outNames = nullptr;
  if (!platform::ServiceUtilities::IsUserConnectedToLHB()) return E_FAIL;
  ComPtr<IPortalSession> session;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PortalSignIn, nullptr, kConnectionCreateContext,
                                    IID_IPortalSession, session.PutVoid()));
  ComPtr<IPortalSignIn> signIn = session.TryAs<IPortalSignIn>();
  RETURN_HR_IF(E_NOINTERFACE, !signIn);
  VARIANT_BOOL mayShow = VARIANT_TRUE;
  CanShowUserInterface(&mayShow);
  Bstr stateUser;
  Bstr statePortal;
  LONG stateValue = 0;
  LONG stateExpires = 0;
  VARIANT_BOOL inBackground = VARIANT_FALSE;
  RETURN_IF_FAILED(session->GetState(0, stateUser.Put(), statePortal.Put(), &stateValue,
                                     &stateExpires, &inBackground));
  Bstr user;
  Bstr detail;
  LONG value = 0;
  const HRESULT query = signIn->GetSignIn(0, user.Put(), detail.Put(), &value);
  // A query that succeeds without naming a user counts as not signed in.
  const bool signedIn = SUCCEEDED(query) && !user.Empty();
  if (!mayShow && !inBackground && !signedIn) {
    return ReportErrorFromText(E_FAIL, u"Running in the background and not signed in.", 0,
                               IID_ILTVServerConnectionFactory3);
  }
  if (!signedIn) {
    Bstr message;
    RETURN_IF_FAILED(
        signIn->SignIn(parentWindow, 0, user.Put(), detail.Put(), &value, message.Put()));
    ComPtr<IUnknown> updater;
    BqCreateInstance(CLSID_PortalAppUpdater, nullptr, kConnectionCreateContext, IID_IUnknown,
                     updater.PutVoid());
  }
  // Checked again because a sign-in call may succeed without yielding a user.
  if (user.Empty()) return E_FAIL;
  Bstr proxyUser;
  Bstr proxyPassword;
  RETURN_IF_FAILED(session->GetProxyCredentials(proxyUser.Put(), proxyPassword.Put()));
  // Half a pair is not stored, so credentials already in the store are not replaced by an
  // incomplete one.
  if (!proxyUser.Empty() && !proxyPassword.Empty()) {
    ComPtr<IProxyCredentialsStore> store;
    if (SUCCEEDED(BqCreateInstance(CLSID_ProxyCredentialsStore, store.Put())) && store) {
      store->put_Accepted(VARIANT_TRUE);
      store->put_User(proxyUser.Get());
      store->put_Password(proxyPassword.Get());
    }
  }
  // Runs whether or not the store took the password; each character is two bytes.
  if (proxyPassword.Get()) platform::WipeBytes(proxyPassword.Get(), proxyPassword.Length() * 2);
  Bstr portalUrl;
  if (FAILED(signIn->GetPortalUrl(0, portalUrl.Put())) || portalUrl.Empty()) return E_FAIL;
  ComPtr<IPropertySet> properties;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PropertySet, properties.Put()));
  properties->SetProperty(Bstr(u"TOKENPROVIDERTYPE").Get(), Variant::FromString(u"LHUB"));
  WriteBool(properties.Get(), keys::kByValue, true);
  properties->SetProperty(Bstr(keys::kServerType).Get(), ServerTypeValue(ServerType::LHB));
  properties->SetProperty(Bstr(keys::kConnectionMode).Get(), Variant::FromInt32(1));
  properties->SetProperty(Bstr(u"CONNECTIONTYPE").Get(), Variant::FromInt32(2));
  properties->SetProperty(Bstr(keys::kUrl).Get(), Variant::FromString(portalUrl.Get()));
  ComPtr<ILTVServerConnectionName> name;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_LTVServerConnectionName, nullptr,
                                    kConnectionCreateContext, IID_ILTVServerConnectionName,
                                    name.PutVoid()));
  RETURN_IF_FAILED(name->put_ConnectionProperties(properties.Get()));
  HeapArray<ILTVServerConnectionName*> names;
  RETURN_HR_IF(E_OUTOFMEMORY, !names.InsertAt(name.Get(), -1));
  *outNames = MakeObject<EnumLTVServerConnectionName>(nullptr, names, true).Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Asks without the request's identity, so the name carries the administrative user and password of
// the server environment.
HRESULT LTVServerConnectionFactory::GetInServerConnectionName(ILTVServerConnectionName** outName) {
  return CreateInServerConnectionName(VARIANT_FALSE, outName);
}

// Takes the connection out of the cache first and then forgets its remembered credentials, so that
// a later Open of the same server starts afresh.
HRESULT LTVServerConnectionFactory::ReleaseConnection(ILTVServerConnectionImpl* connection) try {
  RETURN_IF_NULL_ARG(connection);
  RETURN_IF_FAILED(m_cacheResult);
  RETURN_IF_FAILED(m_cache->Remove(connection));
  ComPtr<IPropertySet> properties;
  RETURN_IF_FAILED(connection->get_ConnectionProperties(properties.Put()));
  if (!properties) return S_OK;
  ConnectionCredentialInfo info;
  ReadCredentialProperties(properties.Get(), info);
  // Without a URL no record was ever made, so there is nothing to forget.
  if (info.url.empty()) return S_OK;
  ForgetConnectParameters(info);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnectionFactory::PrepareConnectionProperties(IPropertySet* properties,
                                                                BSTR* outReserved,
                                                                LONG parentWindow) try {
  RETURN_IF_NULL_ARG(properties);
  RETURN_IF_NULL_ARG(outReserved);
  *outReserved = nullptr;
  // The same check as before the first connect; here it also covers callers that come in from
  // outside.
  if (!MayShowUserInterface()) return E_UNAUTHORIZED;
  return RunCredentialsPrompt(properties, parentWindow);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnectionFactory::SaveConnectionFile(BSTR file, IPropertySet* fileProperties) try {
  platform::String failure;
  const HRESULT hr = SaveConnectionFileTo(file, fileProperties, &failure);
  // The code is returned either way; the error text is attached only if the save supplied one.
  if (FAILED(hr) && !failure.empty()) {
    return ReportErrorFromText(hr, failure.c_str(), 0, IID_ILTVServerConnectionFactoryImpl);
  }
  return hr;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnectionFactory::LoadConnectionFile(BSTR file,
                                                       IPropertySet** outFileProperties) try {
  platform::String failure;
  const HRESULT hr = LoadConnectionFileFrom(file, outFileProperties, &failure);
  if (FAILED(hr) && !failure.empty()) {
    return ReportErrorFromText(hr, failure.c_str(), 0, IID_ILTVServerConnectionFactoryImpl);
  }
  return hr;
} catch (...) {
  return HresultFromCaughtException();
}

// Looks up only: unlike OpenFromFile, it neither prompts nor connects when the cache holds nothing
// for the file's properties.
HRESULT LTVServerConnectionFactory::GetCachedConnectionFromFile(
    BSTR file, ILTVServerConnection** outConnection) {
  RETURN_HR_IF(E_FAIL, !outConnection || SysStringLen(file) == 0);
  *outConnection = nullptr;
  ComPtr<IPropertySet> properties;
  RETURN_IF_FAILED(ReadConnectionPropertiesFromFile(file, properties.Put()));
  RETURN_IF_FAILED(m_cacheResult);
  // Found or not, the lookup succeeded; the out pointer tells which.
  RETURN_IF_FAILED(m_cache->Find(properties.Get(), outConnection));
  return S_OK;
}

HRESULT LTVServerConnectionFactory::PropertySetToConnectionString(IPropertySet* properties,
                                                                  BSTR* outText) {
  return WriteConnectionString(properties, m_encrypt, outText);
}

HRESULT LTVServerConnectionFactory::ConnectionStringToPropertySet(BSTR text,
                                                                  IPropertySet** outProperties) {
  return ReadConnectionString(text, SysStringLen(text), m_encrypt, outProperties);
}

HRESULT LTVServerConnectionFactory::GetConnectionPropertyNames(IStringList** outNames) {
  return ListConnectionPropertyNames(outNames);
}

// Collects what a server process knows about its own site. The owning system URL, token and
// referer are optional and stay NULL when absent, while a missing site entry fails the call. The
// returned set holds the administrative password in clear, so the caller must remove it when done.
HRESULT LTVServerConnectionFactory::ReadServerEnvironment(IPropertySet** outProperties,
                                                          BSTR* outOwningSystemUrl, BSTR* outToken,
                                                          BSTR* outReferer) try {
  RETURN_IF_NULL_ARG(outProperties);
  RETURN_IF_NULL_ARG(outOwningSystemUrl);
  RETURN_IF_NULL_ARG(outToken);
  RETURN_IF_NULL_ARG(outReferer);
  *outProperties = nullptr;
  *outOwningSystemUrl = *outToken = *outReferer = nullptr;
  ComPtr<IServerEnvironment> environment;
  platform::HxCoreUtil::GetServerEnvironment(environment.Put());
  // No environment object means the code does not run inside a server, which is reported as an
  // error and not as an empty answer.
  if (!environment) {
    return ReportErrorFromText(E_FAIL, u"Not running inside a server process.", 0,
                               IID_ILTVServerConnectionFactory3);
  }
  ComPtr<IPropertySet> entries;
  if (const HRESULT hr = environment->GetProperties(entries.Put()); FAILED(hr)) {
    return ReportErrorFromText(hr, u"ERROR: ipServerEnv.getProperties failed.", 0,
                               IID_ILTVServerConnectionFactory3);
  }
  RETURN_HR_IF(E_UNEXPECTED, !entries);
  ComPtr<IPropertySet> properties;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PropertySet, properties.Put()));
  WriteBool(properties.Get(), u"InServerConnection", true);
  properties->SetProperty(Bstr(keys::kConnectionMode).Get(), Variant::FromInt32(1));
  properties->SetProperty(Bstr(keys::kServerType).Get(), ServerTypeValue(ServerType::Meridon));
  WriteBool(properties.Get(), keys::kAnonymous, false);
  // Only the starting value: the loop below sets it to false when the token service is not on this
  // machine.
  WriteBool(properties.Get(), keys::kAllowInsecureTokenUrl, true);
  WriteBool(properties.Get(), keys::kSslVerifyPeer, false);
  struct Entry {
    const char16_t* entry;
    const char16_t* key;
  };
  // Pairs an environment entry with the property key it is stored under; "SoapURL", for instance,
  // becomes the connection's URL. All of them must be present.
  static constexpr Entry kRequiredEntries[] = {{u"SoapURL", keys::kUrl},
                                               {u"AdminUser", keys::kUser},
                                               {u"AdminUserPassword", keys::kPassword},
                                               {u"AdminTokenURL", u"AdminTokenURL"},
                                               {u"RestURL", u"RestURL"},
                                               {u"AdminURL", u"AdminURL"}};
  for (const Entry& required : kRequiredEntries) {
    Bstr value;
    // The first missing entry ends the call with an error that names it.
    RETURN_IF_FAILED(ReadRequiredStringProperty(entries.Get(), required.entry, value.Put(),
                                                u"Server environment"));
    RETURN_IF_FAILED(
        properties->SetProperty(Bstr(required.key).Get(), Variant::FromString(value.Get())));
    // Wipes the local copy as soon as the set has taken the password.
    if (std::u16string_view(required.key) == keys::kPassword) {
      platform::WipeBytes(value.Get(), value.Length() * sizeof(OLECHAR));
    } else if (std::u16string_view(required.key) == u"AdminTokenURL" &&
               !detail::IsThisMachineUrl(value.View())) {
      // The administrative account must not cross the network over plain http: the insecure
      // token URL stays allowed only for a token service on this machine.
      WriteBool(properties.Get(), keys::kAllowInsecureTokenUrl, false);
    }
  }
  String requestProperties;
  // A missing or empty entry is accepted, but text that cannot be parsed as JSON fails the call.
  if (ReadTextProperty(entries.Get(), u"requestProperties", requestProperties) &&
      !requestProperties.empty()) {
    ComPtr<IJsonObject> json;
    RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, json.Put()));
    if (const HRESULT hr = json->Parse(Bstr(requestProperties).Get()); FAILED(hr)) {
      return ReportErrorFromText(hr, u"ERROR: jsonObj.Parse(requestProperties) failed.", 0,
                                 IID_ILTVServerConnectionFactory3);
    }
    Bstr token;
    Bstr referer;
    // An empty token is treated as absent, so callers need to test only for an empty output.
    if (detail::FindNonEmptyString(json.Get(), u"token", token)) *outToken = token.Detach();
    if (detail::FindNonEmptyString(json.Get(), u"referer", referer)) {
      *outReferer = referer.Detach();
    }
  }
  String owningSystem;
  if (ReadTextProperty(entries.Get(), u"OwningSystemURL", owningSystem) && !owningSystem.empty()) {
    *outOwningSystemUrl = owningSystem.MakeBSTR();
  }
  *outProperties = properties.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Builds a connection name for the server the process runs in, either with the administrative
// account or, for a site with an owning system, with the identity of the request being served.
HRESULT LTVServerConnectionFactory::CreateInServerConnectionName(
    VARIANT_BOOL useRequestIdentity, ILTVServerConnectionName** outName) try {
  RETURN_IF_NULL_ARG(outName);
  *outName = nullptr;
  ComPtr<IPropertySet> properties;
  Bstr owningSystemUrl;
  Bstr token;
  Bstr referer;
  RETURN_IF_FAILED(
      ReadServerEnvironment(properties.Put(), owningSystemUrl.Put(), token.Put(), referer.Put()));
  // Both conditions are needed: without an owning system URL the administrative account is used
  // even if the request's identity was asked for.
  if (useRequestIdentity == VARIANT_TRUE && !owningSystemUrl.Empty()) {
    // Fails here and does not fall back to the administrative account, which would give the
    // request more rights than its sender has.
    if (token.Empty()) {
      return ReportErrorFromText(E_FAIL,
                                 u"ERROR: In-server connection failed. Server is federated but "
                                 u"server environment doesn't have a token.",
                                 0, IID_ILTVServerConnectionFactory);
    }
    if (referer.Empty()) {
      return ReportErrorFromText(E_FAIL,
                                 u"ERROR: In-server connection failed. Server is federated but "
                                 u"server environment doesn't have a referer.",
                                 0, IID_ILTVServerConnectionFactory);
    }
    // User and password must go, so that the name carries the request's token alone.
    RemovePropertyQuietly(properties.Get(), keys::kUser);
    RemovePropertyQuietly(properties.Get(), keys::kPassword);
    properties->SetProperty(Bstr(keys::kExternalToken).Get(), Variant::FromString(token.Get()));
    properties->SetProperty(Bstr(keys::kExternalReferer).Get(), Variant::FromString(referer.Get()));
  }
  // The set has its own value by now if the token was needed; this copy is wiped in either case.
  if (token.Get()) platform::WipeBytes(token.Get(), token.Length() * sizeof(OLECHAR));
  properties->SetProperty(Bstr(keys::kHttpTimeout).Get(), Variant::FromInt32(kInServerHttpTimeout));
  ComPtr<ILTVServerConnectionName> name;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_LTVServerConnectionName, nullptr,
                                    kConnectionCreateContext, IID_ILTVServerConnectionName,
                                    name.PutVoid()));
  // The name keeps its own copy; ours, with the clear administrative password, is wiped.
  const HRESULT stored = name->put_ConnectionProperties(properties.Get());
  // Done before the result is examined, so the password is removed even if storing failed.
  RemovePropertyQuietly(properties.Get(), keys::kPassword);
  if (FAILED(stored)) {
    return ReportErrorFromText(stored, u"ERROR: ipConnName.putConnectionProperties failed.", 0,
                               IID_ILTVServerConnectionFactory);
  }
  *outName = name.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnectionFactory::ClearConnectionCache() {
  if (!m_cache) return E_FAIL;
  // Clear is not on the cache's public interface, so the implementation interface is needed; a
  // cache without it cannot be emptied and gives E_FAIL.
  const ComPtr<ILTVConnectionCacheImpl> cacheImpl = m_cache.TryAs<ILTVConnectionCacheImpl>();
  if (!cacheImpl) return E_FAIL;
  cacheImpl->Clear();
  return S_OK;
}

// On success the caller owns the returned string. A null set is reported like a missing entry, and
// setName only serves to make the error text understandable.
HRESULT LTVServerConnectionFactory::ReadRequiredStringProperty(IPropertySet* properties,
                                                               const OLECHAR* name, BSTR* outValue,
                                                               const OLECHAR* setName) {
  RETURN_IF_NULL_ARG(outValue);
  *outValue = nullptr;
  String text;
  if (properties && ReadTextProperty(properties, name, text)) {
    *outValue = text.MakeBSTR();
    // The property was found, so a null string can only mean that its copy could not be allocated.
    return *outValue ? S_OK : E_OUTOFMEMORY;
  }
  const String message = String::Format(u"ERROR: %s property not found: %s", setName, name);
  return ReportErrorFromText(E_FAIL, message.c_str(), 0, IID_ILTVServerConnectionFactory);
}

// Forgets the remembered credentials and any cancellation for this set, so that the user can be
// asked again. Cached connections and the insecure-token answers stay.
HRESULT LTVServerConnectionFactory::ResetConnectionInfo(IPropertySet* properties) try {
  RETURN_IF_NULL_ARG(properties);
  ConnectionCredentialInfo info;
  ReadCredentialProperties(properties, info);
  if (info.url.empty()) return S_OK;
  ForgetConnectParameters(info);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
