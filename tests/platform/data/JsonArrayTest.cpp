// JsonArray: element reads by index, appends, text in and out, self-serialising elements.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonSerialize.h"
#include "platform/data/JsonErrors.h"
#include "tests/platform/data/JsonTestSupport.h"

namespace ltv::test {
namespace {

// A failed parse is only recorded, with the text in the message, and the array is handed back
// regardless, so a caller then sees its own checks fail too.
ComPtr<IJsonArray> ParseArray(const char* text) {
  ComPtr<IJsonArray> array = NewJsonArray();
  EXPECT_EQ(array->Parse(Bstr::FromUtf8(text).Get()), S_OK) << text;
  return array;
}

// One element of each kind sits at a known index. A typed read of another kind still returns S_OK
// and only clears `found`, while an index outside the array is an error.
TEST(JsonArray, ReadsElementsOfTheirKindOnly) {
  ComPtr<IJsonArray> array = ParseArray(R"(["text",7,{"k":1},true,2.5,[1],null])");
  LONG count = 0;
  ASSERT_EQ(array->get_Count(&count), S_OK);
  EXPECT_EQ(count, 7);

  BSTR text = nullptr;
  VARIANT_BOOL found = VARIANT_FALSE;
  EXPECT_EQ(array->GetString(0, &text, &found), S_OK);
  EXPECT_EQ(found, VARIANT_TRUE);
  // The BSTR belongs to the caller, so it is adopted into a Bstr that frees it.
  EXPECT_EQ(Bstr::Adopt(text).ToUtf8(), "text");
  LONG number = -1;
  EXPECT_EQ(array->GetLong(1, &number, &found), S_OK);
  EXPECT_EQ(number, 7);
  // Element 0 is a string, so the read must leave `number` at the 7 stored by the read before it.
  // A zeroed output would fail here.
  EXPECT_EQ(array->GetLong(0, &number, &found), S_OK);
  EXPECT_EQ(found, VARIANT_FALSE);
  EXPECT_EQ(number, 7);
  ComPtr<IJsonObject> object;
  EXPECT_EQ(array->GetObject(2, object.Put(), &found), S_OK);
  ASSERT_EQ(found, VARIANT_TRUE);
  EXPECT_EQ(TextOf(object.Get()), R"({"k":1})");
  // JSON null does not count as an object: the call succeeds and reports nothing found.
  EXPECT_EQ(array->GetObject(6, object.Put(), &found), S_OK);
  EXPECT_EQ(found, VARIANT_FALSE);
  VARIANT_BOOL flag = VARIANT_FALSE;
  EXPECT_EQ(array->GetBoolean(3, &flag, &found), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  double real = 0;
  EXPECT_EQ(array->GetDouble(4, &real, &found), S_OK);
  EXPECT_EQ(real, 2.5);
  ComPtr<IJsonArray> nested;
  EXPECT_EQ(array->GetArray(5, nested.Put(), &found), S_OK);
  EXPECT_EQ(found, VARIANT_TRUE);
  Variant element;
  // The untyped read has no wrong kind, so null comes back as a VT_NULL variant.
  EXPECT_EQ(array->GetElement(6, element.Put()), S_OK);
  EXPECT_EQ(element.vt, VT_NULL);

  // The seven elements have indexes 0 to 6, so -1 and 7 are the nearest refused ones. `found` is
  // still true from GetArray in the first round, which shows that the failing call clears it.
  for (const LONG index : {-1, 7}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(array->GetString(index, &text, &found), E_INVALIDARG);
    EXPECT_EQ(found, VARIANT_FALSE);
    EXPECT_EQ(array->GetElement(index, element.Put()), E_INVALIDARG);
    EXPECT_EQ(array->Remove(index), E_INVALIDARG);
  }
}

TEST(JsonArray, AppendsInOrderAndKeepsObjectsLive) {
  ComPtr<IJsonArray> array = NewJsonArray();
  EXPECT_EQ(array->get_Count(nullptr), E_POINTER);
  // Appended while empty and filled only near the end of the test, so its member shows in the text
  // only if the array shares the node instead of copying it.
  ComPtr<IJsonObject> later = NewJsonObject();
  EXPECT_EQ(array->AddString(Bstr(u"s").Get()), S_OK);
  EXPECT_EQ(array->AddObject(later.Get()), S_OK);
  EXPECT_EQ(array->AddBoolean(VARIANT_FALSE), S_OK);
  EXPECT_EQ(array->AddLong(-1), S_OK);
  EXPECT_EQ(array->AddDouble(0.25), S_OK);
  // -(1LL << 50) is -1125899906842624, which does not fit in 32 bits and must be written digit for
  // digit.
  EXPECT_EQ(array->AddInt64(-(1LL << 50)), S_OK);
  EXPECT_EQ(array->AddNull(), S_OK);
  EXPECT_EQ(array->AddVariant(Variant::FromInt32(3)), S_OK);
  ComPtr<IJsonObject> fresh;
  EXPECT_EQ(array->AddNewObject(fresh.Put()), S_OK);
  ComPtr<IJsonArray> inner;
  EXPECT_EQ(array->AddNewArray(inner.Put()), S_OK);
  // JSON has no text for NaN. This refusal and the next must add nothing: the text below holds
  // exactly the ten elements appended before them.
  EXPECT_EQ(array->AddDouble(std::numeric_limits<double>::quiet_NaN()), E_INVALIDARG);
  // An array inside itself would be a cycle, which has no finite text.
  EXPECT_EQ(array->AddArray(array.Get()), E_INVALIDARG);

  // All three handles are written to after their elements were appended: one passed in by the
  // caller and two made by the array.
  EXPECT_EQ(later->AddLong(Bstr(u"filled").Get(), 1), S_OK);
  EXPECT_EQ(fresh->AddString(Bstr(u"k").Get(), Bstr(u"v").Get()), S_OK);
  EXPECT_EQ(inner->AddLong(5), S_OK);
  EXPECT_EQ(TextOf(array.Get()),
            R"(["s",{"filled":1},false,-1,0.25,-1125899906842624,null,3,{"k":"v"},[5]])");
  // The later elements move down by one, and the live ones keep their contents.
  EXPECT_EQ(array->Remove(0), S_OK);
  EXPECT_EQ(TextOf(array.Get()),
            R"([{"filled":1},false,-1,0.25,-1125899906842624,null,3,{"k":"v"},[5]])");
}

// Valid JSON with another root, such as {}, fails by kind, and broken text fails by syntax. Either
// way the array keeps the [1] it held before.
TEST(JsonArray, ParseRefusesWhatIsNotAnArray) {
  ComPtr<IJsonArray> array = ParseArray("[1]");
  EXPECT_EQ(array->Parse(Bstr(u"{}").Get()), E_JSON_WRONG_KIND);
  EXPECT_FALSE(TakeErrorDescription().empty());
  EXPECT_EQ(array->Parse(Bstr(u"[1,").Get()), E_JSON_SYNTAX);
  EXPECT_FALSE(TakeErrorDescription().empty());
  EXPECT_EQ(TextOf(array.Get()), "[1]");
  EXPECT_EQ(TextOf(ParseArray("[]").Get()), "[]");
}

// An element that writes itself as {"kind":"fake"} or as ["fake"], or fails.
class FakeSerializable final : public IJSONObjectSerialize, public IJSONArraySerialize {
 public:
  // `result` is what both Serialize overloads return after they have written, so a failing fake
  // leaves a partly filled target behind for the array to discard.
  explicit FakeSerializable(HRESULT result) : m_result(result) {}
  // IUnknown is reachable through both bases, so each answer names the base to cast through.
  // IUnknown itself resolves to the object interface, which gives the fake one identity.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IJSONObjectSerialize) {
      *out = static_cast<IJSONObjectSerialize*>(this);
    } else if (iid == IID_IJSONArraySerialize) {
      *out = static_cast<IJSONArraySerialize*>(this);
    } else {
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  // The counts are fixed because the fakes live on the test's stack: Release must not delete them,
  // and they have to outlive the array's use of them.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Serialize(IJsonObject* target) override {
    target->AddString(Bstr(u"kind").Get(), Bstr(u"fake").Get());
    return m_result;
  }
  HRESULT Serialize(IJsonArray* target) override {
    target->AddString(Bstr(u"fake").Get());
    return m_result;
  }
  HRESULT Deserialize(IJsonObject*) override { return E_NOTIMPL; }
  HRESULT Deserialize(IJsonArray*) override { return E_NOTIMPL; }

 private:
  HRESULT m_result;
};

TEST(JsonArray, AppendsSelfSerialisingElements) {
  ComPtr<IJsonArray> array = NewJsonArray();
  FakeSerializable good(S_OK);
  FakeSerializable failing(E_ACCESSDENIED);
  EXPECT_EQ(array->AddSerializable(static_cast<IJSONObjectSerialize*>(&good)), S_OK);
  // The pointer passed is the object interface, yet the result is ["fake"], so the array interface
  // has to be reached through QueryInterface.
  EXPECT_EQ(array->AddSerializableArray(static_cast<IJSONObjectSerialize*>(&good)), S_OK);
  // The fake has already written its "kind" member when it fails. Its own error code comes back,
  // and the text below shows no third element.
  EXPECT_EQ(array->AddSerializable(static_cast<IJSONObjectSerialize*>(&failing)), E_ACCESSDENIED);
  // A plain JSON object does not offer the serialising interface, so it is refused here although
  // AddObject would take it.
  EXPECT_EQ(array->AddSerializable(NewJsonObject().Get()), E_NOINTERFACE);
  EXPECT_EQ(TextOf(array.Get()), R"([{"kind":"fake"},["fake"]])");

  ComPtr<IUnknown> element;
  VARIANT_BOOL found = VARIANT_TRUE;
  // This lookup is not implemented, and it must leave the output pointer empty.
  EXPECT_EQ(array->GetSerializableByType(0, Bstr(u"SVCFile").Get(), element.Put(), &found),
            E_NOTIMPL);
  EXPECT_FALSE(element);
  // What comes back is the stored JSON object, not the fake that wrote it, as the query for
  // IJsonObject shows.
  EXPECT_EQ(array->GetSerializable(0, element.Put(), &found), S_OK);
  ASSERT_EQ(found, VARIANT_TRUE);
  EXPECT_TRUE(element.TryAs<IJsonObject>());
  EXPECT_EQ(array->GetSerializableArray(1, nullptr, element.Put(), &found), S_OK);
  ASSERT_EQ(found, VARIANT_TRUE);
  EXPECT_TRUE(element.TryAs<IJsonArray>());
  // Element 1 is an array, so the object form of the lookup succeeds without finding anything.
  EXPECT_EQ(array->GetSerializable(1, element.Put(), &found), S_OK);
  EXPECT_EQ(found, VARIANT_FALSE);
}

}  // namespace
}  // namespace ltv::test
