// OpenRegularFile, and every reader of a whole file answering at once when its path names a
// FIFO instead of a regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/archive/IServiceDefinitionArchive.h"
#include "platform/com/ComApi.h"
#include "platform/core/RegularFile.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/StreamComponents.h"
#include "platform/xml/IXmlStream.h"
#include "support/FifoGuard.h"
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

// The readers behind the service-definition files, drafts and packages, each handed a path.
struct Reader {
  const char* name;
  std::function<HRESULT(BSTR path)> read;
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
  const fs::path fifo = m_root / "manifest.xml";
  const GuardedOutcome outcome = CallWithFifo(
      fifo.string(), [&] { return GetParam().read(Bstr::FromUtf8(fifo.string()).Get()); });
  EXPECT_EQ(outcome.hr, E_FAIL);
  EXPECT_FALSE(outcome.text.empty());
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
            }}),
    [](const ::testing::TestParamInfo<Reader>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ltv::test
