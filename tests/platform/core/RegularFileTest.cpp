// OpenRegularFile, and every reader of a whole file answering at once when its path names a
// FIFO instead of a regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnectionFactoryImpl.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "platform/archive/IServiceDefinitionArchive.h"
#include "platform/com/ComApi.h"
#include "platform/core/RegularFile.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/StreamComponents.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpResults.h"
#include "platform/http/IHttpRequesterOptions.h"
#include "platform/http/IMessageChannel.h"
#include "platform/http/IPropertySetArray.h"
#include "platform/http/IRestRequester.h"
#include "platform/http/LTVClientUtils.h"
#include "platform/kernel/FileApi.h"
#include "platform/kernel/Kernel.h"
#include "platform/xml/IXmlStream.h"
#include "support/FifoGuard.h"
#include "support/LibraryClasses.h"
#include "support/LocalProxy.h"
#include "support/TempEnvironmentFolder.h"

namespace ltv::test {
namespace {

namespace fs = std::filesystem;
using platform::OpenRegularFile;

// A scratch folder, also the temporary folder while the test runs.
class RegularFileTest : public ::testing::Test {
 protected:
  TempEnvironmentFolder m_temp{"TMPDIR", "ltv-regular-file-test"};
  const fs::path m_root{m_temp.Path()};
};

TEST_F(RegularFileTest, OpensRegularFilesOnlyAndBlockingAsUsual) {
  std::ofstream(m_root / "file.xml") << "<a/>";
  bool irregular = true;
  const int fd = OpenRegularFile((m_root / "file.xml").string(), irregular);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(irregular);
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  ::close(fd);

  EXPECT_EQ(OpenRegularFile(m_root.string(), irregular), -1);
  EXPECT_TRUE(irregular);
  errno = 0;
  EXPECT_EQ(OpenRegularFile((m_root / "missing.xml").string(), irregular), -1);
  EXPECT_FALSE(irregular);
  EXPECT_EQ(errno, ENOENT);

  const GuardedOutcome fifo = CallWithFifo((m_root / "fifo").string(), [&] {
    return OpenRegularFile((m_root / "fifo").string(), irregular) == -1 && irregular ? S_OK
                                                                                     : E_FAIL;
  });
  EXPECT_EQ(fifo.hr, S_OK);
}

// The readers behind the service-definition files, drafts and packages, memory streams,
// connection files, uploads, CA files and file copies, each handed a path: a FIFO named `file`
// that it refuses with `refused` and, unless `withText` is false (a plain API that sets only
// the last error), an error object.
struct Reader {
  const char* name;
  std::function<HRESULT(BSTR path)> read;
  const char* file = "manifest.xml";
  HRESULT refused = E_FAIL;
  bool withText = true;
  friend void PrintTo(const Reader& reader, std::ostream* out) { *out << reader.name; }
};

template <class I>
ComPtr<I> Create(const CLSID& clsid) {
  ComPtr<I> object;
  EXPECT_EQ(BqCreateInstance(clsid, object.Put()), S_OK);
  return object;
}

class FifoReaders : public RegularFileTest, public ::testing::WithParamInterface<Reader> {};

TEST_P(FifoReaders, RefuseAFifoAtOnceWithAText) {
  const fs::path fifo = m_root / GetParam().file;
  const GuardedOutcome outcome = CallWithFifo(
      fifo.string(), [&] { return GetParam().read(Bstr::FromUtf8(fifo.string()).Get()); });
  EXPECT_EQ(outcome.hr, GetParam().refused);
  EXPECT_EQ(outcome.text.empty(), !GetParam().withText);
}

// A multipart send of the file at `path` to a port where nothing listens: the parts are read
// before anything is sent.
static HRESULT UploadFile(BSTR path) {
  const auto parts = Create<IPropertySetArray>(CLSID_PropertySetArray);
  const HRESULT hr = platform::LTVClientUtils::AddFilePart(parts.Get(), Bstr(u"file").Get(), path,
                                                           Bstr(u"text/xml").Get());
  if (FAILED(hr)) return hr;
  ComPtr<IJsonObject> answer;
  return Create<IRestRequester>(CLSID_HttpRequester)
      ->SendMultipart(Bstr(u"http://127.0.0.1:9/upload").Get(), parts.Get(), answer.Put());
}

// An https request with the CA file `path` to a server that takes the connection: libcurl
// would open the file as it connects.
static HRESULT UseCaFile(BSTR path) {
  const DroppingServer server;
  const auto requester = Create<IRestRequester>(CLSID_HttpRequester);
  requester.TryAs<IHttpRequesterOptions>()->put_CaCertificateFile(path);
  const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/rest/info";
  ComPtr<IJsonObject> answer;
  return requester->Send(Bstr::FromUtf8(url).Get(), 1, nullptr, answer.Put());
}

// An https request whose added CA file is `path`: the file is read before any connection.
static HRESULT TrustCaFile(BSTR path) {
  const auto properties = Create<IPropertySet>(CLSID_PropertySet);
  Variant file;
  file.vt = VT_BSTR;
  file.bstrVal = SysAllocString(path);
  properties->SetProperty(Bstr(u"LTV_CA_FILE").Get(), file);
  const auto requester = Create<IRestRequester>(CLSID_HttpRequester);
  requester.TryAs<IMessageChannel>()->put_Properties(properties.Get());
  ComPtr<IJsonObject> answer;
  return requester->Send(Bstr(u"https://127.0.0.1:9/rest/info").Get(), 1, nullptr, answer.Put());
}

INSTANTIATE_TEST_SUITE_P(
    EveryReader, FifoReaders,
    ::testing::Values(
        Reader{"XmlStream",
               [](BSTR path) { return Create<IXmlStream>(CLSID_XmlStream)->LoadFromFile(path); }},
        Reader{"FileStream",
               [](BSTR path) {
                 return Create<IFileStream>(CLSID_FileStream)->Open(path, FILESTREAM_MODE_READ);
               }},
        Reader{"ItemInfoThumbnail",
               [](BSTR path) { return Create<IItemInfoIO>(CLSID_ItemInfo)->LoadThumbnail(path); }},
        Reader{"ItemInfo",
               [](BSTR path) { return Create<IItemInfoIO>(CLSID_ItemInfo)->LoadFromFile(path); }},
        Reader{
            "Package",
            [](BSTR path) {
              return Create<IServiceDefinitionArchive>(CLSID_ServiceDefinitionArchive)->Open(path);
            }},
        Reader{"MemoryStream",
               [](BSTR path) {
                 return Create<IMemoryStream>(CLSID_MemoryStream)->LoadFromFile(path);
               }},
        Reader{"ConnectionFile",
               [](BSTR path) {
                 ComPtr<IPropertySet> properties;
                 return CreateByClsid<ILTVServerConnectionFactoryImpl>(
                            CLSID_LTVServerConnectionFactory)
                     ->LoadConnectionFile(path, properties.Put());
               },
               "site.ltv"},
        Reader{"UploadedFile", UploadFile, "manifest.xml", E_INVALIDARG},
        Reader{"CaFile", UseCaFile, "authority.pem", platform::E_HTTP_TLS_ERROR},
        Reader{"AddedCaFile", TrustCaFile, "authority.pem", platform::E_HTTP_TLS_ERROR},
        Reader{"CopiedFile",
               [](BSTR path) {
                 const std::u16string copy = std::u16string(path) + u".copy";
                 return CopyFileW(path, copy.c_str(), FALSE)
                            ? S_OK
                            : HRESULT_FROM_WIN32(static_cast<std::uint32_t>(GetLastError()));
               },
               "manifest.xml", HRESULT_FROM_WIN32(static_cast<std::uint32_t>(ERROR_ACCESS_DENIED)),
               false}),
    [](const ::testing::TestParamInfo<Reader>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ltv::test
