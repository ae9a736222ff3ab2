// Extent: its coordinates, copies and comparisons, and its stream and XML forms.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/com/IClone.h"
#include "platform/data/IExtent.h"
#include "platform/data/IPersistStream.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/Persist.h"
#include "tests/platform/data/DataTestSupport.h"

namespace ltv::test {
namespace {

using Coords = std::array<double, 4>;

// Uses EXPECT because gtest's fatal ASSERT works only in functions returning void. If creation
// fails, the caller gets an empty pointer.
ComPtr<IExtent> NewExtent(const Coords& coords) {
  ComPtr<IExtent> extent;
  EXPECT_EQ(BqCreateInstance(CLSID_Extent, extent.Put()), S_OK);
  if (extent) {
    EXPECT_EQ(extent->PutCoords(coords[0], coords[1], coords[2], coords[3]), S_OK);
  }
  return extent;
}

Coords CoordsOf(IExtent* extent) {
  Coords coords{};
  EXPECT_EQ(extent->QueryCoords(&coords[0], &coords[1], &coords[2], &coords[3]), S_OK);
  return coords;
}

// Compares bit for bit, so that NaN payloads and the sign of zero count.
void ExpectSameBits(const Coords& actual, const Coords& expected) {
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(actual[i]), std::bit_cast<std::uint64_t>(expected[i]));
  }
}

// Coordinates that a text or a lossy copy would change.
const Coords kAwkward = {-0.0, 0.1, std::numeric_limits<double>::denorm_min(),
                         -1.7976931348623157e308};
// The binary forms keep even a NaN's payload.
const Coords kWithNan = {1, 2, 3, std::bit_cast<double>(std::uint64_t{0x7FF8000000000123})};

// Sets the coordinates one at a time and reads them back both singly and together, so a setter
// that wrote to the wrong side would show up.
TEST(Extent, NewIsZeroAndSettersKeepValuesAsGiven) {
  ComPtr<IExtent> extent;
  ASSERT_EQ(BqCreateInstance(CLSID_Extent, extent.Put()), S_OK);
  ExpectSameBits(CoordsOf(extent.Get()), {0, 0, 0, 0});
  // A minimum above its maximum is kept: the extent checks nothing.
  EXPECT_EQ(extent->put_XMin(5), S_OK);
  EXPECT_EQ(extent->put_YMin(-1), S_OK);
  EXPECT_EQ(extent->put_XMax(2), S_OK);
  EXPECT_EQ(extent->put_YMax(3.5), S_OK);
  double value = 0;
  EXPECT_EQ(extent->get_XMin(&value), S_OK);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(extent->get_YMax(&value), S_OK);
  EXPECT_EQ(value, 3.5);
  ExpectSameBits(CoordsOf(extent.Get()), {5, -1, 2, 3.5});

  double a = 0;
  double b = 0;
  EXPECT_EQ(extent->get_YMin(nullptr), E_POINTER);
  // One null pointer among the four is enough for a refusal.
  EXPECT_EQ(extent->QueryCoords(&a, &b, &a, nullptr), E_POINTER);
}

// The source holds a NaN, which compares unequal to itself as a double. IsEqual must still answer
// true for the copy, so it has to compare bits.
TEST(Extent, CloneIsIndependentAndEqualBitForBit) {
  ComPtr<IExtent> extent = NewExtent(kWithNan);
  ComPtr<IClone> source = extent.TryAs<IClone>();
  ASSERT_TRUE(source);
  ComPtr<IClone> copy;
  ASSERT_EQ(source->Clone(copy.Put()), S_OK);
  ComPtr<IExtent> copied = copy.TryAs<IExtent>();
  ASSERT_TRUE(copied);
  ExpectSameBits(CoordsOf(copied.Get()), kWithNan);

  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(source->IsEqual(copy.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  // Starts as true, so the false expected below must be written by the call.
  VARIANT_BOOL identical = VARIANT_TRUE;
  EXPECT_EQ(source->IsIdentical(copy.Get(), &identical), S_OK);
  EXPECT_EQ(identical, VARIANT_FALSE);

  // Changing the copy must neither reach the source nor leave the two equal.
  EXPECT_EQ(copied->put_XMax(9), S_OK);
  ExpectSameBits(CoordsOf(extent.Get()), kWithNan);
  EXPECT_EQ(source->IsEqual(copy.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_FALSE);

  // Assign takes only another extent.
  ComPtr<IClone> notAnExtent;
  // A property set also offers IClone, so it can be passed to both calls. Assign refuses it as an
  // argument, while IsEqual succeeds and answers false.
  ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, notAnExtent.Put()), S_OK);
  EXPECT_EQ(source->Assign(notAnExtent.Get()), E_INVALIDARG);
  EXPECT_EQ(source->IsEqual(notAnExtent.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_FALSE);
  EXPECT_EQ(source->Clone(nullptr), E_POINTER);
  EXPECT_EQ(source->Assign(nullptr), E_POINTER);
}

TEST(Extent, StreamFormRoundTripsAndRefusesTruncationAndNewerVersions) {
  ComPtr<IExtent> extent = NewExtent(kWithNan);
  ComPtr<IStream> stream = NewMemoryStream();
  ASSERT_EQ(platform::SaveObject(extent.Get(), stream.Get(), TRUE), S_OK);
  Rewind(stream.Get());
  // Starts empty: LoadObject creates the object itself from what SaveObject wrote, while Load
  // further down fills an object that already exists.
  ComPtr<IExtent> loaded;
  const CLSID allowed[] = {CLSID_Extent};
  ASSERT_EQ(platform::LoadObject(loaded.PutVoid(), IID_IExtent, stream.Get(), nullptr, allowed),
            S_OK);
  ExpectSameBits(CoordsOf(loaded.Get()), kWithNan);

  ComPtr<IPersistStream> persist = extent.TryAs<IPersistStream>();
  ComPtr<IStream> own = NewMemoryStream();
  ASSERT_EQ(persist->Save(own.Get(), FALSE), S_OK);
  const std::string bytes = BytesOf(own.Get());
  // The extent's own form is 36 bytes: 4 in front, then four doubles of 8 bytes each.
  ASSERT_EQ(bytes.size(), 4u + 4 * 8);
  // Tries each length from 0 to 35, so the data ends once at every possible byte, inside a double
  // as well as between two.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE(length);
    // Known coordinates show that a failed Load changes nothing: values read before the data ran
    // out must not have been stored.
    ComPtr<IExtent> target = NewExtent({1, 2, 3, 4});
    EXPECT_TRUE(
        FAILED(target.TryAs<IPersistStream>()->Load(StreamWith(bytes.substr(0, length)).Get())));
    ExpectSameBits(CoordsOf(target.Get()), {1, 2, 3, 4});
  }
  // The first byte belongs to the version. Raising it to 2 must be refused although the length and
  // the coordinates are right.
  std::string newer = bytes;
  newer[0] = 2;
  EXPECT_TRUE(FAILED(persist->Load(StreamWith(newer).Get())));
}

// Uses coordinates that are easily lost in decimal text: negative zero, 0.1, the smallest denormal
// and the lowest finite double. The written text must carry enough digits to restore the same
// bits.
TEST(Extent, XmlFormRoundTripsBitForBitAndNeedsEveryCoordinate) {
  const platform::XmlTypeEntry types[] = {{u"Extent", &CLSID_Extent}};
  ComPtr<IExtent> extent = NewExtent(kAwkward);
  // WriteXml gives an empty text when any of its steps fails, hence the check before the text is
  // used.
  const std::u16string xml = WriteXml(extent.Get());
  ASSERT_FALSE(xml.empty());
  EXPECT_NE(xml.find(u"<XMin"), std::u16string::npos);
  ComPtr<IExtent> read;
  ASSERT_EQ(ReadXml(xml, types, read), S_OK);
  ExpectSameBits(CoordsOf(read.Get()), kAwkward);

  // Without its YMax element the document does not make an extent.
  const std::size_t start = xml.find(u"<YMax");
  const std::size_t end = xml.find(u"</YMax>");
  ASSERT_NE(start, std::u16string::npos);
  ASSERT_NE(end, std::u16string::npos);
  std::u16string partial = xml;
  // `end` points at the '<' of the closing tag and "</YMax>" has 7 characters, so the whole
  // element goes and the rest stays well formed.
  partial.erase(start, end + 7 - start);
  ComPtr<IExtent> none;
  EXPECT_TRUE(FAILED(ReadXml(partial, types, none)));
}

}  // namespace
}  // namespace ltv::test
