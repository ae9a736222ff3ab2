// Connection files: round trips through the factory, the file checked and rewritten by an
// independent compound-file reader, and the refusal of wrong names, newer, truncated, foreign
// and oversized files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ConnectionTestSupport.h"
#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnection.h"
#include "LTVClient/connection/ILTVServerConnectionFactory3.h"
#include "LTVClient/connection/ILTVServerConnectionFactoryImpl3.h"
#include "LTVClient/connection/ILTVServerConnectionName2.h"
#include "platform/core/DiagnosticLog.h"
#include "platform/data/IStringList.h"
#include "platform/data/Persist.h"
#include "platform/storage/Storage.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"

namespace ltv::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Gives each test a folder and a factory of its own. Save and Load return the HRESULT instead of
// checking it, so the same helpers serve the tests that expect a refusal.
class ConnectionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal. The folder it creates has a unique name, so test runs side by side do
    // not meet.
    char pattern[] = "/tmp/ltv-connection-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    m_factory = CreateByClsid<ILTVServerConnectionFactoryImpl3>(CLSID_LTVServerConnectionFactory);
    ASSERT_TRUE(m_factory);
  }
  // googletest calls this after a failed ASSERT in the test body too, so the folder goes away with
  // all its files and subfolders.
  void TearDown() override { fs::remove_all(m_folder); }

  // Only builds the path, in the UTF-16 form the factory takes; no file is created. The tests also
  // use it for files that must not exist.
  std::u16string PathOf(const char* name) const {
    return platform::Utf8ToUtf16((m_folder / name).string());
  }
  // A file property set of a connection name with `properties`, a display name and two
  // selection texts (none when `withSelection` is false).
  ComPtr<IPropertySet> FileProperties(std::initializer_list<Property> properties,
                                      bool withSelection = true) {
    ComPtr<ILTVServerConnectionName> name =
        CreateByClsid<ILTVServerConnectionName>(CLSID_LTVServerConnectionName);
    // The connection's properties belong to the name object; the file's set holds that object
    // under CONNECTION. NameIn and PropertiesOf follow the same two steps back after a load.
    EXPECT_EQ(name->put_ConnectionProperties(MakeProperties(properties).Get()), S_OK);
    ComPtr<IPropertySet> file = MakeProperties(
        {{u"NAME", Text(u"Site A")}, {u"CONNECTION", Variant::FromUnknown(name.Get())}});
    if (withSelection) {
      // The order of the two texts matters: the tests compare the list, and the last bytes of the
      // stream, in this order.
      ComPtr<IStringList> selection = CreateByClsid<IStringList>(CLSID_StringList);
      EXPECT_EQ(selection->Add(Bstr(u"first").Get()), S_OK);
      EXPECT_EQ(selection->Add(Bstr(u"second").Get()), S_OK);
      SetProperty(file.Get(), u"SELECTION", Variant::FromUnknown(selection.Get()));
    }
    return file;
  }
  HRESULT Save(const std::u16string& path, IPropertySet* file) {
    return m_factory->SaveConnectionFile(Bstr(path).Get(), file);
  }
  // Several tests pass the same pointer to call after call and expect it to be empty after a
  // refusal, even when an earlier load had filled it.
  HRESULT Load(const std::u16string& path, ComPtr<IPropertySet>& outFile) {
    return m_factory->LoadConnectionFile(Bstr(path).Get(), outFile.Put());
  }

  fs::path m_folder;
  ComPtr<ILTVServerConnectionFactoryImpl3> m_factory;
};

// Gives null when the property is missing, is not an object or lacks the interface, so callers
// check the result first. Otherwise it is the object held by the set, not a copy.
ComPtr<ILTVServerConnectionName> NameIn(IPropertySet* file) {
  Variant value;
  if (!HasProperty(file, u"CONNECTION", &value) || value.vt != VT_UNKNOWN) return nullptr;
  return TryAs<ILTVServerConnectionName>(value.punkVal);
}

// The round-trip test relies on this being the name's live set: it keeps the pointer across a save
// and then sees a property gone.
ComPtr<IPropertySet> PropertiesOf(ILTVServerConnectionName* name) {
  ComPtr<IPropertySet> set;
  EXPECT_EQ(name->get_ConnectionProperties(set.Put()), S_OK);
  return set;
}

std::u16string TextIn(IPropertySet* set, const char16_t* key) {
  Variant value;
  if (!HasProperty(set, key, &value) || value.vt != VT_BSTR) return u"<none>";
  return value.bstrVal;
}

// A missing property and an empty list both give an empty vector. A test that needs to know which
// it was checks for SELECTION with HasProperty.
std::vector<std::u16string> SelectionIn(IPropertySet* file) {
  Variant value;
  std::vector<std::u16string> texts;
  if (!HasProperty(file, u"SELECTION", &value) || value.vt != VT_UNKNOWN) return texts;
  ComPtr<IStringList> list = TryAs<IStringList>(value.punkVal);
  LONG count = 0;
  list->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    Bstr text;
    list->Element(i, text.Put());
    texts.emplace_back(text.View());
  }
  return texts;
}

// Gives the content of the connection stream alone, without the compound file around it. A storage
// or stream that does not open gives no bytes, so callers check the size before using iterators
// into the result.
Bytes ReadStream(const std::u16string& path) {
  ComPtr<IStorage> storage;
  Bytes bytes;
  if (FAILED(StgOpenStorage(path.c_str(), nullptr, STGM_READ, nullptr, 0, storage.Put()))) {
    return bytes;
  }
  ComPtr<IStream> stream;
  // Compound-file storages require exclusive sharing for opening a stream, even one that is only
  // read.
  if (FAILED(storage->OpenStream(u"LTVConnProperties", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE,
                                 0, stream.Put()))) {
    return bytes;
  }
  unsigned char chunk[4096];
  ULONG read = 0;
  // A short read is not the end; only a read of zero bytes or a failure is. A stream of 5000 bytes
  // takes reads of 4096, 904 and 0.
  while (SUCCEEDED(stream->Read(chunk, sizeof(chunk), &read)) && read > 0) {
    bytes.insert(bytes.end(), chunk, chunk + read);
  }
  return bytes;
}

// Wraps the bytes in a valid compound file, so a test can damage the content or the stream name
// while the container stays intact. STGM_CREATE replaces an existing file, which lets a loop use
// one name again and again.
void WriteCompoundFile(const std::u16string& path, const Bytes& bytes,
                       const char16_t* streamName = u"LTVConnProperties") {
  ComPtr<IStorage> storage;
  ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                             storage.Put()),
            S_OK);
  ComPtr<IStream> stream;
  ASSERT_EQ(storage->CreateStream(streamName, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                  0, 0, stream.Put()),
            S_OK);
  ASSERT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr), S_OK);
  // The stream is released first, so that nothing holds it open when the storage commits.
  stream = nullptr;
  ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
}

// The whole file as it lies on disk, with the compound-file structures that ReadStream leaves out.
// A file that cannot be opened gives no bytes.
Bytes FileBytes(const std::u16string& path) {
  std::ifstream in(platform::Utf16ToUtf8(path), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Looks for the text as UTF-16 with the low byte first: 's' becomes 73 00. The needle is a
// std::string with a length, so its zero bytes take part in the search. A copy of the text in a
// one-byte encoding is not found.
bool Contains(const Bytes& bytes, std::u16string_view text) {
  std::string needle;
  for (char16_t c : text) {
    needle += static_cast<char>(c & 0xFF);
    needle += static_cast<char>(c >> 8);
  }
  return std::string(bytes.begin(), bytes.end()).find(needle) != std::string::npos;
}

// Runs the system's Python with olefile; gives its output, or "<failed>".
std::string RunOlefile(const std::string& script, const std::u16string& path) {
  // The process id keeps test processes that run at the same time from overwriting each other's
  // script. Within one process the calls must follow one another.
  const fs::path scriptFile = fs::temp_directory_path() /
                              ("ltv-olefile-" + std::to_string(getpid()) + ".py");
  {
    // The enclosing block closes the stream, so the script is completely on disk before Python
    // opens it.
    std::ofstream out(scriptFile);
    out << script;
  }
  // The single quotes keep the path one argument, provided it contains no single quote itself;
  // PathOf's folder and the file names used here have none.
  const std::string command =
      "/usr/bin/python3 " + scriptFile.string() + " '" + platform::Utf16ToUtf8(path) + "'";
  std::string output;
  // Only standard output is collected. A nonzero exit status, such as from a failed Python assert,
  // replaces what was printed with "<failed>"; if popen itself fails, the result is empty.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe)) output += buffer;
    if (pclose(pipe) != 0) output = "<failed>";
  }
  fs::remove(scriptFile);
  return output;
}

// Two lowercase digits per byte, high half first (0x1a gives "1a"), which is the format of
// Python's bytes.hex() that the result is compared with.
std::string Hex(const Bytes& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Builds a string as it is stored in the file: a 32-bit count of UTF-16 units, low byte first,
// then the units without a terminator. "Site A" takes 16 bytes: 06 00 00 00 and twelve bytes of
// text.
void AppendString(Bytes& bytes, std::u16string_view text) {
  const auto count = static_cast<std::uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(count >> (8 * i)));
  for (char16_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>(c >> 8));
  }
}

TEST_F(ConnectionFileTest, RoundTripsNameSelectionAndConnection) {
  const std::u16string path = PathOf("site.ltv");
  ComPtr<IPropertySet> file =
      FileProperties({{u"URL", Text(u"https://h/site")}, {u"CONNECTIONMODE", Int(1)},
                      {u"HIDEUSERPROPERTY", Bool(false)}, {u"USER", Text(u"ann")},
                      {u"PASSWORD", Text(u"s3cret")}});
  ASSERT_EQ(Save(path, file.Get()), S_OK);
  // Searches the raw file and not just the stream, so a copy anywhere in the container would be
  // found too.
  EXPECT_FALSE(Contains(FileBytes(path), u"s3cret"));
  ComPtr<IPropertySet> read;
  ASSERT_EQ(Load(path, read), S_OK);
  EXPECT_EQ(TextIn(read.Get(), u"NAME"), u"Site A");
  EXPECT_EQ(SelectionIn(read.Get()), (std::vector<std::u16string>{u"first", u"second"}));
  // Loading adds the path under "connectionfile" both to the file's set and to the connection's
  // own set; neither was given it before the save.
  EXPECT_EQ(TextIn(read.Get(), u"connectionfile"), path);
  ComPtr<ILTVServerConnectionName> name = NameIn(read.Get());
  ASSERT_TRUE(name);
  ComPtr<IPropertySet> connection = PropertiesOf(name.Get());
  EXPECT_EQ(TextIn(connection.Get(), u"URL"), u"https://h/site");
  EXPECT_EQ(TextIn(connection.Get(), u"connectionfile"), path);
  ComPtr<IPropertySet> fromFile;
  // This method gives the connection's properties directly, without the file's set and the name
  // object in between.
  ASSERT_EQ(m_factory.TryAs<ILTVServerConnectionFactory2>()->ReadConnectionPropertiesFromFile(
                Bstr(path).Get(), fromFile.Put()),
            S_OK);
  EXPECT_EQ(TextIn(fromFile.Get(), u"URL"), u"https://h/site");
  EXPECT_EQ(TextIn(fromFile.Get(), u"connectionfile"), path);

  // Saved elsewhere, the name no longer carries a file of its own.
  ASSERT_EQ(Save(PathOf("other.ltv"), read.Get()), S_OK);
  // `connection` was fetched before this second save, so the save must have removed the property
  // from the loaded name itself.
  EXPECT_FALSE(HasProperty(connection.Get(), u"connectionfile"));
}

TEST_F(ConnectionFileTest, NoSelectionWritesACountOfZero) {
  const std::u16string path = PathOf("plain.ltv");
  ASSERT_EQ(Save(path, FileProperties({{u"URL", Text(u"https://h/a")}}, false).Get()), S_OK);
  const Bytes stream = ReadStream(path);
  // Stops the test here, because `end() - 4` on a shorter vector would be undefined.
  ASSERT_GE(stream.size(), 4u);
  // The selection comes last in the stream, so with no texts its 32-bit count of zero forms the
  // final four bytes.
  EXPECT_EQ(Bytes(stream.end() - 4, stream.end()), (Bytes{0, 0, 0, 0}));
  ComPtr<IPropertySet> read;
  ASSERT_EQ(Load(path, read), S_OK);
  Variant selection;
  // Checked separately because SelectionIn cannot tell an empty list from a missing one: loading
  // sets SELECTION although none was saved.
  ASSERT_TRUE(HasProperty(read.Get(), u"SELECTION", &selection));
  EXPECT_TRUE(SelectionIn(read.Get()).empty());
}

TEST_F(ConnectionFileTest, IndependentReaderFindsOneStreamWithTheFileLayout) {
  const std::u16string path = PathOf("checked.ltv");
  ASSERT_EQ(Save(path, FileProperties({{u"URL", Text(u"https://h/a")}}).Get()), S_OK);
  // The script prints two lines: the list of all streams and storages, then the stream's content
  // in hex.
  const std::string listing = RunOlefile(
      "import olefile, sys\n"
      "f = olefile.OleFileIO(sys.argv[1])\n"
      "print(f.listdir(streams=True, storages=True))\n"
      "print(f.openstream('LTVConnProperties').read().hex())\n",
      path);
  const std::string firstLine = listing.substr(0, listing.find('\n'));
  EXPECT_EQ(firstLine, "[['LTVConnProperties']]");
  const std::string hex = listing.substr(listing.find('\n') + 1, std::string::npos);
  const Bytes stream = ReadStream(path);
  // print() ends the line with a newline, which the substring still contains.
  EXPECT_EQ(hex, Hex(stream) + "\n");
  // Version 1, the display name, then the connection name's class id.
  Bytes head = {1, 0};
  AppendString(head, u"Site A");
  const CLSID& clsid = CLSID_LTVServerConnectionName;
  // The class id's first three fields are stored low byte first and its last eight bytes as they
  // stand. With 2 bytes of version and 16 of display name before it, and the 2 of the name's
  // version after it, the head comes to 36 bytes.
  for (int i = 0; i < 4; ++i) head.push_back(static_cast<unsigned char>(clsid.Data1 >> (8 * i)));
  for (int i = 0; i < 2; ++i) head.push_back(static_cast<unsigned char>(clsid.Data2 >> (8 * i)));
  for (int i = 0; i < 2; ++i) head.push_back(static_cast<unsigned char>(clsid.Data3 >> (8 * i)));
  head.insert(head.end(), clsid.Data4, clsid.Data4 + 8);
  // The name's own stream starts with its version, 2.
  head.push_back(2);
  head.push_back(0);
  // More than the head must be there, as the connection's own data and the selection follow it.
  ASSERT_GT(stream.size(), head.size());
  EXPECT_EQ(Bytes(stream.begin(), stream.begin() + static_cast<long>(head.size())), head);
  // The count of two, then both texts: 4 + 14 + 16 = 34 bytes at the very end. What lies between
  // head and tail is not compared.
  Bytes tail = {2, 0, 0, 0};
  AppendString(tail, u"first");
  AppendString(tail, u"second");
  EXPECT_EQ(Bytes(stream.end() - static_cast<long>(tail.size()), stream.end()), tail);
}

TEST_F(ConnectionFileTest, AFileRewrittenInPlaceByTheIndependentWriterLoadsTheNewValue) {
  const std::u16string path = PathOf("rewritten.ltv");
  ASSERT_EQ(Save(path, FileProperties({{u"URL", Text(u"https://h/a")}}).Get()), S_OK);
  // The two names have the same length, so neither the stream's size nor the stored character
  // count changes; olefile's write_stream only replaces a stream by one of equal size. The count
  // check makes sure that just the display name is hit.
  const std::string result = RunOlefile(
      "import olefile, sys\n"
      "f = olefile.OleFileIO(sys.argv[1], write_mode=True)\n"
      "d = f.openstream('LTVConnProperties').read()\n"
      "old = 'Site A'.encode('utf-16-le')\n"
      "assert d.count(old) == 1\n"
      "f.write_stream('LTVConnProperties', d.replace(old, 'Site B'.encode('utf-16-le')))\n"
      "f.close()\n"
      "print('ok')\n",
      path);
  ASSERT_EQ(result, "ok\n");
  ComPtr<IPropertySet> read;
  ASSERT_EQ(Load(path, read), S_OK);
  EXPECT_EQ(TextIn(read.Get(), u"NAME"), u"Site B");
}

TEST_F(ConnectionFileTest, NameMustHoldLtvAnywhereInAnyLetterCase) {
  // All cases get the same valid stream, so the file name alone decides the result.
  const Bytes stream = [&] {
    EXPECT_EQ(Save(PathOf("source.ltv"), FileProperties({{u"URL", Text(u"https://h/a")}}).Get()),
              S_OK);
    return ReadStream(PathOf("source.ltv"));
  }();
  struct NameCase {
    const char* file;
    HRESULT expected;
  };
  for (const NameCase& c : {NameCase{"UPPER.LTV", S_OK}, NameCase{"site.ltv.bak", S_OK},
                            NameCase{"site.dat", E_INVALIDARG}}) {
    SCOPED_TRACE(c.file);
    // "site.dat" is written as well: its refusal comes from the name and not from a missing file.
    WriteCompoundFile(PathOf(c.file), stream);
    ComPtr<IPropertySet> read;
    EXPECT_EQ(Load(PathOf(c.file), read), c.expected);
  }
}

TEST_F(ConnectionFileTest, RefusesNewerTruncatedForeignAndOversizedFiles) {
  ASSERT_EQ(Save(PathOf("source.ltv"), FileProperties({{u"URL", Text(u"https://h/a")}}).Get()),
            S_OK);
  const Bytes good = ReadStream(PathOf("source.ltv"));
  ASSERT_FALSE(good.empty());

  // The stream starts with the version, low byte first, so changing byte 0 turns version 1 into 0
  // here and into 2 further down. The older number is still accepted.
  Bytes version0 = good;
  version0[0] = 0;
  WriteCompoundFile(PathOf("v0.ltv"), version0);
  ComPtr<IPropertySet> read;
  EXPECT_EQ(Load(PathOf("v0.ltv"), read), S_OK);

  Bytes version2 = good;
  version2[0] = 2;
  WriteCompoundFile(PathOf("v2.ltv"), version2);
  EXPECT_EQ(Load(PathOf("v2.ltv"), read), E_FAIL);
  // The load of version 0 had filled `read`; a refused load must not leave that object behind.
  EXPECT_FALSE(read);

  // The cuts fall in different parts: 1 is inside the version, 9 leaves three bytes of the display
  // name's text, the half lies further in, and the last cut takes a single byte from the
  // selection. The error code is left open, but no set may come back.
  for (std::size_t cut : {std::size_t{1}, std::size_t{9}, good.size() / 2, good.size() - 1}) {
    SCOPED_TRACE(cut);
    WriteCompoundFile(PathOf("cut.ltv"), Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
    EXPECT_TRUE(FAILED(Load(PathOf("cut.ltv"), read)));
    EXPECT_FALSE(read);
  }

  {
    // The block closes the file, so the text is on disk before it is loaded.
    std::ofstream text(platform::Utf16ToUtf8(PathOf("text.ltv")));
    text << "SERVERURL=https://h/a\n";
  }
  EXPECT_EQ(Load(PathOf("text.ltv"), read), E_FAIL);
  EXPECT_EQ(Load(PathOf("missing.ltv"), read), E_FAIL);
  // The content is valid, but under another stream name it is not found.
  WriteCompoundFile(PathOf("otherstream.ltv"), good, u"Other");
  EXPECT_EQ(Load(PathOf("otherstream.ltv"), read), E_FAIL);

  Bytes huge = good;
  // The valid content stays in front and zeros fill it up to 1,048,592 bytes, just over 1 MiB.
  huge.resize((1u << 20) + 16, 0);
  WriteCompoundFile(PathOf("huge.ltv"), huge);
  EXPECT_EQ(Load(PathOf("huge.ltv"), read), E_FAIL);
}

// At namespace scope because the sink is a plain function passed by its address, with no object of
// its own to count in.
int g_gsfMessages = 0;

void CountGsfMessages(std::string_view library, std::string_view) {
  if (library == "libgsf") ++g_gsfMessages;
}

// Every way a file can fail to be a connection file has its own text, naming the file, and
// nothing of it (libgsf's assertions on a cut file among them) reaches stderr.
TEST_F(ConnectionFileTest, EachRefusalHasItsOwnTextAndStderrStaysEmpty) {
  // Set back to zero so that a repeated run in the same process does not start with the earlier
  // count.
  g_gsfMessages = 0;
  // The sink is shared by the process, so the previous one is kept and put back after the loop.
  const auto previousSink = platform::SetDiagnosticSink(&CountGsfMessages);
  ASSERT_EQ(Save(PathOf("source.ltv"), FileProperties({{u"URL", Text(u"https://h/a")}}).Get()),
            S_OK);
  const Bytes good = ReadStream(PathOf("source.ltv"));
  const Bytes wholeFile = FileBytes(PathOf("source.ltv"));
  // Makes sure that the cut at 2048 bytes below lies inside the file.
  ASSERT_GT(wholeFile.size(), 2048u);
  // Writes the bytes as the file itself, with no compound file around them, unlike
  // WriteCompoundFile.
  auto writeBytes = [&](const char* name, const Bytes& bytes) {
    std::ofstream out(m_folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  };
  Bytes newer = good;
  newer[0] = 2;
  WriteCompoundFile(PathOf("newer.ltv"), newer);
  // Here the container is intact and its stream ends after 9 bytes; "cutfile.ltv" is the reverse
  // case, a container cut short. Both get the same text.
  WriteCompoundFile(PathOf("cutstream.ltv"), Bytes(good.begin(), good.begin() + 9));
  WriteCompoundFile(PathOf("otherstream.ltv"), good, u"Other");
  writeBytes("empty.ltv", {});
  writeBytes("text.ltv", Bytes{'U', 'R', 'L', '=', 'x', '\n'});
  // The whole file cut after its header and first blocks.
  writeBytes("cutfile.ltv", Bytes(wholeFile.begin(), wholeFile.begin() + 2048));
  fs::create_directory(m_folder / "folder.ltv");

  struct Refusal {
    const char* file;
    HRESULT expected;
    const char16_t* text;
  };
  // The texts are fragments looked for in the error description. "source.dat" is not created at
  // all: E_INVALIDARG and the text about the name show that the name is checked before the file is
  // looked for.
  const Refusal refusals[] = {
      {"missing.ltv", E_FAIL, u"does not exist"},
      {"empty.ltv", E_FAIL, u"is empty"},
      {"folder.ltv", E_FAIL, u"is a folder"},
      {"text.ltv", E_FAIL, u"is not a compound file"},
      {"cutfile.ltv", E_FAIL, u"is truncated or damaged"},
      {"cutstream.ltv", E_FAIL, u"is truncated or damaged"},
      {"otherstream.ltv", E_FAIL, u"holds no \"LTVConnProperties\" stream"},
      {"newer.ltv", E_FAIL, u"newer version"},
      {"source.dat", E_INVALIDARG, u"must hold \".ltv\""},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.file);
    ComPtr<IPropertySet> read;
    ::testing::internal::CaptureStderr();
    const HRESULT hr = Load(PathOf(refusal.file), read);
    // Ends the capture before the checks below, so that it covers the load alone.
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    // Taken right after the load, before another call can set or replace the thread's error.
    const ThreadError error = TakeThreadError();
    EXPECT_EQ(hr, refusal.expected);
    EXPECT_FALSE(read);
    EXPECT_NE(error.description.find(refusal.text), std::u16string::npos)
        << platform::Utf16ToUtf8(error.description);
    // The description has to hold the full path, not just the file name.
    EXPECT_NE(error.description.find(PathOf(refusal.file)), std::u16string::npos);
    EXPECT_EQ(stderrText, "");
  }
  platform::SetDiagnosticSink(previousSink);
  EXPECT_GT(g_gsfMessages, 0);  // the cut file's assertions went to the diagnostic log
  // The methods built on the reading pass the text on.
  auto factory2 = m_factory.TryAs<ILTVServerConnectionFactory2>();
  ComPtr<ILTVServerConnection> connection;
  EXPECT_EQ(factory2->OpenFromFile(Bstr(PathOf("empty.ltv")).Get(), 0, connection.Put()), E_FAIL);
  EXPECT_NE(TakeThreadError().description.find(u"is empty"), std::u16string::npos);
  EXPECT_EQ(factory2->OpenFromFile(Bstr(u"").Get(), 0, connection.Put()), E_INVALIDARG);
  EXPECT_TRUE(TakeThreadError().present);
  // A well-formed file that holds no connection name.
  ASSERT_EQ(Save(PathOf("noconnection.ltv"), MakeProperties({{u"NAME", Text(u"x")}}).Get()), S_OK);
  ComPtr<IPropertySet> properties;
  EXPECT_EQ(factory2->ReadConnectionPropertiesFromFile(Bstr(PathOf("noconnection.ltv")).Get(),
                                                       properties.Put()),
            E_INVALIDARG);
  EXPECT_NE(TakeThreadError().description.find(u"holds no connection"), std::u16string::npos);
}

// Builds by hand a stream with the layout of a real one: version 1, a display name, a stored
// object and a selection count of zero. The object is a property set where a connection name
// belongs, so the refusal can come only from its class.
TEST_F(ConnectionFileTest, AnotherStoredClassIsRefusedWithoutBeingCreated) {
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(u"https://h/a")}});
  ComPtr<IStream> stream;
  ASSERT_EQ(platform::CreateMemoryStream(stream.Put()), S_OK);
  ASSERT_EQ(platform::StreamWriteInt16(stream.Get(), 1), S_OK);
  ASSERT_EQ(platform::StringWrite(stream.Get(), u"x"), S_OK);
  ASSERT_EQ(platform::SaveObject(set.Get(), stream.Get(), TRUE), S_OK);
  ASSERT_EQ(platform::StreamWriteInt32(stream.Get(), 0), S_OK);
  ULONGLONG size = 0;
  // Back to the start, because the bytes left are counted from the current position, which is at
  // the end after the writes.
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  ASSERT_EQ(platform::StreamBytesLeft(stream.Get(), &size), S_OK);
  Bytes bytes(size);
  ASSERT_EQ(platform::BqStreamRead(stream.Get(), bytes.data(), static_cast<ULONG>(size), nullptr),
            S_OK);
  WriteCompoundFile(PathOf("foreign.ltv"), bytes);
  ComPtr<IPropertySet> read;
  // A code of its own, different from the E_FAIL of damaged files.
  EXPECT_EQ(Load(PathOf("foreign.ltv"), read), platform::kClassNotAllowed);
  EXPECT_FALSE(read);
  EXPECT_NE(TakeThreadError().description.find(u"is not a connection name"), std::u16string::npos);
}

TEST_F(ConnectionFileTest, FailedSaveLeavesTheEarlierFileAndNothingElse) {
  const std::u16string path = PathOf("kept.ltv");
  ASSERT_EQ(Save(path, FileProperties({{u"URL", Text(u"https://h/a")}}).Get()), S_OK);
  // The raw bytes are kept, so that even a rewrite with equal content but another container layout
  // would show.
  const Bytes before = FileBytes(path);
  // A name without properties cannot save itself.
  ComPtr<ILTVServerConnectionName2> broken =
      CreateByClsid<ILTVServerConnectionName2>(CLSID_LTVServerConnectionName);
  // The refused connection string leaves the name object without properties; that makes the save
  // fail while it stores the name.
  ASSERT_EQ(broken->put_ConnectionString(Bstr(u"ENCRYPTED_PASSWORD=bad").Get()), E_FAIL);
  ComPtr<IPropertySet> file = MakeProperties({{u"CONNECTION", Variant::FromUnknown(broken.Get())}});
  EXPECT_EQ(Save(path, file.Get()), E_FAIL);
  EXPECT_EQ(FileBytes(path), before);
  // The folder holds one entry, the earlier file, so the failed save left no partial or temporary
  // file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1);
  EXPECT_EQ(Save(u"", file.Get()), E_FAIL);
  EXPECT_EQ(m_factory->SaveConnectionFile(Bstr(path).Get(), nullptr), E_POINTER);
}

// The code for a bad argument depends on the method: E_INVALIDARG from the two
// ILTVServerConnectionFactory2 methods, E_FAIL from GetCachedConnectionFromFile and E_POINTER from
// LoadConnectionFile. Callers may rely on these, so keep them apart.
TEST_F(ConnectionFileTest, ArgumentChecksOfTheFileReadingMethods) {
  auto factory2 = m_factory.TryAs<ILTVServerConnectionFactory2>();
  ComPtr<IPropertySet> properties;
  ComPtr<ILTVServerConnection> connection;
  EXPECT_EQ(factory2->ReadConnectionPropertiesFromFile(nullptr, properties.Put()), E_INVALIDARG);
  // "a.ltv" only has an acceptable name here; the missing output pointer is what is refused.
  EXPECT_EQ(factory2->ReadConnectionPropertiesFromFile(Bstr(u"a.ltv").Get(), nullptr),
            E_INVALIDARG);
  EXPECT_EQ(factory2->OpenFromFile(Bstr(u"").Get(), 0, connection.Put()), E_INVALIDARG);
  EXPECT_EQ(m_factory->GetCachedConnectionFromFile(Bstr(u"").Get(), connection.Put()), E_FAIL);
  EXPECT_EQ(m_factory->GetCachedConnectionFromFile(Bstr(u"a.ltv").Get(), nullptr), E_FAIL);
  EXPECT_EQ(m_factory->LoadConnectionFile(Bstr(u"a.ltv").Get(), nullptr), E_POINTER);
  // A file whose connection is not cached: S_OK and no connection, nothing opened.
  const std::u16string path = PathOf("uncached.ltv");
  // The URL is used by no other test in this file, so none of them can have put its connection
  // into the cache.
  ASSERT_EQ(Save(path, FileProperties({{u"URL", Text(u"https://uncached/a")}}).Get()), S_OK);
  EXPECT_EQ(m_factory->GetCachedConnectionFromFile(Bstr(path).Get(), connection.Put()), S_OK);
  EXPECT_FALSE(connection);
}

}  // namespace
}  // namespace ltv::test
