// LTVServerConnection: properties parse, matching rule, server information and versions.
#include "connection/LTVServerConnection.h"

#include "LTVClient/admin/IRESTServerObjectAdmin.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl2.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/frame/IName.h"
#include "LTVClient/portal/ILHBServerObjectAdmin.h"
#include "connection/AdminRequest.h"
#include "connection/ConnectionProperties.h"
#include "connection/RestInfoReader.h"
#include "frame/Bstr.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/StringIds.h"
#include "platform/com/ComApi.h"
#include "platform/com/IClone.h"
#include "platform/crypto/EncryptedForm.h"

namespace ltv {

namespace keys = connection_keys;

// The owning-system URL cache's value before the site was asked.
static constexpr const char16_t* kNotAskedYet = u"Uninitialized";

// A 32-bit integer key; writers store VT_I4, anything else is converted when it can be.
static LONG Int32Of(const VARIANT& value) {
  // Text such as "2" converts to 2. A value that will not convert, such as "abc", comes back as 0,
  // so callers cannot tell it from a stored 0, and for the connection mode it selects the same
  // kind as 0 does.
  if (value.vt == VT_I4) return value.lVal;
  Variant converted;
  if (SUCCEEDED(VariantChangeType(converted.Put(), &value, 0, VT_I4))) return converted.lVal;
  return 0;
}

static bool IsBoolean(const VARIANT& value) { return value.vt == VT_BOOL; }
static bool IsEmptyOrNull(const VARIANT& value) {
  return value.vt == VT_EMPTY || value.vt == VT_NULL;
}
// Reads bstrVal without looking at vt, so the caller must have checked for VT_BSTR first. The view
// borrows the variant's buffer and must not outlive it. A null BSTR counts as empty text.
static std::u16string_view TextOf(const VARIANT& value) {
  return value.bstrVal ? std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal))
                       : std::u16string_view();
}

// What a parse produces; committed to the connection only when the whole parse succeeded.
struct LTVServerConnection::ParsedFields {
  // kind and byValue have no default because the parse seeds them from the connection's present
  // values, and they stay as they are unless a key changes them. The other fields start at zero or
  // empty.
  ConnectionKind kind;
  LONG mode = 0;
  LONG serverType = 0;
  bool byValue;
  platform::String machineName;
  platform::String url;
  platform::String user;
  SecretBuffer password;
  platform::String managerUrl;
  platform::String stagingFolder;
  platform::EncryptedForm encryptedPassword;
};

// The start text differs from an empty one on purpose: empty means the site was asked and has no
// owning system, while the start text means GetServerInfo still has to ask.
LTVServerConnection::LTVServerConnection(IUnknown* outer)
    : ComObject(outer), m_owningSystemUrl(kNotAskedYet) {
  m_log.Initialize(kInternetSettingsKey, kMessageSupportLogLevelValue, kMessageSupportLogBaseName,
                   kMessageSupportLogExtension);
  LoadProxyClasses();
}

LTVServerConnection::~LTVServerConnection() { UnbindPortalAdmin(); }

HRESULT LTVServerConnection::InternalQueryInterface(REFIID iid, void** outObject) {
  // The portal interface is offered only while the server type is LHB. That type comes from the
  // property parse, so the answer depends on the properties committed last.
  if (outObject && iid == IID_ILHBPortalConnection &&
      m_serverType != static_cast<LONG>(ServerType::LHB)) {
    *outObject = nullptr;
    return E_NOINTERFACE;
  }
  return ComObject::InternalQueryInterface(iid, outObject);
}

// ---- Administration object --------------------------------------------------------------------

void LTVServerConnection::UnbindPortalAdmin() {
  // The administration object keeps a plain pointer back to us (and the portal's our request
  // object); a host may hold it longer than we live, so it must let go first. Its result
  // changes nothing here.
  if (ComPtr<IRESTServerObjectAdminImpl2> bound =
          m_serverObjectAdmin.TryAs<IRESTServerObjectAdminImpl2>()) {
    bound->ForgetConnection();
  } else if (ComPtr<ILHBServerObjectAdmin> portal =
                 m_serverObjectAdmin.TryAs<ILHBServerObjectAdmin>()) {
    portal->UnbindConnection();
  }
}

// Both interfaces are checked before anything is bound, and the new object is bound before the old
// one is let go, so a failure at either step leaves the present administration object in place and
// still bound.
HRESULT LTVServerConnection::BindServerObjectAdmin(IUnknown* admin) {
  RETURN_HR_IF(E_FAIL, !admin);
  ComPtr<IRESTServerObjectAdminImpl> binding = TryAs<IRESTServerObjectAdminImpl>(admin);
  ComPtr<IServerObjectAdmin> administration = TryAs<IServerObjectAdmin>(admin);
  RETURN_HR_IF(E_NOINTERFACE, !binding || !administration);
  // A bind that failed leaves an object without a server behind it; keeping it would make
  // the connection count as connected, so nothing is kept.
  RETURN_IF_FAILED(binding->BindConnection(static_cast<ILTVServerConnection4*>(this)));
  // Binding the same object again must skip the unbind, which would undo the bind just made. For a
  // different object the unbind has to come before the assignment, because it works on
  // m_serverObjectAdmin.
  if (m_serverObjectAdmin && m_serverObjectAdmin.Get() != administration.Get()) {
    UnbindPortalAdmin();
  }
  m_serverObjectAdmin = std::move(administration);
  // A negative version means unknown, so GetServerVersion asks the new object instead of repeating
  // the old one's answer.
  m_adminVersion = -1.0;
  return S_OK;
}

HRESULT LTVServerConnection::get_ServerObjectAdmin(IServerObjectAdmin** outAdmin) {
  RETURN_IF_NULL_ARG(outAdmin);
  *outAdmin = nullptr;
  // Without an administration object the connection answers E_ACCESSDENIED, here and in
  // GetConfiguration, while a missing server object manager gives E_UNEXPECTED.
  RETURN_HR_IF(E_ACCESSDENIED, !m_serverObjectAdmin);
  return m_serverObjectAdmin.CopyTo(outAdmin);
}

HRESULT LTVServerConnection::GetConfiguration(BSTR name, BSTR type,
                                              IServerObjectConfiguration** outConfiguration) {
  RETURN_IF_NULL_ARG(outConfiguration);
  *outConfiguration = nullptr;
  RETURN_HR_IF(E_ACCESSDENIED, !m_serverObjectAdmin);
  return m_serverObjectAdmin->GetConfiguration(name, type, outConfiguration);
}

HRESULT LTVServerConnection::get_SupportsHostedServices(VARIANT_BOOL* outSupports) try {
  RETURN_IF_NULL_ARG(outSupports);
  *outSupports = VARIANT_FALSE;
  ComPtr<ILHBServerObjectAdmin> portal = m_serverObjectAdmin.TryAs<ILHBServerObjectAdmin>();
  RETURN_HR_IF(E_FAIL, !portal);
  // Asked anew on every call: the portal's settings may change while the connection lives.
  ComPtr<IJsonObject> self;
  RETURN_HR_IF(E_FAIL, FAILED(portal->GetPortalSelf(self.Put())) || !self);
  VARIANT_BOOL supports = VARIANT_FALSE;
  // A portal answer that lacks the member is an error and not a "no": the caller gets E_FAIL, with
  // the output left at VARIANT_FALSE.
  RETURN_HR_IF(E_FAIL, !detail::FindBoolean(self.Get(), u"supportsHostedServices", supports));
  *outSupports = supports == VARIANT_TRUE ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// ---- Properties -------------------------------------------------------------------------------

HRESULT LTVServerConnection::ReadConnectionProperties(IPropertySet* properties) {
  RETURN_IF_NULL_ARG(properties);
  // The parse works on a copy of the fields and commits only at the end: a failed parse leaves
  // the connection exactly as it was, consistent with the working property set it keeps.
  ParsedFields parsed{m_connectionKind, 0, 0, m_byValue, {}, {}, {}, {}, {}, {}, {}};
  // One pass over the set, in the order the keys are judged; the first wrong value ends it.
  static constexpr platform::PropertyName kNames[] = {
      keys::kMachine,       keys::kManagerUrl, keys::kUseDefaultStagingFolder,
      keys::kStagingFolder, keys::kUrl,        keys::kUser,
      keys::kPassword,      keys::kByValue,    keys::kConnectionMode,
      keys::kServerType};
  HRESULT hr = S_OK;
  bool useDefaultStaging = false;
  bool dropPassword = false;
  // index is the position in kNames, so the case numbers must be changed together with that array.
  // Returning true goes on to the next key; a break leaves the switch, sets E_FAIL and stops the
  // pass.
  ReadProperties(properties, kNames, [&](std::size_t index, const VARIANT& value) {
    switch (index) {
      case 0:
        if (value.vt != VT_BSTR) break;
        parsed.machineName.assign(TextOf(value));
        // Later keys overrule the kind chosen here. A set with a machine, a URL and connection
        // mode 1 goes from LocalNetwork to InternetConsumer at the URL and ends as InternetAdmin
        // at the mode.
        parsed.kind = ConnectionKind::LocalNetwork;
        return true;
      case 1:
        if (value.vt != VT_BSTR) break;
        parsed.managerUrl.assign(TextOf(value));
        return true;
      case 2:
        // This key must be judged before the staging folder, because the next case reads the flag.
        // When it is true the folder in the set is ignored and the field stays empty. A value that
        // is not boolean counts as false and does not fail the parse.
        useDefaultStaging = value.vt == VT_BOOL && value.boolVal == VARIANT_TRUE;
        return true;
      case 3:
        if (!useDefaultStaging && value.vt == VT_BSTR) parsed.stagingFolder.assign(TextOf(value));
        return true;
      case 4:
        if (value.vt != VT_BSTR) break;
        parsed.url.assign(TextOf(value));
        parsed.kind = ConnectionKind::InternetConsumer;
        return true;
      case 5:
        if (value.vt != VT_BSTR) break;
        parsed.user.assign(TextOf(value));
        return true;
      case 6:
        if (value.vt == VT_BSTR) {
          parsed.password.Assign(TextOf(value));
        } else if (value.vt == (VT_ARRAY | VT_UI1)) {
          // An encrypted password is decrypted once here, copied into the secret buffer, and the
          // clear text is then overwritten before its string is freed. The length is in
          // characters, hence the multiplication to get bytes. The encrypted bytes are kept so
          // that PasswordMatches can recognise them later without decrypting.
          Bstr clear;
          if (FAILED(m_encrypt.DecryptString(value, clear.Put()))) break;
          parsed.password.Assign(clear.View());
          platform::WipeBytes(clear.Get(), clear.Length() * sizeof(OLECHAR));
          parsed.encryptedPassword.Assign(value);
        } else {
          // An empty or null password is accepted as no password, and its key is marked for
          // removal. Any other type fails the parse.
          if (!IsEmptyOrNull(value)) break;
          dropPassword = true;
        }
        return true;
      case 7:
        // Unlike the text keys, a value of the wrong type is passed over here and the seeded value
        // stays.
        if (IsBoolean(value)) parsed.byValue = value.boolVal == VARIANT_TRUE;
        return true;
      case 8:
        // Mode 0 means consumer and every other number means administrator. The mode comes last
        // among the keys that set the kind, so it has the final word over machine and URL.
        parsed.mode = Int32Of(value);
        parsed.kind =
            parsed.mode == 0 ? ConnectionKind::InternetConsumer : ConnectionKind::InternetAdmin;
        return true;
      default:
        parsed.serverType = Int32Of(value);
        return true;
    }
    hr = E_FAIL;
    return false;
  });
  RETURN_IF_FAILED(hr);
  // The key is removed only after the pass has ended without a wrong value. When called from
  // SetConnectionProperties this changes the working copy, not the caller's set.
  if (dropPassword) RemovePropertyQuietly(properties, keys::kPassword);

  // The commit replaces and does not merge: if an earlier set had a URL and this one has none,
  // m_url becomes empty. The mode and the server type likewise fall back to 0.
  m_connectionKind = parsed.kind;
  m_connectionMode = parsed.mode;
  m_serverType = parsed.serverType;
  m_byValue = parsed.byValue;
  m_machineName.swap(parsed.machineName);
  m_url.swap(parsed.url);
  m_user.swap(parsed.user);
  m_password = parsed.password;
  m_encryptedPassword = std::move(parsed.encryptedPassword);
  m_managerUrl.swap(parsed.managerUrl);
  m_stagingFolder.swap(parsed.stagingFolder);
  return S_OK;
}

HRESULT LTVServerConnection::SetConnectionProperties(IPropertySet* properties) try {
  RETURN_IF_NULL_ARG(properties);
  // Properties can be changed only while no administration object, manager or catalog is held,
  // since those belong to the connection made with the old properties.
  RETURN_HR_IF(E_FAIL, HoldsConnectedObject());
  ComPtr<IClone> source = TryAs<IClone>(properties);
  RETURN_HR_IF(E_FAIL, !source);
  ComPtr<IClone> copy;
  // All further work is done on a clone, so the caller's set keeps its keys and its later changes
  // do not reach this connection.
  RETURN_IF_FAILED(source->Clone(copy.Put()));
  ComPtr<IPropertySet> working = copy.TryAs<IPropertySet>();
  RETURN_HR_IF(E_NOINTERFACE, !working);
  static constexpr platform::PropertyName kHandshakeKeys[] = {keys::kHandshakeFinished,
                                                              keys::kSupportsRsa};
  // Handshake results that came along in the set are dropped before the parse, so this connection
  // does not start with the outcome of another handshake.
  RemovePropertiesQuietly(working.Get(), kHandshakeKeys);
  RETURN_IF_FAILED(ReadConnectionProperties(working.Get()));
  // The working set is replaced only once the parse has succeeded, which keeps the set and the
  // parsed fields in step.
  m_properties = std::move(working);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnection::DropDerivedKeys() try {
  // Only the keys in the working set go. The URL cached in m_owningSystemUrl is untouched, so
  // GetServerInfo goes on answering from it.
  static constexpr platform::PropertyName kDerivedKeys[] = {
      keys::kOwningSystemUrl, keys::kSupportsRsa, keys::kTokenServiceUrl};
  RemovePropertiesQuietly(m_properties.Get(), kDerivedKeys);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnection::get_ConnectionProperties(IPropertySet** outProperties) {
  // This hands out the live working set and not a copy. A key the holder changes is seen by later
  // reads from the set, such as the REST URL in GetServerInfo, but fields like m_url keep their
  // parsed values until the next SetConnectionProperties.
  return m_properties.CopyTo(outProperties);
}

bool LTVServerConnection::HoldsConnectedObject() const {
  // Any one of the three is enough to count as connected, and SetConnectionProperties refuses new
  // properties on the same test.
  return m_serverObjectAdmin || m_serverObjectManager || m_serviceCatalog;
}

HRESULT LTVServerConnection::get_IsConnected(VARIANT_BOOL* outConnected) {
  RETURN_IF_NULL_ARG(outConnected);
  *outConnected = HoldsConnectedObject() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// ---- Matching ---------------------------------------------------------------------------------

void LTVServerConnection::Trace(bool trace, const char16_t* text) {
  if (trace) m_log.WriteLine(text);
}

HRESULT LTVServerConnection::IsConnectedAs(IPropertySet* properties, VARIANT_BOOL* outMatch) try {
  RETURN_IF_NULL_ARG(properties);
  RETURN_IF_NULL_ARG(outMatch);
  *outMatch = VARIANT_FALSE;
  // A connection that was never given properties matches nothing, and this is reported as a
  // success with VARIANT_FALSE.
  if (!m_properties) return S_OK;
  // Trace texts are built only at the detailed level; passwords and tokens are masked.
  const bool trace = m_log.Detailed();
  Trace(trace, u"conn.IsConnectedAs starting.");
  if (trace) {
    m_log.LogFormat(u"myProps \n%s\n\n rhsProps \n%s", PropertiesToTraceText(m_properties.Get()),
                    PropertiesToTraceText(properties));
  }
  if (MatchesProperties(properties, trace)) {
    Trace(trace, u"conn.IsConnectedAs found the two connections to match.");
    *outMatch = VARIANT_TRUE;
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// A key compared in text: only when mine is not empty, theirs must be text equal ignoring case.
static bool TextKeyMatches(IPropertySet* theirs, const char16_t* key,
                           const platform::String& mine) {
  // The test runs one way only: with an empty m_machineName, a set that names machine "A" still
  // passes here. The manager URL and the user are therefore compared by separate code that also
  // looks at the other direction.
  if (mine.empty()) return true;
  Variant value;
  return ReadProperty(theirs, key, value) && value.vt == VT_BSTR &&
         EqualNoCase(TextOf(value), mine);
}

// externalToken and externalReferer: mine is the text of my working set, else empty.
static bool ExternalKeyMatches(IPropertySet* mySet, IPropertySet* theirs, const char16_t* key,
                               bool ignoreCase) {
  platform::String mine;
  ReadTextProperty(mySet, key, mine);
  Variant value;
  // A key that is absent, empty or null on their side equals an empty text on mine. A value of any
  // other type than text never matches, even when mine is empty.
  if (!ReadProperty(theirs, key, value)) return mine.empty();
  if (IsEmptyOrNull(value)) return mine.empty();
  if (value.vt != VT_BSTR) return false;
  return ignoreCase ? EqualNoCase(TextOf(value), mine) : TextOf(value) == std::u16string_view(mine);
}

bool LTVServerConnection::PasswordsMatch(IPropertySet* theirs) {
  // Their password is lent, not copied: no copy of it is left to wipe.
  static constexpr platform::PropertyName kNames[] = {keys::kPassword};
  // Stays true when the set has no password key, so such a set is matched on its user name alone.
  // The callback returns false because there is only one key to look at.
  bool equal = true;
  ReadProperties(theirs, kNames, [&](std::size_t, const VARIANT& value) {
    equal = PasswordMatches(value);
    return false;
  });
  return equal;
}

bool LTVServerConnection::PasswordMatches(const VARIANT& theirs) {
  if (theirs.vt == VT_BSTR) return m_password == TextOf(theirs);
  if (theirs.vt != (VT_ARRAY | VT_UI1)) return true;
  // An encrypted password is compared too: skipping it would let a wrong password reuse a
  // connection that is logged in with another one. The same bytes always decrypt to the same
  // text under our key, so an encrypted form seen to hold my password is recognised by its
  // bytes; any other form is decrypted and compared.
  if (m_encryptedPassword.Matches(theirs)) return true;
  Bstr clear;
  // A form that cannot be decrypted under our key counts as a different password.
  if (FAILED(m_encrypt.DecryptString(theirs, clear.Put()))) return false;
  // The comparison has to come before the wipe, since the view reads the very buffer that is
  // overwritten next.
  const bool equal = m_password == clear.View();
  platform::WipeBytes(clear.Get(), clear.Length() * sizeof(OLECHAR));
  // Only a shortcut: a form that could not be kept is decrypted again next time.
  if (equal) m_encryptedPassword.Assign(theirs);
  return equal;
}

bool LTVServerConnection::MatchesProperties(IPropertySet* theirs, bool trace) {
  IPropertySet* mine = m_properties.Get();
  Variant value;
  if (!TextKeyMatches(theirs, keys::kMachine, m_machineName)) return false;

  // Both sides must have the same manager URL or both must have none. If mine is empty, the
  // presence of the key in their set is already a mismatch, even when its text is empty.
  if (ReadProperty(theirs, keys::kManagerUrl, value)) {
    if (m_managerUrl.empty() || value.vt != VT_BSTR || !EqualNoCase(TextOf(value), m_managerUrl)) {
      return false;
    }
  } else if (!m_managerUrl.empty()) {
    return false;
  }

  Trace(trace, u"conn.IsConnectedAs comparing URL.");
  if (!TextKeyMatches(theirs, keys::kUrl, m_url)) return false;

  Trace(trace, u"conn.IsConnectedAs comparing USER.");
  // No user on my side matches an absent key or an empty text on theirs. A user on my side needs
  // the same name, ignoring case. Passwords are compared only after two non-empty names agree, so
  // they play no part for connections without a user.
  if (ReadProperty(theirs, keys::kUser, value)) {
    if (value.vt != VT_BSTR) return false;
    if (m_user.empty()) {
      if (!TextOf(value).empty()) return false;
    } else {
      if (!EqualNoCase(TextOf(value), m_user)) return false;
      Trace(trace, u"conn.IsConnectedAs comparing PASSWORD.");
      if (!PasswordsMatch(theirs)) return false;
    }
  } else if (!m_user.empty()) {
    return false;
  }

  Trace(trace, u"conn.IsConnectedAs comparing MESSAGEFORMAT.");
  {
    Variant myFormat;
    const bool minePresent = ReadProperty(mine, keys::kMessageFormat, myFormat);
    const bool theirsPresent = ReadProperty(theirs, keys::kMessageFormat, value);
    if (minePresent != theirsPresent) return false;
    if (minePresent) {
      // Their VT_I4 is accepted against any type of mine, otherwise the two types must be the
      // same. Mine as text "1" matches their integer 1, because both become 1 below, but my
      // integer 1 does not match their text "1".
      if (value.vt != VT_I4 && myFormat.vt != value.vt) return false;
      if (Int32Of(myFormat) != Int32Of(value)) return false;
    }
  }

  Trace(trace, u"conn.IsConnectedAs comparing CONNECTIONMODE.");
  // Only a mode that their set names is compared, and it is converted as the parse converts mine,
  // so text "1" equals a stored 1. The server type follows the same rule.
  if (ReadProperty(theirs, keys::kConnectionMode, value) && Int32Of(value) != m_connectionMode) {
    return false;
  }

  Trace(trace, u"conn.IsConnectedAs comparing SERVERTYPE.");
  if (ReadProperty(theirs, keys::kServerType, value) && Int32Of(value) != m_serverType) {
    return false;
  }

  Trace(trace, u"conn.IsConnectedAs comparing STAGINGFOLDER.");
  if (!m_stagingFolder.empty()) {
    // Folders make a difference only when both sides have one. A set without a folder can
    // therefore reuse a connection that has one.
    const platform::String theirFolder = StagingFolderOf(theirs);
    if (!theirFolder.empty() && !EqualNoCase(theirFolder, m_stagingFolder)) return false;
  }

  Trace(trace, u"conn.IsConnectedAs comparing USEDEFAULTSTAGINGFOLDER.");
  {
    Variant myDefault;
    ReadProperty(mine, keys::kUseDefaultStagingFolder, myDefault);
    ReadProperty(theirs, keys::kUseDefaultStagingFolder, value);
    // This flag can only separate two sides that both hold a boolean; otherwise it is ignored.
    if (IsBoolean(myDefault) && IsBoolean(value) && myDefault.boolVal != value.boolVal) {
      return false;
    }
  }

  Trace(trace, u"conn.IsConnectedAs comparing UseSSOIdentityIfPortalOwned.");
  {
    Variant mySso;
    ReadProperty(mine, keys::kUseSsoIdentity, mySso);
    ReadProperty(theirs, keys::kUseSsoIdentity, value);
    // Stricter than the staging flag: when the two are not both booleans, both must be empty or
    // null. Mine true against their null is thus a mismatch here, where the flag above would let
    // it pass.
    if (IsBoolean(mySso) && IsBoolean(value)) {
      if ((mySso.boolVal == VARIANT_TRUE) != (value.boolVal == VARIANT_TRUE)) return false;
    } else if (!IsEmptyOrNull(mySso) || !IsEmptyOrNull(value)) {
      return false;
    }
  }

  Trace(trace, u"conn.IsConnectedAs comparing BYVALUE.");
  // Comparing with VARIANT_TRUE reduces their value the same way the parse reduced mine, so both
  // sides apply one notion of true.
  if (ReadProperty(theirs, keys::kByValue, value) && IsBoolean(value) &&
      (value.boolVal == VARIANT_TRUE) != m_byValue) {
    return false;
  }

  Trace(trace, u"conn.IsConnectedAs comparing EXTERNALTOKEN.");
  // Tokens must be equal to the letter, whereas the referers compared last may differ in case.
  if (!ExternalKeyMatches(mine, theirs, keys::kExternalToken, false)) return false;
  Trace(trace, u"conn.IsConnectedAs comparing EXTERNALREFERER.");
  return ExternalKeyMatches(mine, theirs, keys::kExternalReferer, true);
}

// ---- Server information -----------------------------------------------------------------------

HRESULT LTVServerConnection::GetServerInfo(BSTR* outOwningSystemUrl,
                                           double* outCurrentVersion) try {
  RETURN_IF_NULL_ARG(outOwningSystemUrl);
  RETURN_IF_NULL_ARG(outCurrentVersion);
  // Any text but the start value means the site has answered, including the empty text of a site
  // without an owner. From then on both results come from the fields and no request is sent.
  if (!EqualNoCase(m_owningSystemUrl, kNotAskedYet)) {
    *outOwningSystemUrl = nullptr;
    *outCurrentVersion = m_restVersion;
    return Bstr(m_owningSystemUrl).CopyTo(outOwningSystemUrl);
  }
  *outOwningSystemUrl = nullptr;
  *outCurrentVersion = -1.0;
  platform::String restUrl;
  // The REST URL is read from the working set. Without it there is no address to ask, and the call
  // ends before a requester is created.
  RETURN_HR_IF(E_UNEXPECTED,
               !ReadTextProperty(m_properties.Get(), keys::kRestUrl, restUrl) || restUrl.empty());
  ComPtr<IRestRequester> requester;
  RETURN_IF_FAILED(CreateRequester(m_properties.Get(), requester));
  // Read as it is parsed: a text longer than any URL is never held whole.
  RestInfoReader reader;
  // A request that fails returns before the cached URL is touched. The start value then stays in
  // place and the next call asks the site again.
  RETURN_IF_FAILED(SendAdminCallToEvents(requester.Get(), TextThen(restUrl, {}), 0,
                                         {.path = {u"info"}}, reader));
  bool named = false;
  Bstr owning;
  RETURN_IF_FAILED(reader.OwningSystemUrl(named, owning));
  // An owning system that is named with an empty text is treated like none at all: the cache
  // becomes empty and the caller gets a null string with S_OK.
  const bool hasOwner = named && !owning.Empty();
  if (hasOwner) {
    m_owningSystemUrl = owning.ToString();
  } else {
    m_owningSystemUrl.clear();
  }
  // A failure hands nothing out: the caller would not free it.
  double version = 0.0;
  if (!reader.CurrentVersion(version)) return RefuseWithString(E_FAIL, kStringNoServerVersion);
  m_restVersion = version;
  *outCurrentVersion = version;
  // Detach passes ownership of the string to the caller, who has to free it.
  if (hasOwner) *outOwningSystemUrl = owning.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnection::GetServerInfo(BSTR* outOwningSystemUrl) {
  RETURN_IF_NULL_ARG(outOwningSystemUrl);
  // The other overload requires a version pointer, so a local one is supplied and dropped. The
  // version still ends up in m_restVersion for later calls.
  double version = -1.0;
  return GetServerInfo(outOwningSystemUrl, &version);
}

// Every failure, from a missing admin URL to an unreadable answer, counts as not read-only. The
// result is not cached, so each call sends a request when an admin URL is present.
bool LTVServerConnection::IsSiteReadOnly() try {
  platform::String adminUrl;
  if (!ReadTextProperty(m_properties.Get(), keys::kAdminUrl, adminUrl) || adminUrl.empty()) {
    return false;
  }
  ComPtr<IRestRequester> requester;
  if (FAILED(CreateRequester(m_properties.Get(), requester))) return false;
  ComPtr<IJsonObject> answer;
  if (FAILED(
          SendAdminCall(requester.Get(), TextThen(adminUrl, {}), 0, {.path = {u"mode"}}, answer))) {
    return false;
  }
  Bstr mode;
  return detail::FindNonEmptyString(answer.Get(), u"siteMode", mode) &&
         EqualNoCase(mode.View(), u"READ_ONLY");
} catch (...) {
  return false;
}

HRESULT LTVServerConnection::get_IsSiteReadOnly(VARIANT_BOOL* outReadOnly) {
  // The caller gets S_OK even when the site could not be asked, so VARIANT_FALSE also stands for
  // unknown.
  RETURN_IF_NULL_ARG(outReadOnly);
  *outReadOnly = IsSiteReadOnly() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT LTVServerConnection::GetServerVersion(LONG which, VARIANT* outVersion) try {
  RETURN_IF_NULL_ARG(outVersion);
  // The output is initialised without being cleared, so a value it held before is not freed. It
  // stays VT_EMPTY on the paths that fail before the final copy.
  VariantInit(outVersion);
  enum class Answer { Empty, Invalid, Message, RestTemporary, RestOwn, Admin };
  Answer answer = Answer::Empty;
  switch (m_serverType) {
    case static_cast<LONG>(ServerType::Classic):
    case static_cast<LONG>(ServerType::Meridon):
      // An unlisted number gives an empty variant with S_OK for these types. With which = 5, a
      // Classic server answers VT_EMPTY.
      answer = which == 0   ? Answer::Message
               : which == 1 ? Answer::RestTemporary
               : which == 2 ? Answer::Admin
                            : Answer::Empty;
      break;
    case static_cast<LONG>(ServerType::VDP):
      answer = which == 0   ? Answer::Invalid
               : which == 1 ? Answer::RestOwn
               : which == 2 ? Answer::Admin
                            : Answer::Empty;
      break;
    case static_cast<LONG>(ServerType::LHB):
      // Here every number other than 0 and 1 asks for the administration version, so which = 5
      // gives a version where the other server types give an empty variant.
      answer = (which == 0 || which == 1) ? Answer::Invalid : Answer::Admin;
      break;
    default:
      break;
  }
  Variant result;
  switch (answer) {
    case Answer::Empty:
      break;
    case Answer::Invalid:
      return E_INVALIDARG;
    case Answer::Message:
      // The message version comes from the local-network connect or the SOAP catalog, which
      // the connects of later steps make; without them it stays unknown.
      result = Variant::FromInt32(m_messageVersion);
      break;
    case Answer::RestTemporary:
      // A negative version means it is not known yet. A record bound to this connection is made
      // for this one question and dropped afterwards; once the field holds a real version, no
      // record is made.
      if (m_restVersion < 0) {
        RestServerInfo record;
        RETURN_IF_FAILED(record.Bind(this));
        record.GetCurrentVersion(&m_restVersion);
      }
      result = Variant::FromDouble(m_restVersion);
      break;
    case Answer::RestOwn:
      // This server type uses the connection's own record and only if that is already bound.
      // Otherwise the negative version is handed out as it is, with S_OK.
      if (m_restVersion < 0 && m_restServerInfo.Bound()) {
        m_restServerInfo.GetCurrentVersion(&m_restVersion);
      }
      result = Variant::FromDouble(m_restVersion);
      break;
    case Answer::Admin:
      // The administration object is asked only while the version is unknown.
      // BindServerObjectAdmin puts the field back to -1.0, so a newly bound object is asked
      // afresh.
      if (m_adminVersion < 0 && m_serverObjectAdmin) {
        // A failed answer is not kept: the next call asks again.
        ComPtr<IRESTServerObjectAdmin> rest = m_serverObjectAdmin.TryAs<IRESTServerObjectAdmin>();
        double version = -1.0;
        m_adminVersion = rest && SUCCEEDED(rest->GetServerVersion(&version)) ? version : -1.0;
      }
      result = Variant::FromDouble(m_adminVersion);
      break;
  }
  return VariantCopy(outVersion, &result);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnection::GetRequestValueObject(BSTR name, IUnknown** outValue) {
  RETURN_IF_NULL_ARG(outValue);
  *outValue = nullptr;
  // A missing requester and a null or empty name all give the same E_FAIL, with the output already
  // set to null.
  RETURN_HR_IF(E_FAIL, !m_requester || !name || !name[0]);
  return m_requester->GetValueObject(name, outValue);
}

HRESULT LTVServerConnection::GetRequestValue(BSTR name, VARIANT* outValue) {
  RETURN_IF_NULL_ARG(outValue);
  VariantInit(outValue);
  ComPtr<IUnknown> object;
  // The value is fetched in two steps, first the object by its name and then the value inside it.
  // An object that does not offer IRequestValue is an E_FAIL, and the output stays VT_EMPTY.
  RETURN_IF_FAILED(GetRequestValueObject(name, object.Put()));
  ComPtr<IRequestValue> value = object.TryAs<IRequestValue>();
  RETURN_HR_IF(E_FAIL, !value);
  return value->get_Value(outValue);
}

// ---- Server-object cache ----------------------------------------------------------------------

// Name (or, for an image service cached under its URL, the URL) and type, lower-cased.
static platform::String ServerObjectKey(BSTR name, BSTR type, BSTR url) {
  // The URL replaces the name only for the exact type text "ImageServer"; another spelling is
  // cached by name. As an example, name "Roads" and type "MapServer" give the key
  // "roadsmapserver", so lookups ignore case.
  const bool byUrl = url && url[0] && type && platform::WideCompare(type, u"ImageServer") == 0;
  platform::String key(byUrl ? url : name);
  key += platform::String(type);
  for (char16_t& c : key) c = platform::WideToLower(c);
  return key;
}

HRESULT LTVServerConnection::LookupServerObject(BSTR name, BSTR type, BSTR url,
                                                IUnknown** outObject) try {
  RETURN_IF_NULL_ARG(outObject);
  *outObject = nullptr;
  const auto found = m_serverObjects.find(ServerObjectKey(name, type, url));
  // A miss is S_FALSE, which passes a SUCCEEDED test, so callers must check for S_FALSE or for the
  // null output.
  if (found == m_serverObjects.end()) return S_FALSE;
  return found->second.CopyTo(outObject);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnection::CacheServerObject(BSTR name, BSTR type, BSTR url,
                                               IUnknown* object) try {
  RETURN_IF_NULL_ARG(object);
  // An object already stored under the same key is released and replaced. The cache holds a
  // reference to the new one until it is removed or replaced.
  m_serverObjects[ServerObjectKey(name, type, url)] = ComPtr<IUnknown>(object);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnection::FindCachedServerObject(BSTR name, BSTR type, IUnknown** outObject) {
  // No URL is passed, so an image service that was cached under its URL is not found through this
  // method. Removal by name and type has the same limit.
  return LookupServerObject(name, type, nullptr, outObject);
}

HRESULT LTVServerConnection::AddCachedServerObject(BSTR name, BSTR type, IUnknown* object) {
  return CacheServerObject(name, type, nullptr, object);
}

HRESULT LTVServerConnection::RemoveCachedServerObject(BSTR name, BSTR type) try {
  // Removing something that is not in the cache is no error and is reported as S_FALSE.
  return m_serverObjects.erase(ServerObjectKey(name, type, nullptr)) ? S_OK : S_FALSE;
} catch (...) {
  return HresultFromCaughtException();
}

// ---- Small accessors --------------------------------------------------------------------------

HRESULT LTVServerConnection::put_Name(BSTR name) try {
  m_displayName = platform::String(name);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnection::get_Name(BSTR* outName) try {
  return Bstr(m_displayName).CopyTo(outName);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnection::get_ServerObjectManager(IUnknown** outManager) {
  RETURN_IF_NULL_ARG(outManager);
  *outManager = nullptr;
  RETURN_HR_IF(E_UNEXPECTED, !m_serverObjectManager);
  return m_serverObjectManager.CopyTo(outManager);
}

HRESULT LTVServerConnection::Reserved() { return S_OK; }

HRESULT LTVServerConnection::SetFactory(ILTVServerConnectionFactory* factory) {
  // Every interface pointer is an IUnknown pointer; the factory is held only for its lifetime.
  m_factory = ComPtr<IUnknown>(reinterpret_cast<IUnknown*>(factory));
  return S_OK;
}

HRESULT LTVServerConnection::get_Requester(IUnknown** outRequester) {
  RETURN_IF_NULL_ARG(outRequester);
  *outRequester = nullptr;
  // Having no requester is a normal state here: the caller gets S_OK and a null pointer, and must
  // test the pointer before using it.
  if (!m_requester) return S_OK;
  return m_requester->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(outRequester));
}

HRESULT LTVServerConnection::get_SupportsSoap(VARIANT_BOOL* outSupports) {
  RETURN_IF_NULL_ARG(outSupports);
  *outSupports = m_supportsSoap ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT LTVServerConnection::get_IsPortal(VARIANT_BOOL* outIsPortal) {
  RETURN_IF_NULL_ARG(outIsPortal);
  *outIsPortal = m_isPortal ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT LTVServerConnection::get_HostedServerHostedFolder(BSTR* outFolder) try {
  return Bstr(m_hostedServerFolder).CopyTo(outFolder);
} catch (...) {
  return HresultFromCaughtException();
}

// ---- Done by the connects, service URLs and listings ------------------------------------------

HRESULT LTVServerConnection::get_NameObject(IName** outName) {
  RETURN_IF_NULL_ARG(outName);
  *outName = nullptr;
  // The stored name is asked for IName on each call, and Detach gives that reference to the
  // caller. The output is null, still with S_OK, when there is no name or it does not offer IName.
  if (m_connectionName) *outName = m_connectionName.TryAs<IName>().Detach();
  return S_OK;
}

// The result is S_OK whether or not the object was accepted. A refused object also drops the name
// held before, just as passing null does.
HRESULT LTVServerConnection::putref_NameObject(IUnknown* name) {
  // Only a connection name is kept; anything else leaves the connection without one.
  m_connectionName = name ? ComPtr<IUnknown>(TryAs<ILTVServerConnectionName>(name).Get()) : nullptr;
  return S_OK;
}

}  // namespace ltv
