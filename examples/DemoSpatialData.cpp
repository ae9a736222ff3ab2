// DemoSpatialData: a data source and a feature service on the demo site's spatial data server.
#include "DemoSpatialData.h"

#include <LTVClient/LTVClient.h>

#include <cstdio>

#include "DemoSupport.h"

using ltv::platform::Utf16ToUtf8;
using ltv::platform::Utf8ToUtf16;

namespace {

// Owns one interface pointer for the length of the demo.
template <class I>
class Held {
 public:
  // The class can't be copied: a second holder of the same pointer would release a reference it
  // never took.
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (m_p) m_p->Release();
  }
  // Hands the address of m_p to a call that returns an interface. Nothing held before is released
  // here, so each holder is filled only once, while still empty; the destructor then gives back
  // the one reference the call returned.
  I** Put() { return &m_p; }
  void** PutVoid() { return reinterpret_cast<void**>(&m_p); }
  I* operator->() const { return m_p; }
  I* Get() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  I* m_p = nullptr;
};

// A BSTR for one call.
class Text {
 public:
  // The string is allocated here and freed by the destructor. A temporary such as
  // Text("parcels").Get() lives until the end of the full expression, so its BSTR stays valid
  // through the call it is passed to, but must not be kept after it.
  explicit Text(const std::string& text) : m_s(SysAllocString(Utf8ToUtf16(text).c_str())) {}
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() { SysFreeString(m_s); }
  BSTR Get() const { return m_s; }

 private:
  BSTR m_s;
};

// A missing name and an empty value both come back as an empty string. The HRESULT isn't looked
// at, because `found` starts as VARIANT_FALSE and only VARIANT_TRUE lets the text through.
std::string ReadText(IJsonObject* json, const char* name) {
  BSTR text = nullptr;
  VARIANT_BOOL found = VARIANT_FALSE;
  json->GetString(Text(name).Get(), &text, &found);
  std::string result = found == VARIANT_TRUE && text ? Utf16ToUtf8(text) : std::string();
  SysFreeString(text);
  return result;
}

// Prints one step: what was done, or why it failed. True when it worked.
bool Step(HRESULT hr, const std::string& done) {
  // Must run right after the call it reports: ErrorText takes the thread's error object, so any
  // COM call made in between could replace or use up the reason for the failure.
  if (SUCCEEDED(hr)) {
    std::printf("  %s\n", done.c_str());
  } else {
    std::printf("  failed (0x%08X): %s\n", static_cast<unsigned>(hr),
                ErrorText("no further text").c_str());
  }
  return SUCCEEDED(hr);
}

// The spatial data server's admin URL and the CA file that signs its certificate, as the demo
// site describes them.
bool FindServer(const std::string& siteUrl, std::string& adminUrl, std::string& caFile) {
  Held<IRestRequester> requester;
  if (FAILED(CoCreateInstance(CLSID_HttpRequester, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IRestRequester, requester.PutVoid()))) {
    return false;
  }
  // Cuts the URL at its last "/admin" to get the site's root: a URL ending in "/demo/admin" gives
  // "/demo", and the request goes to "/demo/spatial-data-server". Without "/admin" in it, the
  // whole URL is kept as the root.
  const std::string root = siteUrl.substr(0, siteUrl.rfind("/admin"));
  Held<IJsonObject> answer;
  if (FAILED(
          requester->Send(Text(root + "/spatial-data-server").Get(), 1, nullptr, answer.Put())) ||
      !answer) {
    return false;
  }
  adminUrl = ReadText(answer.Get(), "adminUrl");
  caFile = ReadText(answer.Get(), "caFile");
  // Only the admin URL decides success; the CA file may be empty and the caller still goes on.
  return !adminUrl.empty();
}

// Fills a property set first and hands it to the data source last, then asks the server to create
// it. The name "parcels" is the key the other steps rely on: the feature service refers to it, and
// the deletion at the end names it again.
bool CreateDataSource(IVDPServerObjectAdmin* admin, const std::string& password) {
  Held<IVDPDataSourceConfiguration> dataSource;
  Held<IPropertySet> properties;
  if (FAILED(CoCreateInstance(CLSID_VDPDataSourceConfiguration, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IVDPDataSourceConfiguration, dataSource.PutVoid())) ||
      FAILED(CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                              properties.PutVoid()))) {
    return false;
  }
  dataSource->put_Name(Text("parcels").Get());
  SetText(properties.Get(), u"description", "The demo's parcels database");
  SetText(properties.Get(), u"server", "db.demo.local");
  SetText(properties.Get(), u"database", "parcels");
  SetText(properties.Get(), u"userName", "editor");
  SetText(properties.Get(), u"password", password);
  SetFlag(properties.Get(), u"useDatabaseAuthentication", true);
  dataSource->put_Properties(properties.Get());
  return Step(admin->CreateDataSource(dataSource.Get()),
              "created the data source \"parcels\" (database parcels on db.demo.local)");
}

// Returns false at once when the service can't be created, since there is then nothing to stop,
// start or delete. Once it exists, all three remaining steps run whatever the earlier ones gave,
// and the result is true only when each of them worked.
bool FeatureServiceSteps(IServerObjectAdmin* admin) {
  Held<IServerObjectConfiguration> service;
  if (FAILED(CoCreateInstance(CLSID_VDPServerObjectConfiguration, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IServerObjectConfiguration, service.PutVoid()))) {
    return false;
  }
  const Text name("Demo/Parcels"), type("FeatureServer");
  service->put_Name(name.Get());
  service->put_TypeName(type.Get());
  // One configuration object, seen through two interfaces: the name and type go in through the
  // general one, the data source and the layers through this one. Both holders own a reference to
  // the same object.
  Held<IVDPServerObjectConfiguration> feature;
  service->QueryInterface(IID_IVDPServerObjectConfiguration, feature.PutVoid());
  feature->put_DatasourceName(Text("parcels").Get());
  feature->put_Layers(Text(R"([{"id":0,"name":"Parcels"}])").Get());
  // What each step did, with the run state the server reports after it. The server starts a
  // feature service as it creates it, so the story stops it first and starts it again.
  const auto changed = [&](HRESULT hr, const std::string& done) {
    // The run state is asked for only after success. On failure, RunState could take the error
    // object itself, and Step would then have no reason left to print.
    return Step(hr,
                SUCCEEDED(hr) ? done + ": it is " + RunState(admin, name.Get(), type.Get()) : done);
  };
  if (!changed(admin->AddConfiguration(service.Get()),
               "created the feature service Demo/Parcels from it")) {
    return false;
  }
  bool ok = changed(admin->StopConfiguration(name.Get(), type.Get()), "stopped it");
  // The call stands to the left of `&& ok` so that it runs even when the stop failed; the other
  // way round it would be skipped. The deletion below is written the same way, so the service
  // doesn't stay behind and keep using the data source.
  ok = changed(admin->StartConfiguration(name.Get(), type.Get()), "started it again") && ok;
  return Step(admin->DeleteConfiguration(name.Get(), type.Get()), "deleted the feature service") &&
         ok;
}

}  // namespace

// The password isn't used to log in to this server: the connection properties carry no user, and
// the password goes only into the data source, as that of the database user "editor".
int DemoSpatialDataServer(const std::string& siteUrl, const std::string& password) {
  std::printf("The spatial data server of the demo site:\n");
  std::string adminUrl, caFile;
  if (!FindServer(siteUrl, adminUrl, caFile)) {
    std::printf("  the site names no spatial data server\n");
    return 1;
  }
  Held<ILTVServerConnectionFactory> factory;
  Held<IPropertySet> set;
  if (FAILED(CoCreateInstance(CLSID_LTVServerConnectionFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_ILTVServerConnectionFactory, factory.PutVoid())) ||
      FAILED(CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                              set.PutVoid()))) {
    return 1;
  }
  SetText(set.Get(), u"URL", adminUrl);
  // SERVERTYPE is 2 here, where SetSiteAdminProperties uses 1 for a site; CONNECTIONMODE 1 asks
  // for administration in both.
  SetNumber(set.Get(), u"SERVERTYPE", 2);
  SetNumber(set.Get(), u"CONNECTIONMODE", 1);
  // The demo server's certificate is signed by a certificate authority made for this run.
  SetText(set.Get(), u"LTV_CA_FILE", caFile);
  Held<ILTVServerConnection> connection;
  // Starts as failure and becomes 0 in one place only, after every step has worked, so a refused
  // connection or an absent interface also ends in 1.
  int failed = 1;
  if (Step(factory->Open(set.Get(), 0, connection.Put()), "connected to " + adminUrl)) {
    Held<ILTVServerConnectionAdmin> connectionAdmin;
    Held<IServerObjectAdmin> admin;
    Held<IVDPServerObjectAdmin> vdp;
    // The administration interface is reached in three hops: from the connection to its admin
    // side, from there to the general administration object, and from that to its
    // IVDPServerObjectAdmin. Each hop is tried only if the one before gave a pointer, so one check
    // of `vdp` covers them all.
    connection->QueryInterface(IID_ILTVServerConnectionAdmin, connectionAdmin.PutVoid());
    if (connectionAdmin) connectionAdmin->get_ServerObjectAdmin(admin.Put());
    if (admin) admin->QueryInterface(IID_IVDPServerObjectAdmin, vdp.PutVoid());
    if (vdp) {
      double version = 0;
      LONG dataSourceServer = 0;
      vdp->GetServerVersion(&version);
      vdp->IsDataSourceServer(&dataSourceServer);
      std::printf("  version %.1f, a %s server\n", version,
                  dataSourceServer ? "data source" : "mapping");
      if (CreateDataSource(vdp.Get(), password)) {
        const bool services = FeatureServiceSteps(admin.Get());
        // The data source goes last because the feature service is built on it. Both results are
        // stored before they are combined, so the deletion is tried even when a service step
        // failed.
        const bool deleted =
            Step(vdp->DeleteDataSource(Text("parcels").Get()), "deleted the data source");
        failed = services && deleted ? 0 : 1;
      }
    }
  }
  // By now the block above has released the administration interfaces. The connection, the
  // property set and the factory are let go on return, in the reverse order of their declaration.
  ClearConnectionCache(factory.Get());
  return failed;
}
