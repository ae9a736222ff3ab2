// MeridonAdminUploads: writing a service's item information and metadata (uploads).
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "connection/TemporaryFile.h"
#include "frame/Bstr.h"
#include "frame/Result.h"
#include "frame/ScopedRequestTimeout.h"
#include "platform/com/ComApi.h"
#include "platform/core/LTVClientUtils.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/IStream.h"
#include "platform/data/Persist.h"
#include "platform/data/StreamComponents.h"
#include "platform/http/IPropertySetArray.h"
#include "platform/http/LTVClientUtils.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

namespace {

constexpr const char16_t* kMetadataNeeded = u"A metadata document is needed.";
constexpr const char16_t* kMetadataNotWritten =
    u"The metadata document could not be written to a temporary file.";

bool IsEmpty(BSTR text) { return !text || SysStringLen(text) == 0; }

// Copies `stream` from its position into a new file at `path`, created exclusively and without
// following a link; E_FAIL when the file cannot be made or a write or the close fails.
HRESULT WriteStreamToNewFile(IStream* stream, const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return E_FAIL;
  bool written = true;
  char chunk[4096];
  for (;;) {
    ULONG read = 0;
    if (FAILED(platform::BqStreamRead(stream, chunk, sizeof chunk, &read)) || read == 0) break;
    for (ULONG at = 0; at < read;) {
      const ssize_t put = ::write(fd, chunk + at, read - at);
      if (put <= 0) {
        written = false;
        break;
      }
      at += static_cast<ULONG>(put);
    }
    if (!written) break;
  }
  if (::close(fd) != 0) written = false;
  return written ? S_OK : E_FAIL;
}

}  // namespace

HRESULT MeridonServerObjectAdmin::UpdateServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::UpdateServiceItemMetadata(BSTR name, BSTR type, BSTR,
                                                            IPropertySet* metadata) try {
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!metadata) return RefuseWith(E_FAIL, kMetadataNeeded);
  const AdminCall call{.path = ServicePath(name, type, {u"iteminfo", u"upload"})};
  platform::String url;
  if (!AdminCallUrl(m_context.AdminUrl(), call, url)) {
    return RefuseWith(E_INVALIDARG, refusal_texts::kNameAndType);
  }
  ComPtr<IStream> stream;
  RETURN_HR_IF(E_FAIL, FAILED(BqCreateInstance(CLSID_MemoryStream, stream.Put())) || !stream);
  const ComPtr<IPersistStreamInit> document = TryAs<IPersistStreamInit>(metadata);
  RETURN_HR_IF(E_FAIL, !document);
  RETURN_IF_FAILED(document->Save(stream.Get(), TRUE));
  RETURN_IF_FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr));
  // The uploaded file is named "metadata.xml": it goes into a folder of this call's own.
  TemporaryFolder folder;
  RETURN_IF_FAILED(folder.Create());
  const platform::String path = folder.Path() + u"/metadata.xml";
  if (FAILED(WriteStreamToNewFile(stream.Get(), path.ToUtf8()))) {
    return RefuseWith(E_FAIL, kMetadataNotWritten);
  }
  IRestRequester* requester = m_context.Requester();
  RETURN_HR_IF(E_FAIL, !requester);
  ComPtr<IPropertySetArray> parts;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PropertySetArray, parts.Put()));
  platform::LTVClientUtils::AddValuePart(parts.Get(), Bstr(u"f").Get(), Bstr(u"json").Get());
  platform::LTVClientUtils::AddValuePart(parts.Get(), Bstr(u"folder").Get(),
                                         Bstr(u"metadata").Get());
  platform::LTVClientUtils::AddFilePart(parts.Get(), Bstr(u"file").Get(), Bstr(path).Get(),
                                        Bstr(u"application/octet-stream").Get());
  ScopedRequestTimeout timeout(requester, m_context.Timeout());
  ComPtr<IJsonObject> answer;
  return requester->SendMultipart(Bstr(url).Get(), parts.Get(), answer.Put());
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
