// ServiceUtilities: the publishing target's questions, answered from the connection name's
// properties, the site's service types and the process's portal sign-in.
#include "servicedef/PublishingTargetQueries.h"

#include <string>
#include <string_view>

#include "LTVClient/connection/ILTVServerConnectionName3.h"
#include "LTVClient/connection/ILTVServerConnectionNameImpl.h"
#include "LTVClient/model/IEnumServerObjectType.h"
#include "LTVClient/model/IServerObjectType.h"
#include "LTVClient/siteadmin/IMeridonServerObjectAdmin.h"
#include "connection/ConnectionProperties.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/http/PortalSignIn.h"

namespace ltv::ServiceUtilities {

namespace keys = connection_keys;

// Answers yes-or-no questions about a publishing target from what its connection name,
// configuration or administration object reports. ServerTypeOf and PropertiesOf read the
// connection name, and OwnerOf combines them into the owning portal's address, on which both
// federated-server questions rest. The two portal comparisons also ask a sign-in object obtained
// for that call, and answer false without one. Nothing is kept between calls, so an answer holds
// only for the moment it was given.
static constexpr LONG kMapServiceType = 6;

// A null BSTR is compared as empty text, its usual meaning in COM. The length comes from the
// string's own prefix, not from a search for a terminator.
static bool TextIs(BSTR text, std::u16string_view expected) {
  return EqualNoCase(text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view(),
                     expected);
}

// Gives -1 both when the name lacks the newer interface and when the call fails. The callers look
// for types 1 and 3, so -1 matches neither.
static LONG ServerTypeOf(ILTVServerConnectionName* connectionName) {
  const auto name = TryAs<ILTVServerConnectionName3>(connectionName);
  LONG type = -1;
  if (!name || FAILED(name->get_ServerType(&type))) return -1;
  return type;
}

// The call's HRESULT is dropped, so a caller must be ready for an empty pointer.
static ComPtr<IPropertySet> PropertiesOf(ILTVServerConnectionName* connectionName) {
  ComPtr<IPropertySet> properties;
  if (connectionName) connectionName->get_ConnectionProperties(properties.Put());
  return properties;
}

bool IsHeadlessFeatureService(LONG serviceType, ISVCConfiguration* configuration,
                              IServerObjectAdmin* admin) try {
  if (serviceType != kMapServiceType) return false;
  // A configuration settles the answer alone: this branch returns either way, and the
  // administration object is not asked even when one is passed.
  if (configuration) {
    Bstr typeName;
    configuration->get_TypeName(typeName.Put());
    ComPtr<ISVCConfigurationDefinition> definition;
    ComPtr<IPropertySet> info;
    if (!TextIs(typeName.Get(), u"MapServer") ||
        FAILED(configuration->get_Definition(definition.Put())) || !definition ||
        FAILED(definition->get_Info(info.Put())) || !info) {
      return false;
    }
    platform::String webEnabled;
    // The property must be present: a definition that says nothing about "WebEnabled" is not
    // headless. Letter case is ignored, so "False" counts as well.
    return ReadTextProperty(info.Get(), u"WebEnabled", webEnabled) &&
           EqualNoCase(webEnabled, u"false");
  }
  // Only a site's own list counts; other servers answer from the installation's catalog.
  if (!TryAs<IMeridonServerObjectAdmin>(admin)) return false;
  ComPtr<IEnumServerObjectType> types;
  if (FAILED(admin->GetServerObjectTypes(types.Put())) || !types) return false;
  // Rewinds the enumerator, so the search covers the list from its first type.
  types->Reset();
  bool listed = false;
  // One "MapServer" ends the search with false. A list of "GPServer" and "ImageServer" runs to its
  // end with `listed` true, so the answer is true; an empty list leaves `listed` false.
  for (ComPtr<IServerObjectType> type; types->Next(type.Put()) == S_OK && type;) {
    listed = true;
    Bstr name;
    type->get_Name(name.Put());
    if (TextIs(name.Get(), u"MapServer")) return false;
  }
  // A site that lists no types at all tells nothing.
  return listed;
} catch (...) {
  return false;
}

// The "owningSystemUrl" of a federated site's name; empty when there is none.
static platform::String OwnerOf(ILTVServerConnectionName* connectionName) {
  platform::String owner;
  if (ServerTypeOf(connectionName) != static_cast<LONG>(ServerType::Meridon)) return owner;
  if (!ReadTextProperty(PropertiesOf(connectionName).Get(), keys::kOwningSystemUrl, owner)) {
    // Drops whatever a failed read left behind, so that "no owner" has one form, the empty string,
    // for the callers to test.
    owner.clear();
  }
  // Trimmed before the callers test for emptiness, so a property holding only blanks counts as no
  // owner.
  return platform::String(TrimBlanks(owner));
}

bool IsFederatedServer(ILTVServerConnectionName* connectionName) try {
  return !OwnerOf(connectionName).empty();
} catch (...) {
  return false;
}

// Returns null when the object cannot be created; both callers test for that before they use it.
static ComPtr<IPortalSignIn> PortalSignIn() {
  ComPtr<IPortalSignIn> signIn;
  if (FAILED(BqCreateInstance(CLSID_PortalSignIn, signIn.Put()))) signIn.Reset();
  return signIn;
}

// An address as the comparison sees it: without trailing "/" and, when asked, without its
// "http://" or "https://".
static std::u16string ComparableAddress(std::u16string_view url, bool ignoreScheme) {
  // Blanks go first, because a blank at the end would hide the "/" that the next step removes.
  url = TrimBlanks(url);
  while (!url.empty() && url.back() == u'/') url.remove_suffix(1);
  if (ignoreScheme) {
    for (std::u16string_view scheme : {u"https://", u"http://"}) {
      if (url.size() >= scheme.size() && EqualNoCase(url.substr(0, scheme.size()), scheme)) {
        url.remove_prefix(scheme.size());
        break;
      }
    }
  }
  // Folding the case comes last and gives the text to compare: "Host/Portal//" and "host/portal"
  // come out equal.
  return FoldNoCase(url);
}

bool FederatedServerMatchesPortal(ILTVServerConnectionName* connectionName,
                                  bool ignoreScheme) try {
  const platform::String owner = OwnerOf(connectionName);
  // Settled from the connection name alone, so no sign-in object is created for a site without an
  // owner.
  if (owner.empty()) return false;
  const ComPtr<IPortalSignIn> signIn = PortalSignIn();
  Bstr portal;
  if (!signIn || FAILED(signIn->GetPortalUrl(0, portal.Put())) || portal.Empty()) return false;
  return ComparableAddress(owner, ignoreScheme) == ComparableAddress(portal.View(), ignoreScheme);
} catch (...) {
  return false;
}

bool FederatedUserMatchesPortal(ILTVServerConnectionName* connectionName) try {
  const ComPtr<IPropertySet> properties = PropertiesOf(connectionName);
  if (!properties) return false;
  const ComPtr<IPortalSignIn> signIn = PortalSignIn();
  Bstr user;
  Bstr detail;
  LONG value = 0;
  // Tested ahead of the single sign-on flag, because the flag says nothing about whether somebody
  // is signed in.
  if (!signIn || FAILED(signIn->GetSignIn(0, user.Put(), detail.Put(), &value)) || user.Empty()) {
    return false;
  }
  Variant useSso;
  // A VARIANT is a union, so `boolVal` has meaning only once `vt` says VT_BOOL. A flag of another
  // type is passed over and the user names decide.
  if (ReadProperty(properties.Get(), keys::kUseSsoIdentity, useSso) && useSso.vt == VT_BOOL &&
      useSso.boolVal != VARIANT_FALSE) {
    return true;
  }
  platform::String nameUser;
  // The signed-in name is known to be non-empty here, so a blank USER cannot match it.
  return ReadTextProperty(properties.Get(), keys::kUser, nameUser) &&
         EqualNoCase(TrimBlanks(nameUser), user.View());
} catch (...) {
  return false;
}

bool IsPortal(ILTVServerConnectionName* connectionName) {
  if (ServerTypeOf(connectionName) != static_cast<LONG>(ServerType::LHB)) return false;
  const auto name = TryAs<ILTVServerConnectionNameImpl>(connectionName);
  VARIANT_BOOL isPortal = VARIANT_FALSE;
  // The answer counts only if the call succeeds, and `isPortal` starts as false. Comparing with
  // VARIANT_FALSE accepts any non-zero value, since VARIANT_TRUE is -1.
  return name && SUCCEEDED(name->get_IsPortal(&isPortal)) && isPortal != VARIANT_FALSE;
}

}  // namespace ltv::ServiceUtilities
