// ScriptedSiteAdmin: a site administration object and the connection it binds to, whose
// requests the scripted transport answers (ScriptedAnswers.h), for the fuzz targets that feed it
// a site's answers.
#pragma once

#include <cstdlib>

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl2.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"

namespace ltv::fuzz {

// Takes up to 1,000 items of an enumerator the operation handed out, as a host would.
template <class IEnum, class IItem>
void Walk(IEnum* list) {
  ComPtr<IItem> item;
  for (int i = 0; list && i < 1000 && list->Next(item.Put()) == S_OK; ++i) {
  }
}

// Calls `run(admin, connection)` with a new site administration object and a connection with
// the admin URL "http://127.0.0.1/site/admin" (not yet bound); the object forgets its connection
// afterwards.
template <class Run>
void WithScriptedSiteAdmin(Run&& run) {
  ComPtr<IPropertySet> properties = test::CreateByClsid<IPropertySet>(CLSID_PropertySet);
  ComPtr<IRESTServerObjectAdminImpl2> admin =
      test::CreateByClsid<IRESTServerObjectAdminImpl2>(CLSID_MeridonServerObjectAdmin);
  if (!properties || !admin) std::abort();
  properties->SetProperty(Bstr(u"adminUrl").Get(),
                          Variant::FromString(u"http://127.0.0.1/site/admin"));
  ComPtr<IRestRequester> requester;
  if (FAILED(CreateRequester(properties.Get(), requester))) std::abort();
  ComPtr<IUnknown> connection(
      MakeObject<test::BindingConnection>(requester.Get(), properties.Get()).Get());
  run(admin.Get(), connection.Get());
  admin->ForgetConnection();
}

}  // namespace ltv::fuzz
