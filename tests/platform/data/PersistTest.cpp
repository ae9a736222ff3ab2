// Object persistence and the stream helpers: byte forms, versions, refusal of foreign classes,
// and truncated or corrupt streams.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/Persist.h"
#include "tests/platform/data/DataTestSupport.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using ltv::Variant;
using ltv::test::BytesOf;
using ltv::test::NewMemoryStream;
using ltv::test::StreamWith;
namespace lp = ltv::platform;

// Checks stream layouts byte by byte, then loads objects from streams that SaveObject made and
// from ones built by hand. Le16, Le32 and GuidBytes supply the pieces: a class ID, a 16-bit
// version, a 32-bit property count, then for a property its counted name, a 16-bit type and the
// value. LoadFrom passes this list as the classes a stream may create, so a PropertySet loads,
// nested ones included, and another class is refused. A failed load is expected to leave the out
// pointer null.
constexpr CLSID kAllowed[] = {CLSID_PropertySet};

// Shifting instead of copying memory gives the same bytes on any host: 0x7FFFFFFF becomes FF FF FF
// 7F.
std::string Le32(ULONG value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}
// The low bytes come first, so cutting the 32-bit form after two bytes gives the 16-bit one: 1
// becomes 01 00.
std::string Le16(USHORT value) { return Le32(value).substr(0, 2); }

std::string GuidBytes(REFGUID guid) {
  ComPtr<IStream> stream = NewMemoryStream();
  EXPECT_EQ(lp::StreamWriteGuid(stream.Get(), guid), S_OK);
  return BytesOf(stream.Get());
}

HRESULT LoadFrom(const std::string& bytes, ComPtr<IUnknown>& out) {
  ComPtr<IStream> stream = StreamWith(bytes);
  return lp::LoadObject(out.PutVoid(), IID_IUnknown, stream.Get(), nullptr, kAllowed);
}

// A property set holding one of each kind of record, saved with SaveObject.
std::string SavedRichSet() {
  ComPtr<IPropertySet> inner;
  EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, inner.Put()), S_OK);
  inner->SetProperty(Bstr(u"i").Get(), Variant::FromInt32(3));
  ComPtr<IPropertySet> set;
  EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
  set->SetProperty(Bstr(u"text").Get(), Variant::FromString(u"hello"));
  set->SetProperty(Bstr(u"nested").Get(), Variant::FromUnknown(inner.Get()));
  Variant bytes;
  bytes.vt = VT_ARRAY | VT_UI1;
  bytes.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
  set->SetProperty(Bstr(u"bytes").Get(), bytes);
  set->SetProperty(Bstr(u"real").Get(), Variant::FromDouble(2.5));
  ComPtr<IStream> stream = NewMemoryStream();
  EXPECT_EQ(lp::SaveObject(set.Get(), stream.Get(), TRUE), S_OK);
  return BytesOf(stream.Get());
}

TEST(StreamForms, StringsAreUtf16LittleEndianWithACountPrefix) {
  ComPtr<IStream> stream = NewMemoryStream();
  ASSERT_EQ(lp::WriteString(stream.Get(), Bstr(u"A\u00e9").Get()), S_OK);
  ASSERT_EQ(lp::WriteString(stream.Get(), nullptr), S_OK);
  ASSERT_EQ(lp::StringWrite(stream.Get(), u""), S_OK);
  // The prefix counts UTF-16 units, not bytes: two units give 02 00 00 00, then 41 00 E9 00. A
  // null string is stored as the count FFFFFFFF and an empty one as 0. The literal needs its
  // explicit length because it contains NUL bytes.
  EXPECT_EQ(BytesOf(stream.Get()),
            Le32(2) + std::string("A\0\xe9\0", 4) + Le32(0xFFFFFFFF) + Le32(0));

  ltv::test::Rewind(stream.Get());
  Bstr text;
  ASSERT_EQ(lp::ReadString(stream.Get(), text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"A\u00e9");
  ASSERT_EQ(lp::ReadString(stream.Get(), text.Put()), S_OK);
  // Null and empty both have length 0, so the pointer itself is checked here and below to show
  // that the two stay distinct.
  EXPECT_EQ(text.Get(), nullptr);
  ASSERT_EQ(lp::ReadString(stream.Get(), text.Put()), S_OK);
  ASSERT_NE(text.Get(), nullptr);
  EXPECT_EQ(text.Length(), 0u);
}

TEST(StreamForms, IntegersAndGuidsAreLittleEndian) {
  ComPtr<IStream> stream = NewMemoryStream();
  ASSERT_EQ(lp::StreamWriteInt16(stream.Get(), 0x0102), S_OK);
  ASSERT_EQ(lp::StreamWriteInt32(stream.Get(), 0x03040506), S_OK);
  EXPECT_EQ(BytesOf(stream.Get()), std::string("\x02\x01\x06\x05\x04\x03", 6));
  // The first three fields of a GUID are stored low byte first, the last eight bytes in their
  // given order.
  EXPECT_EQ(GuidBytes(CLSID_PropertySet),
            std::string("\x11\x5A\x8E\x58\x9B\xD0\xD1\x11\xAA\x7C\x00\xC0\x4F\xA3\x3A\x15", 16));
}

TEST(StreamForms, SaveVersionTableUsesTheLastEntryPastTheEnd) {
  // The document version is the index: 5 picks the last entry, 2, and 6 and 100 stay on it, while
  // -3 gives -1.
  const SHORT table[] = {-1, 1, 1, 1, 1, 2};
  const struct {
    LONG documentVersion;
    SHORT expected;
  } cases[] = {{0, -1}, {1, 1}, {4, 1}, {5, 2}, {6, 2}, {100, 2}, {-3, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.documentVersion);
    EXPECT_EQ(lp::BqStreamGetSaveVersion(c.documentVersion, 6, table), c.expected);
  }
  // A table of no entries also gives -1, even for an index that the array itself could serve.
  EXPECT_EQ(lp::BqStreamGetSaveVersion(1, 0, table), -1);
}

TEST(StreamForms, StreamsCarryADocumentVersionThatClonesKeep) {
  ComPtr<IStream> stream = NewMemoryStream();
  EXPECT_EQ(lp::BqStreamGetDocumentVersion(stream.Get()), lp::kCurrentDocumentVersion);
  // Set before cloning, and different from what a new stream reports, so that the clone's 3 can
  // only have come from this stream.
  ASSERT_EQ(lp::BqStreamSetDocumentVersion(stream.Get(), 3), S_OK);
  ComPtr<IStream> clone;
  ASSERT_EQ(stream->Clone(clone.Put()), S_OK);
  EXPECT_EQ(lp::BqStreamGetDocumentVersion(clone.Get()), 3);
  EXPECT_EQ(lp::BqStreamGetDocumentVersion(nullptr), lp::kCurrentDocumentVersion);
}

TEST(LoadObject, NullObjectRoundTripsAsTheNullClassId) {
  ComPtr<IStream> stream = NewMemoryStream();
  ASSERT_EQ(lp::SaveObject(nullptr, stream.Get(), TRUE), S_OK);
  EXPECT_EQ(BytesOf(stream.Get()), std::string(16, '\0'));
  ComPtr<IUnknown> loaded;
  // Success does not imply an object: a null class ID loads as S_OK with a null pointer.
  EXPECT_EQ(LoadFrom(std::string(16, '\0'), loaded), S_OK);
  EXPECT_FALSE(loaded);
}

// A class factory that counts the objects asked of it; it never creates one.
class CountingFactory final : public IClassFactory {
 public:
  // Hands out the pointer without counting, which fits the fixed counts below.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  // The factory lives on the test's stack, so the reference counts are constants and no Release
  // may destroy it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown*, REFIID, void** out) override {
    ++created;
    *out = nullptr;
    return E_FAIL;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
  std::atomic<int> created{0};
};

TEST(LoadObject, RefusesAClassTheCallerDidNotAllowWithoutCreatingIt) {
  constexpr CLSID kForeign = {0x1234ABCD, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
  CountingFactory factory;
  DWORD cookie = 0;
  // The foreign class is made creatable on purpose; without a registered factory, a creation count
  // of zero would prove nothing.
  ASSERT_EQ(CoRegisterClassObject(kForeign, &factory, CLSCTX_INPROC_SERVER, 0, &cookie), S_OK);
  ComPtr<IUnknown> loaded;
  // The zero bytes after the class ID give the stream a body, so the refusal cannot be put down to
  // a stream that ends too early.
  EXPECT_EQ(LoadFrom(GuidBytes(kForeign) + std::string(32, '\0'), loaded), lp::kClassNotAllowed);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(factory.created, 0);
  // Must come before the factory goes out of scope, or COM would keep a pointer to a dead object.
  CoRevokeClassObject(cookie);

  // A platform class that exists but is not on the list is refused just the same.
  EXPECT_EQ(LoadFrom(GuidBytes(CLSID_MemoryStream), loaded), lp::kClassNotAllowed);
}

TEST(LoadObject, EveryTruncationOfAStreamFailsCleanly) {
  const std::string whole = SavedRichSet();
  ComPtr<IUnknown> loaded;
  // The whole stream has to load first, so that the failures below come from the cut. It also
  // leaves an object in the pointer, which the first failed load must clear.
  ASSERT_EQ(LoadFrom(whole, loaded), S_OK);
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_TRUE(FAILED(LoadFrom(whole.substr(0, length), loaded)));
    EXPECT_FALSE(loaded);
  }
}

TEST(LoadObject, CorruptCountsAndTypesFailWithoutHugeAllocations) {
  // A valid start, class ID and version 1, so that a case fails on what follows it.
  const std::string head = GuidBytes(CLSID_PropertySet) + Le16(1);
  const std::string name = Le32(1) + std::string("k\0", 2);
  // The count FFFFFFFF reads as -1 when signed. The huge counts have few or no bytes behind them,
  // so a loader that reserved memory by the count would ask for gigabytes before noticing the end
  // of the stream.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"huge property count", head + Le32(0x7FFFFFFF)},
      {"negative property count", head + Le32(0xFFFFFFFF)},
      {"huge name length", head + Le32(1) + Le32(0x7FFFFFFF) + "ab"},
      {"empty name", head + Le32(1) + Le32(0) + Le16(VT_EMPTY)},
      {"name starting with NUL", head + Le32(1) + Le32(2) + std::string("\0\0k\0", 4) +
                                     Le16(VT_EMPTY)},
      {"by-reference type", head + Le32(1) + name + Le16(VT_BYREF | VT_I4) + Le32(0) + Le32(0)},
      {"unknown type", head + Le32(1) + name + Le16(0x0FFF)},
      {"huge array", head + Le32(1) + name + Le16(VT_ARRAY | VT_UI1) + Le32(0) + Le32(0x7FFFFFFF)},
      {"huge string array",
       head + Le32(1) + name + Le16(VT_ARRAY | VT_BSTR) + Le32(0) + Le32(0x10000000)},
      {"foreign nested class",
       head + Le32(1) + name + Le16(VT_UNKNOWN) + GuidBytes(CLSID_MemoryStream)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IUnknown> loaded;
    EXPECT_TRUE(FAILED(LoadFrom(c.bytes, loaded)));
    EXPECT_FALSE(loaded);
  }
}

TEST(LoadObject, RefusesNestingBeyondTheLimit) {
  // Each level: a set with one property "k" holding the next set.
  const std::string level = GuidBytes(CLSID_PropertySet) + Le16(1) + Le32(1) + Le32(1) +
                            std::string("k\0", 2) + Le16(VT_UNKNOWN);
  std::string bytes;
  // A level takes 16 + 2 + 4 + 4 + 2 + 2 = 30 bytes, so 10000 levels make a stream of only 300000
  // bytes.
  for (int i = 0; i < 10000; ++i) bytes += level;
  // The null class ID closes the innermost level, which leaves the stream well formed and the
  // depth as the reason for refusal.
  bytes += std::string(16, '\0');
  ComPtr<IUnknown> loaded;
  EXPECT_EQ(LoadFrom(bytes, loaded), STG_E_DOCFILECORRUPT);
  EXPECT_FALSE(loaded);
}

}  // namespace
