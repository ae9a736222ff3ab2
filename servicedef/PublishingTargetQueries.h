// ServiceUtilities: what a publisher asks about its target: a headless feature service, a
// federated site and whether it matches the process's portal, a portal connection.
#pragma once

#include "LTVClient/admin/IServerObjectAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/servicedef/ISVCConfiguration.h"

namespace ltv::ServiceUtilities {

// A map service (type 6) published only for its features, without drawing. A configuration
// tells it by what manifest building leaves on such a definition: a "MapServer" whose "Info"
// says "WebEnabled" "false". Without a configuration, a site tells it when its administration
// object (a site's, IMeridonServerObjectAdmin) lists service types and "MapServer" is not among
// them. Anything else: false.
bool IsHeadlessFeatureService(LONG serviceType, ISVCConfiguration* configuration,
                              IServerObjectAdmin* admin);

// A site (SERVERTYPE 1) whose connection name carries the portal it is federated with: a
// non-empty "owningSystemUrl" text.
bool IsFederatedServer(ILTVServerConnectionName* connectionName);

// The federated site's "owningSystemUrl" and the portal the process is signed in to (the
// platform's portal sign-in) are one address: compared without regard to letter case and
// trailing "/"; with `ignoreScheme` an "http://" and an "https://" address of one host match
// too. False when the process knows no portal or the name carries no owner.
bool FederatedServerMatchesPortal(ILTVServerConnectionName* connectionName, bool ignoreScheme);

// The connection name's user is the user signed in to the portal: its USER equals the
// signed-in user (letter case ignored), or it carries UseSSOIdentityIfPortalOwned true and
// somebody is signed in. False when nobody is signed in.
bool FederatedUserMatchesPortal(ILTVServerConnectionName* connectionName);

// A connection name of a portal (SERVERTYPE 3) that says it is an on-premises portal, as the
// name's own portal answer gives it (ILTVServerConnectionNameImpl::get_IsPortal); false for a
// hosted portal, any other server and NULL.
bool IsPortal(ILTVServerConnectionName* connectionName);

}  // namespace ltv::ServiceUtilities
