// MemoryStream and FileStream: reading, writing, seeking, clones and the file modes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/data/StreamComponents.h"
#include "tests/platform/data/DataTestSupport.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using ltv::test::BytesOf;

// These tests drive the memory and file streams through IStream and compare result codes, seek
// positions and bytes. Position asks for a move of zero bytes from the current place, which
// reports the seek pointer without changing it. The two MemoryStream tests need no disk. The
// StreamFileTest tests work in a folder made before the test and deleted after it, so a path in it
// names no file until the test writes one.
ULONGLONG Position(IStream* stream) {
  ULARGE_INTEGER position{};
  EXPECT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position), S_OK);
  return position.QuadPart;
}

class StreamFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal. A failure here keeps the test body from running.
    char pattern[] = "/tmp/ltv-streams-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(m_folder); }
  std::string PathOf(const char* name) const { return (m_folder / name).string(); }
  // The returned Bstr lives to the end of the calling expression, so its Get() may be passed
  // straight to a call. A path needed for longer is kept in a variable, as the file stream test
  // does.
  static Bstr Wide(const std::string& path) { return Bstr::FromUtf8(path); }

  std::filesystem::path m_folder;
};

TEST(MemoryStream, ReadsWritesSeeksAndSizes) {
  ComPtr<IStream> stream;
  ASSERT_EQ(BqCreateInstance(CLSID_MemoryStream, stream.Put()), S_OK);
  ULONG count = 0;
  ASSERT_EQ(stream->Write("abcdef", 6, &count), S_OK);
  EXPECT_EQ(count, 6u);
  // Two bytes before the end of six is offset 4, so the read asks for 8 bytes and gets the 2 that
  // are left, still with S_OK. The next read starts at the end and reports success with a count of
  // 0.
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{-2}, STREAM_SEEK_END, nullptr), S_OK);
  char buffer[8] = {};
  ASSERT_EQ(stream->Read(buffer, sizeof buffer, &count), S_OK);
  EXPECT_EQ(std::string(buffer, count), "ef");
  ASSERT_EQ(stream->Read(buffer, sizeof buffer, &count), S_OK);
  EXPECT_EQ(count, 0u);

  // A target before the first byte and an unknown origin are both refused, and neither moves the
  // pointer from 6.
  EXPECT_EQ(stream->Seek(LARGE_INTEGER{-1}, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->Seek(LARGE_INTEGER{0}, 7, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(Position(stream.Get()), 6u);

  ASSERT_EQ(stream->SetSize(ULARGE_INTEGER{3}), S_OK);
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 3u);
  EXPECT_EQ(stat.type, STGTY_STREAM);
  EXPECT_EQ(BytesOf(stream.Get()), "abc");
}

TEST(MemoryStream, ClonesShareTheBytesButNotTheSeekPointer) {
  ComPtr<IStream> stream = ltv::test::NewMemoryStream();
  ASSERT_EQ(stream->Write("xy", 2, nullptr), S_OK);
  ComPtr<IStream> clone;
  ASSERT_EQ(stream->Clone(clone.Put()), S_OK);
  EXPECT_EQ(Position(clone.Get()), 2u);
  // The clone starts at the original's position, 2, and writes its byte there. Its own pointer
  // moves on while the original's stays at 2, yet the original's content grows to three bytes.
  ASSERT_EQ(clone->Write("z", 1, nullptr), S_OK);
  EXPECT_EQ(Position(stream.Get()), 2u);
  EXPECT_EQ(BytesOf(stream.Get()), "xyz");

  ComPtr<ISequentialStream> sequential;
  EXPECT_EQ(stream.As(sequential.Put()), S_OK);
}

TEST_F(StreamFileTest, MemoryStreamLoadsFromAndSavesToFiles) {
  ComPtr<IMemoryStream> memory;
  ASSERT_EQ(BqCreateInstance(CLSID_MemoryStream, memory.Put()), S_OK);
  EXPECT_EQ(memory->LoadFromFile(Wide(PathOf("missing")).Get()), STG_E_FILENOTFOUND);
  // The explicit length keeps the zero byte, at which a plain literal would end. The temporary
  // stream closes with this statement, so the bytes are in the file before it is loaded.
  std::ofstream(PathOf("in.bin"), std::ios::binary) << std::string("a\0b", 3);
  ASSERT_EQ(memory->LoadFromFile(Wide(PathOf("in.bin")).Get()), S_OK);
  ComPtr<IStream> stream;
  ASSERT_EQ(memory.As(stream.Put()), S_OK);
  EXPECT_EQ(Position(stream.Get()), 0u);
  EXPECT_EQ(BytesOf(stream.Get()), std::string("a\0b", 3));
  ASSERT_EQ(memory->SaveToFile(Wide(PathOf("out.bin")).Get()), S_OK);
  std::ifstream saved(PathOf("out.bin"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), std::string("a\0b", 3));
}

TEST_F(StreamFileTest, FileStreamWriteModeCreatesOrReplacesAndReadModeReads) {
  // Both modes use this one path. The first read attempt must come before the first write, since
  // the write mode creates the file.
  const Bstr path = Wide(PathOf("f.bin"));
  ComPtr<IFileStream> file;
  ASSERT_EQ(BqCreateInstance(CLSID_FileStream, file.Put()), S_OK);
  EXPECT_EQ(file->Open(path.Get(), FILESTREAM_MODE_READ), STG_E_FILENOTFOUND);
  EXPECT_EQ(file->Open(path.Get(), 3), E_INVALIDARG);

  ComPtr<IStream> stream;
  // This is a second interface of the same object, so it stays usable over the following Open and
  // Close calls and shows the state they leave.
  ASSERT_EQ(file.As(stream.Put()), S_OK);
  ASSERT_EQ(file->Open(path.Get(), FILESTREAM_MODE_WRITE), S_OK);
  ASSERT_EQ(stream->Write("long content", 12, nullptr), S_OK);
  ASSERT_EQ(file->Open(path.Get(), FILESTREAM_MODE_WRITE), S_OK);  // replaces the content
  // Without the replacement, three bytes written over the twelve would leave "newg content".
  ASSERT_EQ(stream->Write("new", 3, nullptr), S_OK);
  ASSERT_EQ(file->Close(), S_OK);
  EXPECT_EQ(stream->Write("x", 1, nullptr), STG_E_INVALIDHANDLE);

  ASSERT_EQ(file->Open(path.Get(), FILESTREAM_MODE_READ), S_OK);
  EXPECT_EQ(BytesOf(stream.Get()), "new");
  // An open stream in read mode refuses the write with another result than the closed stream
  // above.
  EXPECT_EQ(stream->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 3u);
}

}  // namespace
