// Structured storage: a stream written in direct mode reads back; missing, foreign and
// unsupported cases answer their codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/com/ComApi.h"
#include "platform/com/Holders.h"
#include "platform/core/String.h"
#include "platform/storage/Storage.h"

namespace {

namespace fs = std::filesystem;
using ltv::platform::holders::Ref;

constexpr DWORD kWrite = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kRead = STGM_READ | STGM_SHARE_DENY_WRITE;

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char pattern[] = "/tmp/ltv-storage-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
  }
  void TearDown() override { fs::remove_all(m_folder); }
  std::u16string PathOf(const char* name) const {
    return ltv::platform::Utf8ToUtf16((m_folder / name).string());
  }
  fs::path m_folder;
};

TEST_F(StorageTest, StreamsWrittenInDirectModeReadBack) {
  const std::u16string path = PathOf("file.cfb");
  // A compound file keeps streams under 4096 bytes in its mini stream and larger ones in ordinary
  // sectors. With 5 and 10000 bytes the test goes through both ways of storing.
  const std::string big(10000, 'x');
  {
    // The holders live in an inner scope so that the streams and then the storage are released
    // before the file is opened again for reading.
    Ref<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kWrite, 0, storage.Put()), S_OK);
    Ref<IStream> small;
    Ref<IStream> large;
    ASSERT_EQ(storage->CreateStream(u"Small", kWrite, 0, 0, small.Put()), S_OK);
    ASSERT_EQ(storage->CreateStream(u"Large", kWrite, 0, 0, large.Put()), S_OK);
    Ref<IStream> again;
    // STGM_CREATE among the flags does not replace a stream: a name already taken in this storage
    // is refused.
    EXPECT_EQ(storage->CreateStream(u"Small", kWrite, 0, 0, again.Put()), STG_E_FILEALREADYEXISTS);
    ULONG written = 0;
    ASSERT_EQ(small->Write("hello", 5, &written), S_OK);
    EXPECT_EQ(written, 5u);
    ASSERT_EQ(large->Write(big.data(), static_cast<ULONG>(big.size()), nullptr), S_OK);
  }  // released without a commit: the file is complete all the same
  Ref<IStorage> storage;
  ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kRead, nullptr, 0, storage.Put()), S_OK);
  Ref<IStream> small;
  ASSERT_EQ(storage->OpenStream(u"Small", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                small.Put()),
            S_OK);
  char buffer[16] = {};
  ULONG read = 0;
  // Asking for 16 bytes where 5 are left is still S_OK, so only the count tells how much of the
  // buffer is valid.
  ASSERT_EQ(small->Read(buffer, sizeof(buffer), &read), S_OK);
  EXPECT_EQ(std::string(buffer, read), "hello");
  // The end of the stream is no error either: the code is S_OK and the count is 0.
  ASSERT_EQ(small->Read(buffer, sizeof(buffer), &read), S_OK);
  EXPECT_EQ(read, 0u);
  Ref<IStream> large;
  ASSERT_EQ(storage->OpenStream(u"Large", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                large.Put()),
            S_OK);
  STATSTG stat{};
  // STATFLAG_NONAME leaves the name out, so there is no string to free afterwards.
  ASSERT_EQ(large->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, big.size());
  // Position 9995 of 10000 leaves 5 bytes, fewer than the buffer holds, so the read after it must
  // stop at the end of the stream.
  LARGE_INTEGER back{9995};
  ULARGE_INTEGER position{};
  ASSERT_EQ(large->Seek(back, STREAM_SEEK_SET, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 9995u);
  ASSERT_EQ(large->Read(buffer, sizeof(buffer), &read), S_OK);
  EXPECT_EQ(read, 5u);
  // The stream was opened with STGM_READ, so writing is denied.
  EXPECT_EQ(large->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
}

TEST_F(StorageTest, RefusalsAnswerTheirCodes) {
  Ref<IStorage> storage;
  EXPECT_EQ(StgOpenStorage(PathOf("missing.cfb").c_str(), nullptr, kRead, nullptr, 0,
                           storage.Put()),
            STG_E_FILENOTFOUND);
  {
    // The inner scope closes the stream, which puts the text on disk before the file is opened as
    // a storage.
    std::ofstream text(ltv::platform::Utf16ToUtf8(PathOf("text.cfb")));
    text << "not a compound file, but long enough to hold a header of one............";
  }
  // A file that exists but is no compound file answers with this code, not with the one for a
  // missing file.
  EXPECT_EQ(StgOpenStorage(PathOf("text.cfb").c_str(), nullptr, kRead, nullptr, 0, storage.Put()),
            STG_E_FILEALREADYEXISTS);
  // The same foreign file now gives the flag error, so the flags are judged before the content.
  EXPECT_EQ(StgOpenStorage(PathOf("text.cfb").c_str(), nullptr, STGM_READWRITE, nullptr, 0,
                           storage.Put()),
            STG_E_INVALIDFLAG);
  // Without STGM_CREATE an existing file is not replaced.
  EXPECT_EQ(StgCreateDocfile(PathOf("text.cfb").c_str(), STGM_READWRITE, 0, storage.Put()),
            STG_E_FILEALREADYEXISTS);
  EXPECT_EQ(StgCreateDocfile(PathOf("t.cfb").c_str(), kWrite | STGM_TRANSACTED, 0, storage.Put()),
            STG_E_INVALIDFLAG);
  ASSERT_EQ(StgCreateDocfile(PathOf("new.cfb").c_str(), kWrite, 0, storage.Put()), S_OK);
  Ref<IStream> stream;
  EXPECT_EQ(storage->CreateStream(u"a/b", kWrite, 0, 0, stream.Put()), STG_E_INVALIDNAME);
  // A directory entry has room for 32 UTF-16 units with the terminator, so a name may have 31
  // characters; this one has 36.
  EXPECT_EQ(storage->CreateStream(u"ThisNameIsFarTooLongForACompoundFile", kWrite, 0, 0,
                                  stream.Put()),
            STG_E_INVALIDNAME);
  ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
  // Commit finishes the file here: the storage takes no new streams after it, even though the
  // holder is still alive.
  EXPECT_EQ(storage->CreateStream(u"Late", kWrite, 0, 0, stream.Put()), STG_E_REVERTED);
  // Lets go of the storage, which was created for exclusive use, before the same path is opened
  // for reading.
  storage = nullptr;
  ASSERT_EQ(StgOpenStorage(PathOf("new.cfb").c_str(), nullptr, kRead, nullptr, 0, storage.Put()),
            S_OK);
  // A missing stream answers with the same code as a missing file.
  EXPECT_EQ(storage->OpenStream(u"Absent", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                stream.Put()),
            STG_E_FILENOTFOUND);
}

}  // namespace
