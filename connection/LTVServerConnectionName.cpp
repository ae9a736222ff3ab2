// LTVServerConnectionName: properties, persistence (stream and XML), Open and the portal probe.
#include "connection/LTVServerConnectionName.h"

#include "LTVClient/connection/ILTVServerConnection.h"
#include "LTVClient/connection/ILTVServerConnectionAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionFactory.h"
#include "LTVClient/connection/ILTVServerConnectionFactoryImpl2.h"
#include "LTVClient/portal/ILHBServerObjectAdmin.h"
#include "LTVClient/admin/IServerObjectAdmin.h"
#include "connection/ConnectionProperties.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/Stubs.h"
#include "platform/com/ComApi.h"
#include "platform/com/IClone.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/Persist.h"
#include "platform/http/CertificatePolicy.h"
#include "platform/http/IMessageChannel.h"
#include "platform/http/SecretText.h"
#include "platform/xml/IXMLSerializeData.h"
#include "platform/xml/XmlNamespaceUtil.h"

namespace ltv {

using platform::String;
namespace keys = connection_keys;

// Keeps the settings of a connection in one property set, with the mode, server type and kind held
// beside it as cached numbers. Whatever replaces the whole set goes through ReplaceProperties and
// must then run DeriveConnectionKind, or the numbers would still describe the previous set. Open
// hands the set to the thread's factory, and the portal probe builds on Open. Save and Serialize
// write a cleaned copy from GetPersistableProperties, not the live set. Load and Deserialize read
// such a set back and remove a certificate pin from it.
static constexpr const char16_t* kIgnoreHide = u"IGNOREHIDE";
static constexpr const char16_t* kSsoAttempted = u"SINGLESIGNONCREDACQATTEMPTED";
static constexpr const char16_t* kDomain = u"DOMAIN";
static constexpr const char16_t* kTypeName = u"LTVServerConnectionName";
static constexpr const char16_t* kPropertiesElement = u"ConnectionProperties";
static constexpr const char16_t* kPropertySetType = u"PropertySet";
static constexpr const char16_t* kFactoryProgId = u"quorOrbClient.LTVServerConnectionFactory";
// Stream versions by document version: none at 0, the legacy form up to 4, the current one.
static constexpr SHORT kSaveVersions[] = {-1, 1, 1, 1, 1, 2};
// Must stay equal to the highest entry of kSaveVersions: Save adds the display name from this
// version on, and Load refuses anything above it.
static constexpr SHORT kCurrentStreamVersion = 2;

// The calling thread's connection factory (a per-thread singleton) under interface I.
template <class I>
static HRESULT ThreadFactory(ComPtr<I>& outFactory) {
  return BqCreateInstance(CLSID_LTVServerConnectionFactory, nullptr, kConnectionCreateContext,
                          IidOf<I>(), outFactory.PutVoid());
}

static void SetInt32(IPropertySet* properties, const char16_t* key, LONG value) {
  properties->SetProperty(Bstr(key).Get(), Variant::FromInt32(value));
}

// The 32-bit number a value holds; another type is converted, and 0 when it has no number, so
// that no unrelated bits of the VARIANT are taken for one.
static LONG Int32Of(const VARIANT& value) {
  if (value.vt == VT_I4) return value.lVal;
  Variant converted;
  // The text "7" becomes 7, while "abc" cannot be converted and gives 0.
  if (FAILED(VariantChangeType(converted.Put(), &value, 0, VT_I4))) return 0;
  return converted.lVal;
}

LTVServerConnectionName::LTVServerConnectionName(IUnknown* outer) : ComObject(outer) {}

// Creates the set on first use. The flag is raised before the attempt, so a failed creation is not
// repeated and the reference stays null; that is why callers test it before use.
const ComPtr<IPropertySet>& LTVServerConnectionName::Properties() {
  if (!m_propertiesMade) {
    m_propertiesMade = true;
    if (FAILED(BqCreateInstance(CLSID_PropertySet, m_properties.Put()))) m_properties = nullptr;
  }
  return m_properties;
}

// Gives write access to the pointer itself. Raising the flag keeps Properties() from creating an
// empty set where a replacement has left null.
ComPtr<IPropertySet>& LTVServerConnectionName::ReplaceProperties() {
  m_propertiesMade = true;
  return m_properties;
}

// Works out the kind from which keys are present. A connection mode gives 3 whatever else is
// there; without one, no URL text gives 1, and a URL without a manager URL gives 2.
HRESULT LTVServerConnectionName::DeriveConnectionKind() try {
  RETURN_HR_IF(E_FAIL, !Properties());
  // The callback depends on this order: the mode has to be seen first because the later entries
  // test modeHeld, and index - 2 maps the two URLs to textHeld[0] and textHeld[1].
  static constexpr platform::PropertyName kNames[] = {keys::kConnectionMode, keys::kServerType,
                                                      keys::kUrl, keys::kManagerUrl};
  bool modeHeld = false;
  bool textHeld[2] = {};
  ReadProperties(Properties().Get(), kNames, [&](std::size_t index, const VARIANT& value) {
    if (index == 0) {
      // The presence of the key decides; VT_I4 is what writers give.
      m_connectionMode = Int32Of(value);
      modeHeld = true;
    } else if (index == 1) {
      // A server type counts only next to a connection mode; without one it is set to 0 below.
      if (modeHeld) m_serverType = Int32Of(value);
    } else {
      // With a connection mode, the texts are not asked.
      if (modeHeld) return false;
      // Only the type is tested, so an empty string counts as present too.
      textHeld[index - 2] = value.vt == VT_BSTR;
    }
    return true;
  });
  if (modeHeld) {
    m_connectionKind = 3;
    return S_OK;
  }
  if (!textHeld[0]) {
    m_connectionKind = 1;
  } else if (!textHeld[1]) {
    m_connectionKind = 2;
  }
  m_serverType = 0;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Stores a clone rather than the caller's object. The current set is replaced only after cloning
// has worked, so a source without IClone gives E_NOINTERFACE and changes nothing.
HRESULT LTVServerConnectionName::put_ConnectionProperties(IPropertySet* properties) {
  RETURN_IF_NULL_ARG(properties);
  ComPtr<IClone> source = TryAs<IClone>(properties);
  RETURN_HR_IF(E_NOINTERFACE, !source);
  ComPtr<IClone> copy;
  RETURN_IF_FAILED(source->Clone(copy.Put()));
  ComPtr<IPropertySet> copied;
  RETURN_IF_FAILED(copy.As(copied.Put()));
  ReplaceProperties() = copied;
  return DeriveConnectionKind();
}

// Hands out the held set itself. Changes made through it bypass the setters, so the cached mode,
// type and kind do not follow them.
HRESULT LTVServerConnectionName::get_ConnectionProperties(IPropertySet** outProperties) {
  RETURN_IF_NULL_ARG(outProperties);
  return Properties().CopyTo(outProperties);
}

HRESULT LTVServerConnectionName::get_ConnectionKind(LONG* outKind) {
  RETURN_IF_NULL_ARG(outKind);
  RETURN_HR_IF(E_FAIL, !Properties());
  *outKind = m_connectionKind;
  return S_OK;
}

HRESULT LTVServerConnectionName::get_ConnectionString(BSTR* outText) {
  RETURN_IF_NULL_ARG(outText);
  *outText = nullptr;
  ComPtr<ILTVServerConnectionFactoryImpl2> factory;
  RETURN_HR_IF(E_FAIL, FAILED(ThreadFactory(factory)) || !factory);
  return factory->PropertySetToConnectionString(Properties().Get(), outText);
}

HRESULT LTVServerConnectionName::put_ConnectionString(BSTR text) {
  RETURN_IF_NULL_ARG(text);
  ComPtr<ILTVServerConnectionFactoryImpl2> factory;
  RETURN_HR_IF(E_FAIL, FAILED(ThreadFactory(factory)) || !factory);
  // The old set is let go before the text is parsed, so it is not kept if parsing fails.
  ReplaceProperties() = nullptr;
  RETURN_IF_FAILED(factory->ConnectionStringToPropertySet(text, ReplaceProperties().Put()));
  return DeriveConnectionKind();
}

HRESULT LTVServerConnectionName::get_FactoryProgID(BSTR* outProgId) {
  return Bstr(kFactoryProgId).CopyTo(outProgId);
}

// Accepts any value and drops it; get_FactoryProgID keeps returning the constant.
HRESULT LTVServerConnectionName::put_FactoryProgID(BSTR) { return S_OK; }

HRESULT LTVServerConnectionName::get_ConnectionMode(LONG* outMode) {
  RETURN_IF_NULL_ARG(outMode);
  RETURN_HR_IF(E_FAIL, !Properties());
  *outMode = m_connectionMode;
  return S_OK;
}

// Writes the cached number and the property together. Kind 3 is what DeriveConnectionKind would
// find as well, now that the mode key is present.
HRESULT LTVServerConnectionName::put_ConnectionMode(LONG mode) {
  RETURN_HR_IF(E_FAIL, !Properties());
  m_connectionMode = mode;
  m_connectionKind = 3;
  SetInt32(Properties().Get(), keys::kConnectionMode, mode);
  return S_OK;
}

HRESULT LTVServerConnectionName::get_ServerType(LONG* outType) {
  RETURN_IF_NULL_ARG(outType);
  RETURN_HR_IF(E_FAIL, !Properties());
  *outType = m_serverType;
  return S_OK;
}

// Leaves the kind alone. Without a connection mode in the set, the next DeriveConnectionKind puts
// the cached type back to 0.
HRESULT LTVServerConnectionName::put_ServerType(LONG type) {
  RETURN_HR_IF(E_FAIL, !Properties());
  m_serverType = type;
  SetInt32(Properties().Get(), keys::kServerType, type);
  return S_OK;
}

// A missing key is not an error: it reads as false with S_OK. A value that is not VT_BOOL gives
// E_FAIL, also with false in the output.
HRESULT LTVServerConnectionName::ReadFlag(const char16_t* key, VARIANT_BOOL* outValue) try {
  RETURN_IF_NULL_ARG(outValue);
  RETURN_HR_IF(E_FAIL, !Properties());
  *outValue = VARIANT_FALSE;
  Variant value;
  if (!ReadProperty(Properties().Get(), key, value)) return S_OK;
  RETURN_HR_IF(E_FAIL, value.vt != VT_BOOL);
  *outValue = value.boolVal;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnectionName::get_SaveUsernamePassword(VARIANT_BOOL* outSave) try {
  RETURN_IF_NULL_ARG(outSave);
  *outSave = VARIANT_FALSE;
  RETURN_HR_IF(E_FAIL, !Properties());
  // Presence has to be checked separately because ReadFlag answers false for a missing key as well
  // as for a stored false. Inverted below, a missing key would then mean that credentials are
  // saved.
  Variant present;
  // Without the key nothing is saved.
  if (!ReadProperty(Properties().Get(), keys::kHideUserProperty, present)) return S_OK;
  VARIANT_BOOL hide = VARIANT_TRUE;
  RETURN_IF_FAILED(ReadFlag(keys::kHideUserProperty, &hide));
  *outSave = hide ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// The property holds the opposite of the argument: saving stores hide as false, not saving stores
// it as true.
HRESULT LTVServerConnectionName::put_SaveUsernamePassword(VARIANT_BOOL save) {
  RETURN_HR_IF(E_FAIL, !Properties());
  return Properties()->SetProperty(Bstr(keys::kHideUserProperty).Get(),
                                   Variant::FromBool(save == 0));
}

HRESULT LTVServerConnectionName::get_AllowInsecureTokenUrl(VARIANT_BOOL* outAllow) {
  return ReadFlag(keys::kAllowInsecureTokenUrl, outAllow);
}

HRESULT LTVServerConnectionName::put_AllowInsecureTokenUrl(VARIANT_BOOL allow) {
  RETURN_HR_IF(E_FAIL, !Properties());
  Variant value;
  value.vt = VT_BOOL;
  value.boolVal = allow;
  return Properties()->SetProperty(Bstr(keys::kAllowInsecureTokenUrl).Get(), value);
}

// Settles the answer, so get_IsPortal does not probe afterwards. m_portalAnswer is -1 while
// unknown, 0 for no and 1 for yes.
HRESULT LTVServerConnectionName::put_IsPortal(VARIANT_BOOL isPortal) {
  m_portalAnswer = isPortal == VARIANT_TRUE ? 1 : 0;
  return S_OK;
}

HRESULT LTVServerConnectionName::get_IsPortal(VARIANT_BOOL* outIsPortal) {
  RETURN_IF_NULL_ARG(outIsPortal);
  // The probe may open a connection, so the first call can be slow. An answer that is still
  // unknown afterwards is reported as false.
  if (m_portalAnswer == -1) ProbePortal();
  *outIsPortal = m_portalAnswer == 1 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Asks the server whether it is a portal. The early returns after the type test leave the answer
// at -1, so a server that cannot be reached now is asked again on the next call.
void LTVServerConnectionName::ProbePortal() try {
  LONG serverType = 0;
  // The type comes from the cached number, which settles other server types without opening a
  // connection.
  if (FAILED(get_ServerType(&serverType)) || serverType != static_cast<LONG>(ServerType::LHB)) {
    m_portalAnswer = 0;
    return;
  }
  ComPtr<IUnknown> opened;
  if (FAILED(Open(opened.Put())) || !opened) return;
  ComPtr<ILTVServerConnectionAdmin> connection = opened.TryAs<ILTVServerConnectionAdmin>();
  if (!connection) return;
  ComPtr<IServerObjectAdmin> admin;
  if (FAILED(connection->get_ServerObjectAdmin(admin.Put())) || !admin) return;
  ComPtr<ILHBServerObjectAdmin> portalAdmin = admin.TryAs<ILHBServerObjectAdmin>();
  if (!portalAdmin) return;
  ComPtr<IJsonObject> self;
  if (FAILED(portalAdmin->GetPortalSelf(self.Put())) || !self) return;
  Bstr isPortal;
  // From here the answer is final: a missing member or any text but "true", in whatever case,
  // counts as no.
  m_portalAnswer =
      detail::FindString(self.Get(), u"isPortal", isPortal) && EqualNoCase(isPortal.View(), u"true")
          ? 1
          : 0;
} catch (...) {
  // The answer stays unknown; the next call asks again.
}

HRESULT LTVServerConnectionName::SetNameString(BSTR name) try {
  RETURN_IF_NULL_ARG(name);
  m_displayName = String(Bstr(name).View());
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnectionName::GetNameString(BSTR* outName) try {
  return Bstr(m_displayName).CopyTo(outName);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnectionName::Open(IUnknown** outObject) {
  RETURN_IF_NULL_ARG(outObject);
  *outObject = nullptr;
  ComPtr<ILTVServerConnectionFactory> factory;
  RETURN_IF_FAILED(ThreadFactory(factory));
  ComPtr<ILTVServerConnection> connection;
  RETURN_IF_FAILED(factory->Open(Properties().Get(), 0, connection.Put()));
  RETURN_HR_IF(E_UNEXPECTED, !connection);
  // Asking for IUnknown yields the object's COM identity pointer with a reference for the caller,
  // which outlives the local connection pointer.
  return connection->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(outObject));
}

// Prepares the copy that is written out. Credentials stay in it only when the user chose to save
// them or the one-time IGNOREHIDE flag is set, and a plain text password is encrypted first.
// outPrepared stays null on failure, so a half-prepared set cannot be written.
HRESULT LTVServerConnectionName::GetPersistableProperties(ComPtr<IPropertySet>& outPrepared) try {
  outPrepared = nullptr;
  bool save = false;
  // For the other kinds save stays false, so their credentials are removed unless IGNOREHIDE is
  // set.
  if (m_connectionKind == 2 || m_connectionKind == 3) {
    VARIANT_BOOL answer = VARIANT_FALSE;
    RETURN_IF_FAILED(get_SaveUsernamePassword(&answer));
    save = answer != VARIANT_FALSE;
  }
  RETURN_HR_IF(E_FAIL, !Properties());
  bool ignoreHide = false;
  Variant ignore;
  if (ReadProperty(Properties().Get(), kIgnoreHide, ignore) && ignore.vt == VT_BOOL) {
    ignoreHide = ignore.boolVal != VARIANT_FALSE;
    // Removed from the live set, so the flag works for one save only. It must happen before the
    // clone, or the flag would be written out too.
    RemovePropertyQuietly(Properties().Get(), kIgnoreHide);
  }
  ComPtr<IClone> source = Properties().TryAs<IClone>();
  RETURN_HR_IF(E_FAIL, !source);
  ComPtr<IClone> copy;
  RETURN_IF_FAILED(source->Clone(copy.Put()));
  ComPtr<IPropertySet> prepared = copy.TryAs<IPropertySet>();
  RETURN_HR_IF(E_FAIL, !prepared);
  // The copy keeps its credentials but says they are hidden, so once it is read back, the next
  // ordinary save leaves them out.
  if (ignoreHide)
    prepared->SetProperty(Bstr(keys::kHideUserProperty).Get(), Variant::FromBool(true));
  // A certificate pin is the user's answer on this machine; it never travels.
  RemovePropertyQuietly(prepared.Get(), platform::CertificatePolicy::kPinKey);
  if (m_connectionKind == 2 || m_connectionKind == 3) {
    RemovePropertyQuietly(prepared.Get(), keys::kTokenServiceUrl);
    RemovePropertyQuietly(prepared.Get(), kSsoAttempted);
  }
  if (!save && !ignoreHide) {
    RemovePropertyQuietly(prepared.Get(), keys::kUser);
    RemovePropertyQuietly(prepared.Get(), keys::kPassword);
    RemovePropertyQuietly(prepared.Get(), kDomain);
  } else {
    Variant password;
    // Only a text value is encrypted here. A password held in another form, such as one encrypted
    // earlier, passes through unchanged.
    if (ReadProperty(prepared.Get(), keys::kPassword, password) && password.vt == VT_BSTR) {
      Variant encrypted;
      const HRESULT hr = m_encrypt.EncryptString(password.bstrVal, encrypted.Put());
      // The wipe comes before the result test so that the clear text is erased when encryption
      // fails as well.
      WipeVariantText(password);
      RETURN_HR_IF(E_FAIL, FAILED(hr));
      RemovePropertyQuietly(prepared.Get(), keys::kPassword);
      RETURN_IF_FAILED(prepared->SetProperty(Bstr(keys::kPassword).Get(), encrypted));
    }
  }
  outPrepared = prepared;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// For IPersistStream, S_OK means changed, so a container that asks will save this object each
// time.
HRESULT LTVServerConnectionName::IsDirty() { return S_OK; }

// Writes the version number, the property set and, from version 2, the display name. Load reads in
// the same order, so a change to one needs the matching change in the other.
HRESULT LTVServerConnectionName::Save(IStream* stream, BOOL) try {
  RETURN_IF_NULL_ARG(stream);
  // By the table, document version 3 gives stream version 1 and document version 5 gives 2.
  const SHORT version = platform::BqStreamGetSaveVersion(
      platform::BqStreamGetDocumentVersion(stream), std::size(kSaveVersions), kSaveVersions);
  RETURN_IF_FAILED(platform::StreamWriteInt16(stream, version));
  ComPtr<IPropertySet> prepared;
  RETURN_IF_FAILED(GetPersistableProperties(prepared));
  Variant password;
  if (version < kCurrentStreamVersion && ReadProperty(prepared.Get(), keys::kPassword, password)) {
    // Older readers know only the legacy form. The password is replaced only once both steps
    // worked, so a value that cannot be converted is kept rather than lost.
    Bstr clear;
    Variant legacy;
    if (SUCCEEDED(m_encrypt.DecryptString(password, clear.Put())) &&
        SUCCEEDED(m_encrypt.EncryptString(clear.Get(), legacy.Put(), true))) {
      prepared->SetProperty(Bstr(keys::kPassword).Get(), legacy);
    }
    // Runs whether or not the second encryption worked. Length counts characters, so it is
    // multiplied by the character size: 8 characters of 2 bytes are 16 bytes.
    if (clear.Get()) platform::WipeBytes(clear.Get(), clear.Length() * sizeof(OLECHAR));
  }
  RETURN_IF_FAILED(platform::SaveObject(prepared.Get(), stream, TRUE));
  if (version >= kCurrentStreamVersion) {
    RETURN_IF_FAILED(platform::StringWrite(stream, m_displayName));
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnectionName::Load(IStream* stream) try {
  RETURN_IF_NULL_ARG(stream);
  SHORT version = 0;
  RETURN_IF_FAILED(platform::StreamReadInt16(stream, &version));
  // Refused before the current set is touched, so a stream of a newer version leaves the object as
  // it was.
  RETURN_HR_IF(E_FAIL, version > kCurrentStreamVersion);
  ReplaceProperties() = nullptr;
  RETURN_IF_FAILED(platform::LoadObject(ReplaceProperties().PutVoid(), IID_IPropertySet, stream,
                                        nullptr, platform::PlatformPersistableClasses()));
  // A pin read from outside would accept a certificate the user was never asked about.
  if (Properties()) RemovePropertyQuietly(Properties().Get(), platform::CertificatePolicy::kPinKey);
  // Has to follow the loading of the set; a stream that yields no set ends here with E_FAIL.
  RETURN_IF_FAILED(DeriveConnectionKind());
  if (version >= kCurrentStreamVersion) {
    // Read into a local first, so a failed read keeps the old name. A version 1 stream holds no
    // name and leaves m_displayName unchanged.
    String name;
    RETURN_IF_FAILED(platform::StringRead(stream, name));
    m_displayName = std::move(name);
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnectionName::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

// Matches kSaveVersions, whose entry for document version 0 has no stream form: 0 answers false, 1
// and above true.
HRESULT LTVServerConnectionName::IsSupportedAtVersion(LONG documentVersion,
                                                      VARIANT_BOOL* outSupported) {
  RETURN_IF_NULL_ARG(outSupported);
  *outSupported = documentVersion >= 1 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT LTVServerConnectionName::ConvertToSupportedObject(LONG documentVersion,
                                                          IUnknown** outObject) {
  return StubNullResult(documentVersion, outObject);
}

HRESULT LTVServerConnectionName::Serialize(IXMLSerializeData* data) try {
  RETURN_IF_NULL_ARG(data);
  RETURN_IF_FAILED(data->SetTypeName(Bstr(kTypeName).Get()));
  RETURN_IF_FAILED(
      data->SetTypeNamespace(Bstr(platform::XmlNamespaceUtil::GetDocumentNamespace(data)).Get()));
  ComPtr<IPropertySet> prepared;
  // If preparation fails, the element is left out and the call still succeeds. The display name is
  // not part of the XML form.
  if (SUCCEEDED(GetPersistableProperties(prepared)) && prepared) {
    RETURN_IF_FAILED(data->WriteObject(Bstr(kPropertiesElement).Get(), prepared.Get()));
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnectionName::Deserialize(IXMLSerializeData* data) try {
  RETURN_IF_NULL_ARG(data);
  LONG index = -1;
  // Without the element the current set stays in place, and the steps below work on that one.
  if (data->Find(Bstr(kPropertiesElement).Get(), &index) == S_OK) {
    ComPtr<IUnknown> object;
    RETURN_IF_FAILED(data->GetObject(index, platform::c_bstr_xml_ns_quor,
                                     Bstr(kPropertySetType).Get(), object.Put()));
    // An object that is not a property set leaves null here, which DeriveConnectionKind reports as
    // E_FAIL at the end.
    ReplaceProperties() = object ? object.TryAs<IPropertySet>() : nullptr;
  }
  if (Properties()) {
    RemovePropertyQuietly(Properties().Get(), platform::CertificatePolicy::kPinKey);
    Variant password;
    if (ReadProperty(Properties().Get(), keys::kPassword, password)) {
      // The password can arrive wrapped in an object; the inner value is taken out so that
      // decryption and storage work on the value itself.
      if (password.vt == VT_UNKNOWN && password.punkVal) {
        ComPtr<IRequestValue> holder = TryAs<IRequestValue>(password.punkVal);
        if (holder) {
          Variant inner;
          if (SUCCEEDED(holder->get_Value(inner.Put()))) password = inner;
        }
      }
      // Only a value that decrypts is kept as the encrypted password; the clear text is dropped.
      Bstr clear;
      // Decryption serves as a test: the clear text is wiped at once, and what is stored back is
      // the still encrypted, unwrapped value.
      if (m_encrypt.DecryptString(password, clear.Put()) == S_OK && !clear.Empty()) {
        platform::WipeBytes(clear.Get(), clear.Length() * sizeof(OLECHAR));
        RemovePropertyQuietly(Properties().Get(), keys::kPassword);
        Properties()->SetProperty(Bstr(keys::kPassword).Get(), password);
      }
    }
  }
  return DeriveConnectionKind();
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnectionName::MinNamespaceSupported(BSTR* outNamespace) {
  return Bstr(platform::c_xml_ns_quor_10).CopyTo(outNamespace);
}

}  // namespace ltv
