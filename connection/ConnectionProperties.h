// The connection property keys and the small readers the connection classes share.
#pragma once

#include <cstddef>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "frame/Variant.h"
#include "platform/core/String.h"
#include "platform/data/IPropertyLender.h"
#include "platform/data/IPropertySet.h"

namespace ltv {

// Keys that callers give, and the derived keys the connection reads, in the letter case the
// connection uses (the property set matches keys without regard to letter case).
namespace connection_keys {
inline constexpr const char16_t* kMachine = u"MACHINE";
inline constexpr const char16_t* kUrl = u"URL";
inline constexpr const char16_t* kManagerUrl = u"MANAGERURL";
inline constexpr const char16_t* kUser = u"USER";
inline constexpr const char16_t* kPassword = u"PASSWORD";
inline constexpr const char16_t* kEncryptedPassword = u"ENCRYPTED_PASSWORD";
inline constexpr const char16_t* kByValue = u"BYVALUE";
inline constexpr const char16_t* kConnectionMode = u"CONNECTIONMODE";
inline constexpr const char16_t* kServerType = u"SERVERTYPE";
inline constexpr const char16_t* kMessageFormat = u"MESSAGEFORMAT";
inline constexpr const char16_t* kStagingFolder = u"STAGINGFOLDER";
inline constexpr const char16_t* kUseDefaultStagingFolder = u"USEDEFAULTSTAGINGFOLDER";
inline constexpr const char16_t* kUseSsoIdentity = u"UseSSOIdentityIfPortalOwned";
inline constexpr const char16_t* kExternalToken = u"externalToken";
inline constexpr const char16_t* kExternalReferer = u"externalReferer";
inline constexpr const char16_t* kHandshakeFinished = u"HandshakeFinished";
inline constexpr const char16_t* kSupportsRsa = u"SupportsRSA";
inline constexpr const char16_t* kOwningSystemUrl = u"owningSystemUrl";
inline constexpr const char16_t* kTokenServiceUrl = u"TOKENSERVICEURL";
inline constexpr const char16_t* kRestUrl = u"restUrl";
inline constexpr const char16_t* kSoapUrl = u"SoapUrl";
inline constexpr const char16_t* kAdminUrl = u"adminUrl";
inline constexpr const char16_t* kHideUserProperty = u"HIDEUSERPROPERTY";
inline constexpr const char16_t* kAnonymous = u"ANONYMOUS";
inline constexpr const char16_t* kHttpTimeout = u"HTTPTIMEOUT";
inline constexpr const char16_t* kSslVerifyPeer = u"SSLVERIFYPEER";
inline constexpr const char16_t* kAllowInsecureTokenUrl = u"ALLOWINSECURETOKENURL";
}  // namespace connection_keys

// Server types and connection modes as the connection keys carry them.
enum class ServerType : LONG { Unknown = -1, Classic = 0, Meridon = 1, VDP = 2, LHB = 3 };
enum class ConnectionKind : LONG { LocalNetwork = 1, InternetConsumer = 2, InternetAdmin = 3 };

// The value of the server type key for `type`.
inline Variant ServerTypeValue(ServerType type) {
  return Variant::FromInt32(static_cast<LONG>(type));
}

// Hands `visit` each of `names` that `properties` holds, in the order of `names`, in one pass:
// the platform's own set lends the values it holds, any other set's GetProperty copies are
// handed on (and their texts wiped after). Nothing for NULL properties.
void VisitProperties(IPropertySet* properties, std::span<const platform::PropertyName> names,
                     platform::PropertyVisitor visit, void* context);

// Calls `read(index, value)` for each of `names` that `properties` holds, in the order of
// `names`, in one pass; `value` is lent for the call only. `read` answers false to stop; what it
// throws is thrown on after the visit.
template <class Read>
void ReadProperties(IPropertySet* properties, std::span<const platform::PropertyName> names,
                    Read&& read) {
  struct Context {
    Read& read;
    std::exception_ptr failure;
  } context{read, {}};
  VisitProperties(
      properties, names,
      [](void* opaque, std::size_t index, const VARIANT& value) -> bool {
        Context& state = *static_cast<Context*>(opaque);
        try {
          return state.read(index, value);
        } catch (...) {
          state.failure = std::current_exception();
          return false;
        }
      },
      &context);
  if (context.failure) std::rethrow_exception(context.failure);
}

// Reads `key`; false (and VT_EMPTY) when the set does not hold it. Throws std::bad_alloc.
bool ReadProperty(IPropertySet* properties, const char16_t* key, Variant& outValue);
// The text of `key`, or nothing when it is absent or not text. Throws std::bad_alloc.
bool ReadTextProperty(IPropertySet* properties, const char16_t* key, platform::String& outText);
// Overwrites the text a VARIANT holds (a password or token read from a set) before it is freed.
void WipeVariantText(Variant& value);
// Writes `key` (SetProperty's result is handed back; NULL properties give E_POINTER). Throws
// std::bad_alloc.
HRESULT WriteProperty(IPropertySet* properties, const char16_t* key, const VARIANT& value);
// Writes `head` followed by `tail` (up to the first NUL) as the text of `key`, built once.
// Throws std::bad_alloc.
HRESULT WriteTextProperty(IPropertySet* properties, const char16_t* key,
                          std::u16string_view head, std::u16string_view tail = {});
// `head` up to its first NUL followed by `tail`: what formatting "%s" and then `tail` gives,
// without the formatter. Throws std::bad_alloc.
platform::String TextThen(std::u16string_view head, std::u16string_view tail);
// Removes `key`, ignoring the result. Throws std::bad_alloc.
void RemovePropertyQuietly(IPropertySet* properties, const char16_t* key);
// Removes each of `names` (at most 64) that the set holds, ignoring the results; with the
// platform's set, a name it does not hold costs no call. Throws std::bad_alloc.
void RemovePropertiesQuietly(IPropertySet* properties,
                             std::span<const platform::PropertyName> names);

// The publishing staging folder a set describes: STAGINGFOLDER when it is text and
// USEDEFAULTSTAGINGFOLDER is not true; empty otherwise.
platform::String StagingFolderOf(IPropertySet* properties);

// What a secret becomes in a trace text: empty stays empty, anything else a fixed mask.
std::u16string_view MaskSecret(std::u16string_view secret);
// One "name=value" line per property, with passwords and tokens masked; for trace texts only.
platform::String PropertiesToTraceText(IPropertySet* properties);

// Two texts that differ at most in letter case.
bool EqualNoCase(std::u16string_view a, std::u16string_view b);
// `text` with each unit in the lower case EqualNoCase compares: two texts are EqualNoCase
// exactly when their folded forms are equal. Throws std::bad_alloc.
std::u16string FoldNoCase(std::u16string_view text);
// `text` without the blanks (space, tab, CR, LF) at either end.
std::u16string_view TrimBlanks(std::u16string_view text);

}  // namespace ltv
