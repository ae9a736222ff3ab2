// WriteStreamToPrivateFolder: the whole stream, whatever its position, as a named 0600 file in a
// new 0700 folder of its own, both gone with the holder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "connection/TemporaryFile.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/data/StreamComponents.h"
#include "support/TempEnvironmentFolder.h"

namespace ltv::test {
namespace {

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST(TemporaryFile, StreamIsWrittenWholeIntoAPrivateFolderAndRemovedWithIt) {
  TempEnvironmentFolder temp("TMPDIR", "ltv-test-tmp");
  ComPtr<IStream> stream;
  ASSERT_EQ(BqCreateInstance(CLSID_MemoryStream, stream.Put()), S_OK);
  // More than one copy chunk, a zero among the bytes; the stream is left at its end.
  std::string bytes("<metadata>\0", 11);
  while (bytes.size() < 10000) bytes += static_cast<char>(bytes.size() % 251);
  ULONG written = 0;
  ASSERT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
  std::string path;
  {
    TemporaryFolder folder;
    platform::String file;
    ASSERT_EQ(WriteStreamToPrivateFolder(stream.Get(), u"metadata.xml", folder, file), S_OK);
    path = file.ToUtf8();
    EXPECT_EQ(std::filesystem::path(path).filename(), "metadata.xml");
    EXPECT_EQ(std::filesystem::path(path).parent_path(), folder.Path().ToUtf8());
    EXPECT_EQ(ModeOf(folder.Path().ToUtf8()), 0700u);
    EXPECT_EQ(ModeOf(path), 0600u);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path()));

  TemporaryFolder unused;
  platform::String none;
  EXPECT_EQ(WriteStreamToPrivateFolder(nullptr, u"metadata.xml", unused, none), E_POINTER);
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(unused.Path().empty());
}

}  // namespace
}  // namespace ltv::test
