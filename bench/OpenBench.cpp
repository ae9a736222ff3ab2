// A second Open of the same property set through the connection factory: the answer comes from
// the factory's cache, no request is sent. Measured with one cached connection and with 100 and
// 1,000 cached connections of other users opened after it, with the password in clear text and
// encrypted. Real connections do the matching; only their connect is left out.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnection.h"
#include "LTVClient/connection/ILTVServerConnectionFactory.h"
#include "LTVClient/connection/ILTVServerConnectionFactoryImpl3.h"
#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "frame/ObjectMap.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/crypto/Encrypt.h"
#include "platform/data/IPropertySet.h"
#include "support/LibraryClasses.h"

namespace ltv {
namespace {

// The library's connection with a connect that succeeds at once: everything else, matching
// included, is the real connection's.
class OfflineConnection final
    : public ComObject<OfflineConnection, ILTVServerConnection, ILTVServerConnectionImpl2> {
 public:
  static constexpr const OLECHAR* kClassName = u"OfflineConnection";
  // Both pointers refer to the same real connection through different interfaces. Members are
  // initialized in the order of their declaration, so m_real has to stay declared before m_named,
  // which is queried from it.
  explicit OfflineConnection(ComPtr<ILTVServerConnectionImpl2> real)
      : m_real(std::move(real)), m_named(m_real.TryAs<ILTVServerConnection>()) {}

  // The one method that does not forward. It reports success without sending anything, so an Open
  // needs no server.
  HRESULT Connect(LONG) override { return S_OK; }
  HRESULT SetConnectionProperties(IPropertySet* p) override {
    return m_real->SetConnectionProperties(p);
  }
  HRESULT get_ConnectionProperties(IPropertySet** p) override {
    return m_real->get_ConnectionProperties(p);
  }
  // Forwarded, so comparing a property set with this connection costs what it costs with the real
  // one; answering it here would make the measurement meaningless.
  HRESULT IsConnectedAs(IPropertySet* p, VARIANT_BOOL* m) override {
    return m_real->IsConnectedAs(p, m);
  }
  HRESULT SetFactory(ILTVServerConnectionFactory* f) override { return m_real->SetFactory(f); }
  HRESULT get_SupportsSoap(VARIANT_BOOL* s) override { return m_real->get_SupportsSoap(s); }
  HRESULT CreateServerObject(BSTR a, BSTR b, BSTR c, BSTR d, IUnknown** o) override {
    return m_real->CreateServerObject(a, b, c, d, o);
  }
  HRESULT Reserved() override { return m_real->Reserved(); }
  HRESULT get_IsConnected(VARIANT_BOOL* c) override { return m_real->get_IsConnected(c); }
  HRESULT get_ServerObjectAdmin(IServerObjectAdmin** a) override {
    return m_real->get_ServerObjectAdmin(a);
  }
  HRESULT get_ServerObjectManager(IUnknown** m) override {
    return m_real->get_ServerObjectManager(m);
  }
  HRESULT RemoveCachedServerObject(BSTR n, BSTR t) override {
    return m_real->RemoveCachedServerObject(n, t);
  }
  HRESULT get_Requester(IUnknown** r) override { return m_real->get_Requester(r); }
  HRESULT GetServiceUrl(LONG k, BSTR n, BSTR t, BSTR p, BSTR* u) override {
    return m_real->GetServiceUrl(k, n, t, p, u);
  }
  HRESULT GetServerInfo(BSTR* u) override { return m_real->GetServerInfo(u); }
  HRESULT get_IsSiteReadOnly(VARIANT_BOOL* r) override { return m_real->get_IsSiteReadOnly(r); }
  // The members from here on are called through the second interface pointer, m_named, but act on
  // the same object as those above.
  HRESULT put_Name(BSTR n) override { return m_named->put_Name(n); }
  HRESULT get_Name(BSTR* n) override { return m_named->get_Name(n); }
  HRESULT get_ServerObjectNames(ILTVEnumServerObjectName** n) override {
    return m_named->get_ServerObjectNames(n);
  }
  HRESULT get_NameObject(IName** n) override { return m_named->get_NameObject(n); }
  HRESULT putref_NameObject(IUnknown* n) override { return m_named->putref_NameObject(n); }

 private:
  // Private, so the object cannot be put on the stack or deleted directly; its reference count
  // decides when it ends.
  ~OfflineConnection() override = default;
  ComPtr<ILTVServerConnectionImpl2> m_real;
  ComPtr<ILTVServerConnection> m_named;
};

class OfflineConnectionFactory final : public ComObject<OfflineConnectionFactory, IClassFactory> {
 public:
  static constexpr const OLECHAR* kClassName = u"OfflineConnectionFactory";
  // Creates a real connection and wraps it. Since main registers this factory under the
  // connection's own class id, code that asks for that class gets the wrapper.
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** outObject) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    // Reads the library's class table directly. Asking COM for the class id would lead back to
    // this factory, which is registered under it, and recurse.
    const ClassRow* row = FindClassRow(CLSID_LTVServerConnection);
    if (!row) return CLASS_E_CLASSNOTAVAILABLE;
    // Adopt takes over the reference that createFactory returns without adding another, so the
    // factory is released when this method ends.
    ComPtr<IClassFactory> real = ComPtr<IClassFactory>::Adopt(row->createFactory());
    ComPtr<ILTVServerConnectionImpl2> connection;
    HRESULT hr = real->CreateInstance(nullptr, IID_ILTVServerConnectionImpl2, connection.PutVoid());
    if (FAILED(hr)) return hr;
    ComPtr<ILTVServerConnection> offline = ComPtr<ILTVServerConnection>::Adopt(
        static_cast<ILTVServerConnection*>(new OfflineConnection(std::move(connection))));
    // QueryInterface gives the caller a reference of its own. If the interface is not supported,
    // the local pointer drops the last one and the wrapper is destroyed together with the real
    // connection.
    return offline->QueryInterface(iid, outObject);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  ~OfflineConnectionFactory() override = default;
};

// The registry store and the encryption key live in a private folder for the run, so the
// user's own store and key are never touched.
class PrivateConfig {
 public:
  // Changes the environment of the whole process, so it has to run before the library first looks
  // for its store or key. Removing the key variable keeps a value from the user's shell out of the
  // run.
  PrivateConfig() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ltv-open-bench-XXXXXX");
    // mkdtemp writes the final name over the X characters, so it needs a writable, zero-terminated
    // copy of the pattern.
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (::mkdtemp(path.data())) m_folder = path.data();
    ::setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    ::setenv("LTV_REGISTRY_DIR", (m_folder + "/registry").c_str(), 1);
    ::unsetenv("LTV_ENCRYPTION_KEY");
  }
  ~PrivateConfig() {
    std::error_code ignored;
    // Stays away from the file system when no folder was created; errors of the removal are
    // dropped, since a destructor must not throw.
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
  }

 private:
  std::string m_folder;
};

// Shared by all property sets, so user and password are what tells the connections apart. The
// .test domain is reserved for testing, and no request is sent to it.
constexpr const char16_t* kUrl = u"https://server.example.test:6443/site";

// Sets for different users differ in USER and PASSWORD alone. With `encrypted` the password is
// stored as the variant that EncryptString fills, otherwise as plain text, so matching has to deal
// with one form or the other.
ComPtr<IPropertySet> NewSet(const char16_t* user, const char16_t* password, bool encrypted,
                            platform::Encrypt& encrypt) {
  ComPtr<IPropertySet> set;
  BqCreateInstance(CLSID_PropertySet, set.Put());
  set->SetProperty(Bstr(u"URL").Get(), Variant::FromString(kUrl));
  set->SetProperty(Bstr(u"USER").Get(), Variant::FromString(user));
  if (encrypted) {
    Variant value;
    encrypt.EncryptString(password, value.Put());
    set->SetProperty(Bstr(u"PASSWORD").Get(), value);
  } else {
    set->SetProperty(Bstr(u"PASSWORD").Get(), Variant::FromString(password));
  }
  return set;
}

// The measured call, kept out of line so that an instruction counter can count it alone
// (valgrind --tool=callgrind --toggle-collect='*OpenAgain*').
[[gnu::noinline]] HRESULT OpenAgain(ILTVServerConnectionFactory* factory, IPropertySet* set,
                                    ILTVServerConnection** outConnection) {
  const HRESULT hr = factory->Open(set, 0, outConnection);
  benchmark::DoNotOptimize(hr);  // no tail call: the counter sees the whole call
  return hr;
}

// Median microseconds of each benchmark, by name, for the summary printed at the end.
std::map<std::string, double> g_medians;

// Opens one connection for "ann", then those of the other users, and measures opening the first
// set again. The framework may call this function several times with growing iteration counts, so
// each call builds its own factory and fills it anew.
void BM_CachedOpen(benchmark::State& state) {
  const bool encrypted = state.range(0) != 0;
  const int others = static_cast<int>(state.range(1));
  platform::Encrypt encrypt;
  ComPtr<ILTVServerConnectionFactory> factory =
      test::CreateByClsid<ILTVServerConnectionFactory>(CLSID_LTVServerConnectionFactory);
  ComPtr<IPropertySet> mine = NewSet(u"ann", u"s3cret", encrypted, encrypt);
  // Held through the whole loop: it is what each later result is compared with, and while it lives
  // its address cannot be reused by another connection.
  ComPtr<ILTVServerConnection> first;
  if (FAILED(factory->Open(mine.Get(), 0, first.Put()))) {
    state.SkipWithError("first Open failed");
    return;
  }
  // Each user name and password differs from the others and from the measured set, so every Open
  // here adds a connection that the measured lookup must not return.
  for (int i = 0; i < others; ++i) {
    const platform::String user = platform::String::Format(u"user%d", i);
    const platform::String password = platform::String::Format(u"password%d", i);
    ComPtr<IPropertySet> theirs = NewSet(user.c_str(), password.c_str(), encrypted, encrypt);
    ComPtr<ILTVServerConnection> other;
    factory->Open(theirs.Get(), 0, other.Put());
  }
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ComPtr<ILTVServerConnection> again;
    const HRESULT hr = OpenAgain(factory.Get(), mine.Get(), again.Put());
    // The sample is taken before `again` goes out of scope, so releasing the connection is not
    // part of the time.
    samples.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    // The same pointer proves that the answer came from the cache; a new connection would also be
    // S_OK but have another address.
    if (hr != S_OK || again.Get() != first.Get()) state.SkipWithError("not the cached connection");
  }
  // Drops the cached connections before the function returns, so a later case does not start with
  // those of this one.
  factory.TryAs<ILTVServerConnectionFactoryImpl3>()->ClearConnectionCache();
  std::sort(samples.begin(), samples.end());
  const double median = samples.empty() ? 0 : samples[samples.size() / 2];
  state.counters["median_us"] = median;
  // Main takes this text apart again at the first ", ", so the wording and the comma have to match
  // there. An example is "clear password, 100 other users cached". A repeated call of the same
  // case overwrites its entry, and the last one stays.
  g_medians[std::string(encrypted ? "encrypted" : "clear") + " password, " +
            std::to_string(others) + " other users cached"] = median;
}
// The first number chooses the encrypted password, the second the number of other users. The two
// cases with 0 others are the base that main compares the rest with.
BENCHMARK(BM_CachedOpen)
    ->ArgNames({"encrypted", "others"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 100})
    ->Args({1, 100})
    ->Args({0, 1000})
    ->Args({1, 1000});

}  // namespace
}  // namespace ltv

int main(int argc, char** argv) {
  // Comes before any library call, because the environment it sets decides where the store and the
  // key are found.
  ltv::PrivateConfig config;
  // Registered before the library's classes, so that it comes first.
  ltv::ComPtr<IClassFactory> offline =
      ltv::ComPtr<IClassFactory>::Adopt(new ltv::OfflineConnectionFactory());
  DWORD cookie = 0;
  // The cookie identifies this registration and is needed to revoke it after the run, while
  // `offline` is still alive.
  CoRegisterClassObject(CLSID_LTVServerConnection, offline.Get(), CLSCTX_INPROC_SERVER, 0, &cookie);
  ltv::test::RegisterLibraryClasses();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CoRevokeClassObject(cookie);
  // Goals: at most 3 us in every case, and with others cached within 1.2x of the time alone.
  for (const auto& [name, median] : ltv::g_medians) {
    // Builds the key of the same password form without other users: "encrypted password, 1000
    // other users cached" becomes "encrypted password, 0 other users cached".
    const std::string alone = name.substr(0, name.find(", ")) + ", 0 other users cached";
    const auto base = ltv::g_medians.find(alone);
    // No ratio is printed for the base case itself, nor when a filter left the base out or its
    // median is 0. Otherwise the medians are divided: 2.2 us against a base of 2.0 us prints
    // 1.10x.
    if (base == ltv::g_medians.end() || base->first == name || base->second <= 0) {
      std::printf("cached Open, %s: median %.2f us (goal <= 3 us)\n", name.c_str(), median);
    } else {
      std::printf("cached Open, %s: median %.2f us, %.2fx alone (goal <= 3 us and <= 1.2x)\n",
                  name.c_str(), median, median / base->second);
    }
  }
  return 0;
}
