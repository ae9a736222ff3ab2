// The example host's upload step: it writes a 10 MiB file into a private folder in the temporary
// folder, uploads it through the Uploader in parts of 4 MiB and shows what the uploader reports
// on one line.
#include "DemoUploads.h"

#include <LTVClient/LTVClient.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "DemoSupport.h"

namespace {

// The caller's side of an upload: a progress sink that rewrites one terminal line, and a
// tracker that hands it out and never asks to stop.
class ProgressLine final : public ICancelTracker, public IProgressSink, public IProgressStepper {
 public:
  // Each base class has its own address within the object, so the cast must match the interface
  // asked for. IUnknown gets the ICancelTracker address each time, since COM compares IUnknown
  // pointers to tell whether two interfaces belong to one object.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ICancelTracker) {
      *out = static_cast<ICancelTracker*>(this);
    } else if (iid == IID_IProgressSink) {
      *out = static_cast<IProgressSink*>(this);
    } else if (iid == IID_IProgressStepper) {
      *out = static_cast<IProgressStepper*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  // Lives on the demo's stack; the count only keeps the contract.
  ULONG AddRef() override { return ++m_count; }
  // Reaching zero deletes nothing. The object belongs to the function that declares it and must
  // outlive every call that uses it.
  ULONG Release() override { return --m_count; }

  // The sink is this same object, handed out with a reference the caller has to release.
  HRESULT get_ProgressSink(IProgressSink** outSink) override {
    if (!outSink) return E_POINTER;
    *outSink = this;
    AddRef();
    return S_OK;
  }
  HRESULT Continue(VARIANT_BOOL* outContinue) override {
    if (outContinue) *outContinue = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT put_Message(BSTR text) override {
    const std::string line = ltv::platform::Utf16ToUtf8(text ? text : u"");
    // The carriage return goes back to the start of the line, so each message overwrites the last;
    // padding to 60 characters wipes the rest of a longer one. The bar has one # per step in a
    // field of four: after two steps it reads [##  ].
    std::printf("\r  [%-4s] %-60s", std::string(static_cast<std::size_t>(m_steps), '#').c_str(),
                line.c_str());
    // The line has no newline, so without the flush it could sit in the output buffer unseen.
    std::fflush(stdout);
    return S_OK;
  }
  HRESULT Step() override {
    ++m_steps;
    return S_OK;
  }
  HRESULT get_MaxRange(LONG* outMaximum) override {
    // Matches the four characters the bar is wide; a larger range would push the message to the
    // right.
    if (outMaximum) *outMaximum = 4;
    return S_OK;
  }
  HRESULT get_Position(LONG* outPosition) override {
    if (outPosition) *outPosition = m_steps;
    return S_OK;
  }
  HRESULT put_Position(LONG position) override {
    m_steps = position;
    return S_OK;
  }

 private:
  // Starts at 1 for the variable itself, so paired AddRef and Release calls never bring it to
  // zero.
  std::atomic<ULONG> m_count{1};
  LONG m_steps = 0;
};

// An administration connection to the demo's site, through `factory` as a host opens one.
ILTVServerConnection* OpenSite(ILTVServerConnectionFactory* factory, const std::string& adminUrl,
                               const std::string& password) {
  IPropertySet* set = nullptr;
  if (FAILED(CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                              reinterpret_cast<void**>(&set)))) {
    return nullptr;
  }
  SetSiteAdminProperties(set, adminUrl, password);
  ILTVServerConnection* connection = nullptr;
  // The result isn't checked here: a failed Open leaves `connection` null, and the caller turns
  // that into E_FAIL. A connection that is returned carries a reference the caller must release.
  factory->Open(set, 0, &connection);
  set->Release();
  return connection;
}

}  // namespace

int DemoUploads(const std::string& adminUrl, const std::string& password) {
  std::printf("Uploading a file to the site's uploads area:\n");
  const std::filesystem::path folder = MakePrivateFolder();
  if (folder.empty()) {
    std::printf(
        "  the upload failed: no folder of its own could be made in the temporary folder\n");
    return 1;
  }
  const std::filesystem::path file = folder / "ltv-demo-roads.sd";
  {
    // The inner block closes the stream before the upload starts, so all of the data has been
    // written out. Ten blocks of 1 << 20 bytes make 10,485,760 bytes.
    std::ofstream out(file, std::ios::binary);
    const std::string block(1 << 20, 'r');
    for (int i = 0; i < 10; ++i) out << block;
  }
  ILTVServerConnectionFactory* factory = nullptr;
  CoCreateInstance(CLSID_LTVServerConnectionFactory, nullptr, CLSCTX_INPROC_SERVER,
                   IID_ILTVServerConnectionFactory, reinterpret_cast<void**>(&factory));
  ILTVServerConnection* connection = factory ? OpenSite(factory, adminUrl, password) : nullptr;
  IUploader* uploader = nullptr;
  // From here on `hr` carries the first failure: each later step runs only while it is a success,
  // so the pointers of skipped steps stay null and the cleanup at the end can test them one by
  // one.
  HRESULT hr = connection ? CoCreateInstance(CLSID_Uploader, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IUploader, reinterpret_cast<void**>(&uploader))
                          : E_FAIL;
  if (SUCCEEDED(hr)) hr = uploader->Init(connection);
  // 4 << 20 is 4,194,304 bytes, so the file of 10 MiB divides into parts of 4, 4 and 2 MiB.
  if (SUCCEEDED(hr)) hr = uploader->put_PartSize(4 << 20);
  IAdminUploader* admin = nullptr;
  if (SUCCEEDED(hr)) {
    hr = uploader->QueryInterface(IID_IAdminUploader, reinterpret_cast<void**>(&admin));
  }
  IUploadItem* item = nullptr;
  ProgressLine progress;
  if (SUCCEEDED(hr)) {
    BSTR path = SysAllocString(ltv::platform::Utf8ToUtf16(file.string()).c_str());
    BSTR description = SysAllocString(u"Roads of the demo");
    // `progress` is passed as the cancel tracker; the uploader can get the sink from it through
    // get_ProgressSink and the stepper through QueryInterface.
    hr = admin->Upload(path, description, &progress, &item);
    SysFreeString(description);
    SysFreeString(path);
    // Ends the line that the progress messages kept rewriting, so that what follows starts on a
    // new one.
    std::printf("\n");
  }
  // The item, not `hr`, decides what is printed.
  if (item) {
    BSTR id = nullptr;
    BSTR name = nullptr;
    item->get_ItemID(&id);
    item->get_ItemName(&name);
    std::printf("  the site holds it as item %s, named %s\n",
                ltv::platform::Utf16ToUtf8(id ? id : u"").c_str(),
                ltv::platform::Utf16ToUtf8(name ? name : u"").c_str());
    SysFreeString(name);
    SysFreeString(id);
    item->Release();
  } else {
    if (SUCCEEDED(hr)) hr = E_FAIL;  // no item without a failure is a failure too
    // Printed before the releases below, while the thread's error object still belongs to the
    // failed step.
    PrintFailure("the upload", hr);
  }
  if (admin) admin->Release();
  if (uploader) uploader->Release();
  if (connection) connection->Release();
  if (factory) {
    // The connection has been released by now, but the cache may still hold it, so the cache is
    // cleared while the factory is still there to be asked.
    ClearConnectionCache(factory);
    factory->Release();
  }
  std::error_code error;
  // Removes the folder with the file in it, whether or not the upload worked. With the error_code
  // overload, a failed removal doesn't throw and doesn't change the result.
  std::filesystem::remove_all(folder, error);
  return SUCCEEDED(hr) ? 0 : 1;
}
