// ConnectionString: writer and reader of connection strings.
#include "connection/ConnectionString.h"

#include <string>
#include <vector>

#include "connection/ConnectionProperties.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/core/HxCoreLib.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/IStringList.h"
#include "platform/http/SecretText.h"

namespace ltv {

using platform::String;
namespace keys = connection_keys;

using connection_keys::kAllowInsecureTokenUrl;
using connection_keys::kHttpTimeout;
using connection_keys::kSslVerifyPeer;
// Turns a connection's property set into a "KEY=value;KEY=value" string and parses such a string
// into a new set. Writing appends the password in encrypted form, then the enumerations by name,
// then the plain keys, each through AppendPair. Reading splits the string into tokens, lets
// ReadPair choose a property and a typed value for each, and keeps the first value per property.
// Both directions share the key constants and the enumeration tables, so a change to a text there
// alters what is written and what can still be read.
static constexpr const char16_t* kServerUrl = u"SERVERURL";
static constexpr const char16_t* kTokenProviderType = u"TOKENPROVIDERTYPE";
static constexpr const char16_t* kReferer = u"REFERER";
static constexpr const char16_t* kSoapFormat = u"quorLTVInternetMessageFormatSoap";
static constexpr const char16_t* kBinFormat = u"quorLTVInternetMessageFormatBin";
static constexpr LONG kUntouchedTimeout = 60;

struct EnumText {
  LONG number;
  const char16_t* text;
};
// The numbers are those of ServerType. The texts are part of the string format: after renaming
// one, strings that carry the former text read back as -1.
static constexpr EnumText kServerTypes[] = {{-1, u"quorLTVServerTypeUnknown"},
                                            {0, u"quorLTVServerTypeClassic"},
                                            {1, u"quorLTVServerTypeMeridon"},
                                            {2, u"quorLTVServerTypeVDP"},
                                            {3, u"quorLTVServerTypeLHB"}};
static constexpr EnumText kConnectionModes[] = {{0, u"quorLTVConnectionModeConsumer"},
                                                {1, u"quorLTVConnectionModeAdmin"},
                                                {2, u"quorLTVConnectionModePublisher"}};

// Keys written as their text, in order; URL travels as SERVERURL.
static constexpr const char16_t* kPlainKeys[] = {
    keys::kMachine, keys::kUrl,    keys::kManagerUrl, keys::kUser, kAllowInsecureTokenUrl,
    kSslVerifyPeer, kTokenProviderType, kReferer};

// Keys read as text, and the property each sets.
struct TextKey {
  const char16_t* key;
  // The same as the key except for SERVERURL, which sets URL.
  const char16_t* property;
};
static constexpr TextKey kTextKeys[] = {
    {keys::kServerType, keys::kServerType}, {keys::kConnectionMode, keys::kConnectionMode},
    {keys::kPassword, keys::kPassword},     {keys::kMachine, keys::kMachine},
    {kServerUrl, keys::kUrl},               {keys::kManagerUrl, keys::kManagerUrl},
    {keys::kUser, keys::kUser},             {kSslVerifyPeer, kSslVerifyPeer},
    {kAllowInsecureTokenUrl, kAllowInsecureTokenUrl}, {kHttpTimeout, kHttpTimeout},
    {kTokenProviderType, kTokenProviderType}, {kReferer, kReferer}};

// What ListConnectionPropertyNames hands out. The list is kept by hand, apart from the reading and
// writing tables, so a key added to those does not appear here by itself.
static constexpr const char16_t* kPropertyNames[] = {
    keys::kPassword,   keys::kServerType, keys::kConnectionMode, keys::kMachine,
    keys::kUrl,        keys::kManagerUrl, keys::kUser,           kAllowInsecureTokenUrl,
    kSslVerifyPeer,    kTokenProviderType, kReferer,             keys::kSupportsRsa,
    u"CertInfo"};

// Null for a number the table does not hold; AppendEnumerations then leaves the pair out and goes
// on.
static const char16_t* EnumTextOf(const EnumText* table, std::size_t count, LONG number) {
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i].number == number) return table[i].text;
  }
  return nullptr;
}

// Ignores letter case and gives `otherwise` for an unlisted text. ReadPair passes -1 for server
// types and 0 for connection modes, so an unknown name yields that number and the reading goes on.
static LONG EnumNumberOf(const EnumText* table, std::size_t count, std::u16string_view text,
                         LONG otherwise) {
  for (std::size_t i = 0; i < count; ++i) {
    if (EqualNoCase(table[i].text, text)) return table[i].number;
  }
  return otherwise;
}

// Appends "key=value" (";" first when the text is not empty); an empty value appends nothing.
// A value with ";" would split into a pair of its own, so it is refused.
static HRESULT AppendPair(String& text, std::u16string_view key, std::u16string_view value) {
  if (key.empty() || value.empty()) return S_OK;
  // Refused before anything is appended, so `text` is unchanged on failure. From an empty text,
  // MACHINE with "alpha" and then USER with "u1" give "MACHINE=alpha;USER=u1".
  RETURN_HR_IF(E_INVALIDARG, value.find(u';') != std::u16string_view::npos);
  if (!text.empty()) text += u';';
  text.append(key);
  text += u'=';
  text.append(value);
  return S_OK;
}

// Appends the password as ENCRYPTED_PASSWORD. Clear text is encrypted first, a byte array is taken
// as encrypted already, and a missing password or one of another type adds nothing and is no
// failure.
static HRESULT AppendPassword(IPropertySet* properties, platform::Encrypt& encrypt, String& text) {
  Variant value;
  if (!ReadProperty(properties, keys::kPassword, value)) return S_OK;
  if (value.vt == VT_BSTR) {
    Variant encrypted;
    const HRESULT hr = encrypt.EncryptString(value.bstrVal, encrypted.Put());
    // Wiped before the result is looked at, so the clear copy is gone even when encryption fails.
    WipeVariantText(value);
    RETURN_HR_IF(E_FAIL, FAILED(hr));
    value = encrypted;
  }
  if (value.vt != (VT_ARRAY | VT_UI1)) return S_OK;
  Bstr encryptedText;
  RETURN_HR_IF(E_FAIL, FAILED(encrypt.ToString(value, encryptedText.Put())));
  return AppendPair(text, keys::kEncryptedPassword, encryptedText.View());
}

// False also for a value that is not VT_I4. `outValue` then keeps its earlier content, which is
// why callers look at it only after true.
static bool ReadInt32(IPropertySet* properties, const char16_t* key, LONG& outValue) {
  Variant value;
  if (!ReadProperty(properties, key, value) || value.vt != VT_I4) return false;
  outValue = value.lVal;
  return true;
}

static HRESULT AppendEnumerations(IPropertySet* properties, String& text) {
  LONG number = 0;
  // A timeout of 60 is left out of the string; any other integer is written, so 90 gives
  // "HTTPTIMEOUT=90".
  if (ReadInt32(properties, kHttpTimeout, number) && number != kUntouchedTimeout) {
    RETURN_IF_FAILED(AppendPair(text, kHttpTimeout, String::Format(u"%d", number)));
  }
  if (ReadInt32(properties, keys::kMessageFormat, number)) {
    // Any number but 1 is written with the second name, and ReadPair turns any text but the first
    // name into 2. A stored 7 therefore comes back as 2.
    RETURN_IF_FAILED(AppendPair(text, keys::kMessageFormat, number == 1 ? kSoapFormat : kBinFormat));
  }
  if (ReadInt32(properties, keys::kServerType, number)) {
    const char16_t* name = EnumTextOf(kServerTypes, std::size(kServerTypes), number);
    if (name) RETURN_IF_FAILED(AppendPair(text, keys::kServerType, name));
  }
  if (ReadInt32(properties, keys::kConnectionMode, number)) {
    const char16_t* name = EnumTextOf(kConnectionModes, std::size(kConnectionModes), number);
    if (name) RETURN_IF_FAILED(AppendPair(text, keys::kConnectionMode, name));
  }
  return S_OK;
}

static HRESULT AppendPlainKeys(IPropertySet* properties, String& text) {
  for (const char16_t* key : kPlainKeys) {
    Variant value;
    if (!ReadProperty(properties, key, value) || value.vt == VT_EMPTY || value.vt == VT_NULL) {
      continue;
    }
    if (value.vt != VT_BSTR) {
      Variant converted;
      // Without VARIANT_ALPHABOOL the conversion gives "-1" for VARIANT_TRUE and "0" for
      // VARIANT_FALSE, and ReadPair tests for exactly that "-1". A value that cannot be converted
      // is left out.
      if (FAILED(VariantChangeType(converted.Put(), &value, 0, VT_BSTR))) continue;
      value = converted;
    }
    // This compares pointers, not texts. It works because the kPlainKeys entry is a copy of
    // keys::kUrl; an equal literal written out in the table might not match.
    const std::u16string_view written = key == keys::kUrl ? kServerUrl : key;
    RETURN_IF_FAILED(AppendPair(text, written, Bstr(value.bstrVal).View()));
  }
  return S_OK;
}

HRESULT WriteConnectionString(IPropertySet* properties, platform::Encrypt& encrypt,
                              BSTR* outText) try {
  RETURN_IF_NULL_ARG(properties);
  RETURN_IF_NULL_ARG(outText);
  *outText = nullptr;
  // The text is built in full before it is handed over, so a failing step, such as a value with
  // ";", leaves the caller a null pointer and not half a string. The caller frees the BSTR.
  String text;
  RETURN_IF_FAILED(AppendPassword(properties, encrypt, text));
  RETURN_IF_FAILED(AppendEnumerations(properties, text));
  RETURN_IF_FAILED(AppendPlainKeys(properties, text));
  *outText = text.MakeBSTR();
  return *outText ? S_OK : E_OUTOFMEMORY;
} catch (...) {
  return HresultFromCaughtException();
}

// The value one pair of a string stores, and under which property; false for a key the reader
// does not take.
static HRESULT ReadPair(std::u16string_view key, const OLECHAR* valueText,
                        platform::Encrypt& encrypt, const char16_t*& outProperty,
                        Variant& outValue) {
  // Stays null for an unknown key while the result is S_OK, so the caller skips that pair. An
  // encrypted password that cannot be decoded is the one case that returns a failure.
  outProperty = nullptr;
  const std::u16string_view value(valueText);
  if (EqualNoCase(key, keys::kEncryptedPassword)) {
    RETURN_HR_IF(E_FAIL, FAILED(encrypt.FromString(valueText, outValue.Put())));
    outProperty = keys::kPassword;
  } else if (EqualNoCase(key, keys::kMessageFormat)) {
    outValue = Variant::FromInt32(EqualNoCase(value, kSoapFormat) ? 1 : 2);
    outProperty = keys::kMessageFormat;
  } else if (EqualNoCase(key, keys::kServerType)) {
    outValue = Variant::FromInt32(EnumNumberOf(kServerTypes, std::size(kServerTypes), value, -1));
    outProperty = keys::kServerType;
  } else if (EqualNoCase(key, keys::kConnectionMode)) {
    outValue =
        Variant::FromInt32(EnumNumberOf(kConnectionModes, std::size(kConnectionModes), value, 0));
    outProperty = keys::kConnectionMode;
  } else if (EqualNoCase(key, kSslVerifyPeer) || EqualNoCase(key, kAllowInsecureTokenUrl)) {
    // Only the exact text "-1" is true; "1" and "true" both read as false.
    outValue = Variant::FromBool(value == u"-1");
    outProperty = EqualNoCase(key, kSslVerifyPeer) ? kSslVerifyPeer : kAllowInsecureTokenUrl;
  } else {
    for (const TextKey& textKey : kTextKeys) {
      if (!EqualNoCase(key, textKey.key)) continue;
      outValue = Variant::FromString(valueText);
      outProperty = textKey.property;
      break;
    }
  }
  return S_OK;
}

// Reads `length` units of `text`, so the text need not end in a NUL. Unknown keys are skipped, and
// `outProperties` receives the set only once all pairs have been read.
HRESULT ReadConnectionString(const OLECHAR* text, UINT length, platform::Encrypt& encrypt,
                             IPropertySet** outProperties) try {
  RETURN_IF_NULL_ARG(text);
  RETURN_IF_NULL_ARG(outProperties);
  *outProperties = nullptr;
  ComPtr<IPropertySet> properties;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PropertySet, properties.Put()));
  // The copy may hold a clear password: it is wiped however the reading ends.
  std::u16string copy(text, length);
  // Declared after `copy` and so destroyed before it: the wipe runs while the text still exists,
  // on a normal return, an early one or an exception.
  struct Wipe {
    std::u16string& text;
    ~Wipe() { platform::WipeBytes(text.data(), text.size() * sizeof(char16_t)); }
  } wipe{copy};
  std::vector<platform::ConnectStrToken> tokens;
  platform::HxCoreLib::ParseConnectString(copy, tokens);
  // Holds the properties already set, not the keys as spelled, so two keys for one property
  // compete: of "PASSWORD=a;ENCRYPTED_PASSWORD=b" the first is kept. ReadPair still runs on the
  // second, so if that one cannot be decoded the whole reading fails.
  std::vector<const char16_t*> taken;
  for (const platform::ConnectStrToken& token : tokens) {
    const char16_t* property = nullptr;
    Variant value;
    RETURN_IF_FAILED(ReadPair(token.key, token.value, encrypt, property, value));
    if (!property) continue;
    // The first value of a key holds: a later pair cannot replace what an earlier one said.
    bool seen = false;
    for (const char16_t* earlier : taken) seen = seen || EqualNoCase(earlier, property);
    if (seen) continue;
    taken.push_back(property);
    RETURN_IF_FAILED(properties->SetProperty(Bstr(property).Get(), value));
    WipeVariantText(value);
  }
  *outProperties = properties.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Gives the caller a new list on each call, so changing one list does not affect another. If
// adding a name fails, the half-filled list is released and `outNames` stays null.
HRESULT ListConnectionPropertyNames(IStringList** outNames) try {
  RETURN_IF_NULL_ARG(outNames);
  *outNames = nullptr;
  ComPtr<IStringList> names;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_StringList, names.Put()));
  for (const char16_t* name : kPropertyNames) RETURN_IF_FAILED(names->Add(Bstr(name).Get()));
  *outNames = names.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
