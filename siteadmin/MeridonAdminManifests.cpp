// MeridonAdminManifests: a service's manifest (XML and JSON) and its initial cache settings.
#include "LTVClient/servicedef/ISVCManifest.h"
#include "LTVClient/servicedef/IServiceDefinitionIO.h"
#include "connection/RestServerInfo.h"
#include "connection/TemporaryFile.h"
#include "frame/Bstr.h"
#include "frame/Result.h"
#include "frame/ScopedDownloadLimit.h"
#include "frame/ScopedRequestTimeout.h"
#include "platform/com/ComApi.h"
#include "platform/http/IFileDownloader.h"
#include "servicedef/DefinitionFiles.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

namespace {

// Initial cache settings larger than this are refused rather than read.
constexpr std::uintmax_t kMaxCacheSettingsBytes = 16u * 1024 * 1024;
constexpr const char16_t* kCacheSettingsTooLarge =
    u"The service's initial cache settings are larger than the client reads.";
// Manifests larger than this are refused rather than read.
constexpr std::uintmax_t kMaxManifestBytes = 64u * 1024 * 1024;
constexpr const char16_t* kManifestTooLarge =
    u"The service's manifest is missing or larger than the client reads.";
constexpr const char16_t* kNotAManifest = u"The service's manifest document is not a manifest.";
constexpr const char16_t* kNoDownload = u"The connection's request object cannot download files.";

// Goes by the stored length and not by the first character, so a BSTR of length 3 that begins with
// a NUL counts as filled.
bool IsEmpty(BSTR text) { return !text || SysStringLen(text) == 0; }

}  // namespace

// Downloads the service's manifest.xml into a temporary file and has the XML reader build the
// object from there. *outManifest is set only after the document has proved to be an ISVCManifest;
// once it has been cleared, each failure leaves it NULL.
HRESULT MeridonServerObjectAdmin::GetServiceManifest(BSTR name, BSTR type,
                                                     ISVCManifest** outManifest) try {
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!outManifest) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outManifest = nullptr;
  IRestRequester* requester = m_context.Requester();
  // Asked for before RequireRequester, hence the guard against a NULL requester. The error for a
  // missing downloader is raised only after that check, so a missing requester is reported as such
  // and not as one that cannot download.
  const ComPtr<IFileDownloader> downloader =
      requester ? TryAs<IFileDownloader>(requester) : nullptr;
  RETURN_IF_FAILED(m_context.RequireRequester());
  if (!downloader) return RefuseWith(E_FAIL, kNoDownload);
  const AdminCall call{.path = ServicePath(name, type, {u"iteminfo", u"manifest", u"manifest.xml"})};
  platform::String url;
  // Runs before the temporary file is created: a name or type that yields no URL costs neither a
  // file nor a request.
  if (!AdminCallUrl(m_context.AdminUrl(), call, url)) {
    return RefuseWith(E_INVALIDARG, refusal_texts::kNameAndType);
  }
  TemporaryFile file;
  RETURN_IF_FAILED(file.Create(u".xml"));
  {
    // The inner block limits the timeout to the download; it ends before the file is parsed.
    ScopedRequestTimeout timeout(requester, m_context.Timeout());
    RETURN_IF_FAILED(downloader->Download(Bstr(url).Get(), Bstr(file.Path()).Get()));
  }
  // Must stay ahead of ReadXmlFile, so that a missing file or one above 64 * 1024 * 1024 =
  // 67,108,864 bytes never reaches the parser.
  if (!file.ExistsWithin(kMaxManifestBytes)) return RefuseWith(E_FAIL, kManifestTooLarge);
  ComPtr<IUnknown> object;
  const HRESULT hr =
      detail::ReadXmlFile(nullptr, detail::XmlFileTypes::ModelOnly, file.Path(), object.Put());
  RETURN_IF_FAILED(hr);
  // A document of another type is a failure, not an empty success.
  ComPtr<ISVCManifest> manifest = object ? TryAs<ISVCManifest>(object.Get()) : nullptr;
  if (!manifest) return RefuseWith(E_FAIL, kNotAManifest);
  *outManifest = manifest.Detach();
  // Returns the reader's own code and not a fixed S_OK, so a success code other than S_OK reaches
  // the caller.
  return hr;
} catch (...) {
  return HresultFromCaughtException();
}

// Gets the JSON form straight from an admin call, with no temporary file. An older site gives
// S_FALSE and a NULL *outManifest; since SUCCEEDED accepts S_FALSE, callers must test for S_OK or
// look at the pointer. Bad arguments give E_POINTER or E_INVALIDARG here, where GetServiceManifest
// gives E_FAIL.
HRESULT MeridonServerObjectAdmin::GetServiceManifestJson(BSTR name, BSTR type,
                                                         IJsonObject** outManifest) try {
  if (!outManifest) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outManifest = nullptr;
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_INVALIDARG, refusal_texts::kNameAndType);
  // Sites before 10.19 keep no manifest JSON.
  if (m_context.SiteVersionBelow(kSiteVersion10_19)) return S_FALSE;
  ComPtr<IJsonObject> answer;
  const HRESULT hr = m_context.SendForAnswer(
      AdminCall{.path = ServicePath(name, type, {u"iteminfo", u"manifest", u"manifest.json"}),
                .access = AdminAccess::Change},
      nullptr, answer);
  RETURN_IF_FAILED(hr);
  *outManifest = answer.Detach();
  return hr;
} catch (...) {
  return HresultFromCaughtException();
}

// Follows the same steps as GetServiceManifest but reads the file through IServiceDefinitionIO. It
// can succeed with a NULL *outSettings, namely when the reader succeeds without handing out an
// object.
HRESULT MeridonServerObjectAdmin::GetInitialCacheSettings(BSTR name, BSTR type,
                                                          ISVCInitialCache** outSettings) try {
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!outSettings) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outSettings = nullptr;
  IRestRequester* requester = m_context.Requester();
  const ComPtr<IFileDownloader> downloader =
      requester ? TryAs<IFileDownloader>(requester) : nullptr;
  RETURN_IF_FAILED(m_context.RequireRequester());
  if (!downloader) return RefuseWith(E_FAIL, kNoDownload);
  const AdminCall call{
      .path = ServicePath(name, type, {u"iteminfo", u"manifest", u"initialCacheSettings.json"})};
  platform::String url;
  if (!AdminCallUrl(m_context.AdminUrl(), call, url)) {
    return RefuseWith(E_INVALIDARG, refusal_texts::kNameAndType);
  }
  TemporaryFile file;
  RETURN_IF_FAILED(file.Create(u".json"));
  {
    ScopedRequestTimeout timeout(requester, m_context.Timeout());
    // Declared in the same block as the timeout, so both cover the download alone. This limit
    // applies to the transfer; the check below then measures the file on disk against 16 * 1024 *
    // 1024 = 16,777,216 bytes.
    ScopedDownloadLimit limit(requester, kSmallDocumentDownloadLimit);
    RETURN_IF_FAILED(downloader->Download(Bstr(url).Get(), Bstr(file.Path()).Get()));
  }
  if (!file.ExistsWithin(kMaxCacheSettingsBytes)) return RefuseWith(E_FAIL, kCacheSettingsTooLarge);
  ComPtr<IServiceDefinitionIO> io;
  // Whatever the reason the reader object cannot be created, the caller sees E_FAIL; a success
  // without an object counts as a failure too.
  RETURN_HR_IF(E_FAIL, FAILED(BqCreateInstance(CLSID_ServiceDefinitionIO, nullptr,
                                               kConnectionCreateContext,
                                               IidOf<IServiceDefinitionIO>(), io.PutVoid())) ||
                           !io);
  ComPtr<ISVCInitialCache> settings;
  const HRESULT hr = io->ReadInitialCacheSettingsFile(Bstr(file.Path()).Get(), settings.Put());
  if (SUCCEEDED(hr) && settings) *outSettings = settings.Detach();
  return hr;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
