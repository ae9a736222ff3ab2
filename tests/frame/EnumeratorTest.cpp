// Tests of the enumerator families: the shared contract, element references, the string
// collector and the hosted enumerators' Add.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestItem.h"
#include "frame/AtlObject.h"
#include "frame/Bstr.h"
#include "frame/CEnumImpl.h"
#include "frame/ComPtr.h"
#include "frame/ComponentModule.h"
#include "frame/EnumBSTR.h"
#include "frame/EnumString.h"
#include "frame/HeapArray.h"
#include "frame/SimpleEnumerator.h"
#include "platform/com/ComApi.h"

namespace ltv {
namespace {

using test::IEnumTestItem;
using test::IEnumTestItemCounted;
using test::ITestItem;
using test::TestItem;

using ItemEnumerator = SimpleEnumerator<IEnumTestItem, ITestItem, &test::IID_IEnumTestItem>;
using CountedEnumerator = CEnumImpl<IEnumTestItemCounted, ITestItem>;

// Runs one contract over five ways to build an enumerator and then tests what is particular to
// each family. A Family's make function builds an enumerator over the elements "1" to "n" and
// wraps it in a Subject, which hides whether Next yields a string or an interface pointer. The
// contract tests see text and result codes only, while the later tests use the enumerators
// directly to count references and follow ownership. Items are numbered from 1, so an element's
// text also tells its place.
std::vector<ComPtr<ITestItem>> MakeItems(int count) {
  std::vector<ComPtr<ITestItem>> items;
  for (int i = 0; i < count; ++i) items.push_back(MakeObject<TestItem>(i + 1));
  return items;
}

std::string IdOf(ITestItem* item) {
  LONG id = 0;
  item->get_Id(&id);
  return std::to_string(id);
}

// One enumerator of some family over the elements "1", "2", ... seen through a common face.
class Subject {
 public:
  virtual ~Subject() = default;
  // S_OK with the element's text, or S_FALSE with "" when the out-parameter stayed NULL.
  virtual HRESULT Next(std::string& outText) = 0;
  virtual HRESULT NextIntoNull() = 0;
  virtual HRESULT Reset() = 0;
  // The enumerator's count, or -1 for families without Count.
  virtual LONG Count() { return -1; }
  // Lets go of the enumerator while the Subject itself lives on, so a test can watch the live
  // object count fall.
  virtual void Drop() = 0;
};

// Adapts an enumerator of interface pointers: each element is turned into its id as text and
// released at once.
template <class IEnumX>
class ItemSubject : public Subject {
 public:
  explicit ItemSubject(ComPtr<IEnumX> enumerator) : m_enum(std::move(enumerator)) {}
  HRESULT Next(std::string& outText) override {
    // An invalid non-null start value shows that Next writes NULL at the end. If it wrote nothing,
    // the code below would use address 1 and crash.
    ITestItem* item = reinterpret_cast<ITestItem*>(0x1);
    const HRESULT hr = m_enum->Next(&item);
    outText = item ? IdOf(item) : "";
    // Next gives the caller a reference of its own, which would leak without this call.
    if (item) item->Release();
    return hr;
  }
  HRESULT NextIntoNull() override { return m_enum->Next(nullptr); }
  HRESULT Reset() override { return m_enum->Reset(); }
  LONG Count() override {
    // Decided at compile time: an interface without Count takes the -1 branch, and the contract
    // tests then skip their count checks.
    if constexpr (requires(IEnumX * e, LONG * c) { e->Count(c); }) {
      // Neither a possible count nor the -1 marker, so a Count that writes nothing is noticed by
      // the contract tests.
      LONG count = -2;
      EXPECT_EQ(m_enum->Count(&count), S_OK);
      EXPECT_EQ(m_enum->Count(nullptr), E_POINTER);
      return count;
    } else {
      return -1;
    }
  }
  void Drop() override { m_enum.Reset(); }

 private:
  ComPtr<IEnumX> m_enum;
};

class StringSubject : public Subject {
 public:
  explicit StringSubject(ComPtr<IEnumBSTR> enumerator) : m_enum(std::move(enumerator)) {}
  HRESULT Next(std::string& outText) override {
    BSTR text = reinterpret_cast<BSTR>(0x1);
    const HRESULT hr = m_enum->Next(&text);
    // Adopt takes over the string Next allocated, and the temporary frees it once the text is
    // converted.
    outText = text ? Bstr::Adopt(text).ToUtf8() : "";
    return hr;
  }
  HRESULT NextIntoNull() override { return m_enum->Next(nullptr); }
  HRESULT Reset() override { return m_enum->Reset(); }
  void Drop() override { m_enum.Reset(); }

 private:
  ComPtr<IEnumBSTR> m_enum;
};

// The name becomes part of the generated test name, and make receives the number of elements.
struct Family {
  const char* name;
  std::function<std::unique_ptr<Subject>(int count)> make;
};

std::unique_ptr<Subject> MakeEnumBSTR(int count) {
  HeapArray<BSTR> strings;
  for (int i = 1; i <= count; ++i) {
    strings.InsertAt(SysAllocString(Bstr::FromUtf8(std::to_string(i)).Get()), -1);
  }
  // The enumerator has to copy the strings while it is constructed, because the next line frees
  // the originals.
  auto subject = std::make_unique<StringSubject>(MakeObject<EnumBSTR>(strings));
  strings.FreeStrings();
  return subject;
}

std::unique_ptr<Subject> MakeEnumString(int count) {
  // The collector dies on return, so the enumerator must own the strings by then.
  EnumString collector;
  for (int i = 1; i <= count; ++i) collector.Add(Bstr::FromUtf8(std::to_string(i)).Get());
  ComPtr<IEnumBSTR> enumerator;
  // With false, a count of 0 also yields an enumerator, which the test of the empty case needs.
  EXPECT_EQ(collector.GetEnumerator(enumerator.Put(), false), S_OK);
  return std::make_unique<StringSubject>(enumerator);
}

std::unique_ptr<Subject> MakeSimple(int count) {
  std::vector<ComPtr<ITestItem>> items = MakeItems(count);
  HeapArray<ITestItem*> array;
  // The array stores bare pointers and adds no reference.
  for (auto& item : items) array.InsertAt(item.Get(), -1);
  // The flag true makes the enumerator take its own references. They are needed because `items`
  // releases its references when this function returns.
  return std::make_unique<ItemSubject<IEnumTestItem>>(
      MakeObject<ItemEnumerator>(nullptr, array, true));
}

// Builds the enumerator empty and fills it through Add, storing either the items or their clones.
// Clones keep the id, so the contract expects the same texts in both modes.
std::unique_ptr<Subject> MakeHosted(int count, bool byCopy) {
  ComPtr<AtlObject<CountedEnumerator>> hosted;
  EXPECT_EQ(MakeAtlObject(hosted), S_OK);
  for (auto& item : MakeItems(count)) EXPECT_EQ(hosted->Add(item.Get(), byCopy), S_OK);
  ComPtr<IEnumTestItemCounted> enumerator;
  // This reference keeps the object alive after `hosted` is released on return.
  EXPECT_EQ(hosted->QueryInterface(IidOf<IEnumTestItemCounted>(), enumerator.PutVoid()), S_OK);
  return std::make_unique<ItemSubject<IEnumTestItemCounted>>(enumerator);
}

const Family kFamilies[] = {
    {"EnumBSTR", MakeEnumBSTR},
    {"EnumBSTRImpl", MakeEnumString},
    {"SimpleEnumerator", MakeSimple},
    {"Hosted", [](int n) { return MakeHosted(n, false); }},
    {"HostedByCopy", [](int n) { return MakeHosted(n, true); }},
};

class EnumeratorContract : public testing::TestWithParam<Family> {};

TEST_P(EnumeratorContract, EmptyAnswersSFalseWithNull) {
  auto subject = GetParam().make(0);
  std::string text = "x";
  EXPECT_EQ(subject->Next(text), S_FALSE);
  EXPECT_EQ(text, "");
  // Asking again past the end must give the same answer rather than fail or start over.
  EXPECT_EQ(subject->Next(text), S_FALSE);
  const LONG count = subject->Count();
  if (count != -1) {
    EXPECT_EQ(count, 0);
  }
}

TEST_P(EnumeratorContract, WalksThreeElementsAndRestartsAfterReset) {
  auto subject = GetParam().make(3);
  std::string text;
  for (const char* expected : {"1", "2", "3"}) {
    ASSERT_EQ(subject->Next(text), S_OK);
    EXPECT_EQ(text, expected);
  }
  // Count is asked after the walk and still gives 3: it is the number of elements, not of those
  // left.
  const LONG count = subject->Count();
  if (count != -1) {
    EXPECT_EQ(count, 3);
  }
  EXPECT_EQ(subject->Next(text), S_FALSE);
  EXPECT_EQ(text, "");
  EXPECT_EQ(subject->Next(text), S_FALSE);
  EXPECT_EQ(subject->Reset(), S_OK);
  ASSERT_EQ(subject->Next(text), S_OK);
  EXPECT_EQ(text, "1");
}

// A refused call must not use up an element, so the next valid call still gets "1".
TEST_P(EnumeratorContract, NullOutPointerChangesNothing) {
  auto subject = GetParam().make(2);
  EXPECT_EQ(subject->NextIntoNull(), E_POINTER);
  std::string text;
  ASSERT_EQ(subject->Next(text), S_OK);
  EXPECT_EQ(text, "1");
}

TEST_P(EnumeratorContract, CountsInTheModulesLiveObjects) {
  const LONG before = ComponentModule::LiveObjectCount();
  // With no elements, the enumerator is the one new object that can raise the count. The start
  // value is read first because other objects may be alive.
  auto subject = GetParam().make(0);
  EXPECT_EQ(ComponentModule::LiveObjectCount(), before + 1);
  subject->Drop();
  EXPECT_EQ(ComponentModule::LiveObjectCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Families, EnumeratorContract, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Family>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, which the family names satisfy.
                           return std::string(info.param.name);
                         });

TEST(EnumBSTR, HandsOutANewStringEveryTime) {
  HeapArray<BSTR> strings;
  strings.InsertAt(SysAllocString(u"folder"), -1);
  ComPtr<IEnumBSTR> enumerator = MakeObject<EnumBSTR>(strings);
  // From here on the enumerator depends on its own copy of the text.
  strings.FreeStrings();
  BSTR first = nullptr;
  ASSERT_EQ(enumerator->Next(&first), S_OK);
  enumerator->Reset();
  BSTR second = nullptr;
  ASSERT_EQ(enumerator->Next(&second), S_OK);
  // The pointers differ although the text is equal, so each caller owns a string and frees it
  // alone.
  EXPECT_NE(first, second);
  EXPECT_EQ(std::u16string(first), std::u16string(second));
  // Freeing one result before asking again shows that the enumerator does not hand out its stored
  // string.
  SysFreeString(first);
  enumerator->Reset();
  BSTR third = nullptr;
  ASSERT_EQ(enumerator->Next(&third), S_OK);
  EXPECT_EQ(std::u16string(third), u"folder");
  SysFreeString(second);
  SysFreeString(third);
}

TEST(EnumBSTR, AnswersItsInterfaceAndIdentity) {
  HeapArray<BSTR> strings;
  ComPtr<IEnumBSTR> enumerator = MakeObject<EnumBSTR>(strings);
  ComPtr<IEnumBSTR> again = enumerator.TryAs<IEnumBSTR>();
  EXPECT_EQ(again.Get(), enumerator.Get());
  EXPECT_TRUE(enumerator.TryAs<IUnknown>());
  // The item interface is foreign to a string enumerator and must be refused.
  EXPECT_FALSE(enumerator.TryAs<IEnumTestItem>());
}

TEST(EnumString, NullWhenEmptyGivesNullAndSOk) {
  EnumString collector;
  ComPtr<IEnumBSTR> enumerator;
  EXPECT_EQ(collector.GetEnumerator(enumerator.Put(), true), S_OK);
  EXPECT_FALSE(enumerator);
  // The null out-pointer is an error even where an empty collector would otherwise answer S_OK.
  EXPECT_EQ(collector.GetEnumerator(nullptr, true), E_POINTER);

  // Without nullWhenEmpty an empty collector still gives an (empty) enumerator.
  ASSERT_EQ(collector.GetEnumerator(enumerator.Put(), false), S_OK);
  ASSERT_TRUE(enumerator);
  BSTR text = nullptr;
  EXPECT_EQ(enumerator->Next(&text), S_FALSE);
}

TEST(EnumString, HandsTheStringsOverAndStartsAgain) {
  EnumString collector;
  collector.Add(u"a");
  collector.Add(u"b");
  ComPtr<IEnumBSTR> first;
  ASSERT_EQ(collector.GetEnumerator(first.Put(), true), S_OK);
  ASSERT_TRUE(first);
  ComPtr<IEnumBSTR> second;
  // S_OK with a null pointer again means empty: the first call moved both strings out of the
  // collector.
  EXPECT_EQ(collector.GetEnumerator(second.Put(), true), S_OK);
  EXPECT_FALSE(second) << "the strings went to the first enumerator";

  collector.Add(u"c");
  ASSERT_EQ(collector.GetEnumerator(second.Put(), true), S_OK);
  ASSERT_TRUE(second);
  Bstr text;
  ASSERT_EQ(second->Next(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"c");
  EXPECT_EQ(second->Next(text.Put()), S_FALSE);
  // Adding "c" and making a second enumerator must not have disturbed the first, which still
  // begins with "a".
  ASSERT_EQ(first->Next(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"a");
}

TEST(SimpleEnumerator, HoldsOneReferencePerElementOnlyWhenAsked) {
  for (bool holds : {true, false}) {
    SCOPED_TRACE(holds);
    std::vector<ComPtr<ITestItem>> items = MakeItems(3);
    HeapArray<ITestItem*> array;
    for (auto& item : items) array.InsertAt(item.Get(), -1);
    auto enumerator = MakeObject<ItemEnumerator>(nullptr, array, holds);
    // `items` holds one reference per element; the enumerator adds a second only when asked to
    // hold them.
    for (auto& item : items) EXPECT_EQ(test::References(item.Get()), holds ? 2 : 1);
    // Dropping the enumerator must give back exactly what it took: from 2 to 1 when it holds
    // references, and no change from 1 when it does not.
    enumerator.Reset();
    for (auto& item : items) EXPECT_EQ(test::References(item.Get()), 1);
  }
}

TEST(SimpleEnumerator, KeepsItsOwnerAliveAndCopiesTheArray) {
  ComPtr<ITestItem> owner = MakeObject<TestItem>(99);
  std::vector<ComPtr<ITestItem>> items = MakeItems(2);
  HeapArray<ITestItem*> array;
  for (auto& item : items) array.InsertAt(item.Get(), -1);
  auto enumerator = MakeObject<ItemEnumerator>(owner.Get(), array, true);
  // One reference is ours and one is the enumerator's, which keeps the owner alive as long as it
  // is walked.
  EXPECT_EQ(test::References(owner.Get()), 2);
  // Removes one element at index 0. The enumerator still starts with "1" because it walks its own
  // copy of the array.
  array.RemoveAt(1, 0);  // the builder's array is its own
  ComPtr<ITestItem> item;
  ASSERT_EQ(enumerator->Next(item.Put()), S_OK);
  EXPECT_EQ(IdOf(item.Get()), "1");
  enumerator.Reset();
  EXPECT_EQ(test::References(owner.Get()), 1);
}

// Every interface family: what Next handed out outlives the enumerator.
TEST(Enumerators, ElementsHandedOutOutliveTheEnumerator) {
  ComPtr<ITestItem> fromSimple;
  ComPtr<ITestItem> fromHosted;
  {
    std::vector<ComPtr<ITestItem>> items = MakeItems(1);
    HeapArray<ITestItem*> array;
    array.InsertAt(items[0].Get(), -1);
    auto simple = MakeObject<ItemEnumerator>(nullptr, array, true);
    ComPtr<AtlObject<CountedEnumerator>> hosted;
    ASSERT_EQ(MakeAtlObject(hosted), S_OK);
    ASSERT_EQ(hosted->Add(items[0].Get(), true), S_OK);
    ASSERT_EQ(simple->Next(fromSimple.Put()), S_OK);
    ASSERT_EQ(hosted->Next(fromHosted.Put()), S_OK);
  }
  // One reference each is left. Adding by copy put a clone in the hosted enumerator, so the two
  // results are different objects with the same id.
  EXPECT_EQ(test::References(fromSimple.Get()), 1);
  EXPECT_EQ(test::References(fromHosted.Get()), 1);
  EXPECT_NE(fromSimple.Get(), fromHosted.Get()) << "a copy was stored";
  EXPECT_EQ(IdOf(fromHosted.Get()), "1");
}

TEST(HostedEnumerator, StartsWithoutReferencesAndAnswersItsInterface) {
  AtlObject<CountedEnumerator>* raw = nullptr;
  ASSERT_EQ(AtlObject<CountedEnumerator>::CreateInstance(&raw), S_OK);
  // A new object starts at zero and no smart pointer owns it yet; the QueryInterface below takes
  // the first reference.
  EXPECT_EQ(raw->ReferenceCount(), 0);
  ComPtr<IEnumTestItemCounted> enumerator;
  ASSERT_EQ(raw->QueryInterface(IidOf<IEnumTestItemCounted>(), enumerator.PutVoid()), S_OK);
  EXPECT_EQ(raw->ReferenceCount(), 1);
  ComPtr<IUnknown> identity;
  ASSERT_EQ(enumerator->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
  // COM identity: asking for IUnknown must give one fixed pointer, which here equals the interface
  // pointer.
  EXPECT_EQ(static_cast<void*>(identity.Get()), static_cast<void*>(enumerator.Get()));
  ComPtr<IEnumTestItem> other;
  EXPECT_EQ(enumerator->QueryInterface(IidOf<IEnumTestItem>(), other.PutVoid()), E_NOINTERFACE);
  EXPECT_FALSE(other);
}

// The source's references go from 1 to 2 with the plain Add and stay at 2 with the copy. Next
// raises them to 3 through `first`, dropping the enumerator brings them back to 2, and dropping
// `first` to 1.
TEST(HostedEnumerator, AddTakesItsOwnReferenceOrACopy) {
  ComPtr<ITestItem> item = MakeObject<TestItem>(5);
  ComPtr<AtlObject<CountedEnumerator>> hosted;
  ASSERT_EQ(MakeAtlObject(hosted), S_OK);
  ASSERT_EQ(hosted->Add(item.Get(), false), S_OK);
  EXPECT_EQ(test::References(item.Get()), 2);
  ASSERT_EQ(hosted->Add(item.Get(), true), S_OK);
  EXPECT_EQ(test::References(item.Get()), 2) << "the copy holds no reference on its source";
  ComPtr<ITestItem> first;
  ComPtr<ITestItem> second;
  ASSERT_EQ(hosted->Next(first.Put()), S_OK);
  ASSERT_EQ(hosted->Next(second.Put()), S_OK);
  EXPECT_EQ(first.Get(), item.Get());
  EXPECT_NE(second.Get(), item.Get());
  EXPECT_EQ(IdOf(second.Get()), "5");
  hosted.Reset();
  EXPECT_EQ(test::References(item.Get()), 2) << "only `first` is left besides ours";
  first.Reset();
  EXPECT_EQ(test::References(item.Get()), 1);
}

TEST(HostedEnumerator, AddStoresNothingWhenTheElementCannotBeTaken) {
  ComPtr<AtlObject<CountedEnumerator>> hosted;
  ASSERT_EQ(MakeAtlObject(hosted), S_OK);
  ComPtr<ITestItem> refusesClone = MakeObject<TestItem>(1, true);
  ComPtr<ITestItem> plain = MakeObject<test::PlainItem>();
  EXPECT_EQ(hosted->Add(nullptr, false), E_POINTER);
  // The item refuses to be cloned, and Add passes its error on.
  EXPECT_EQ(hosted->Add(refusesClone.Get(), true), E_FAIL);
  // PlainItem lacks the interface needed for copying, so the failure comes before a clone is
  // tried.
  EXPECT_EQ(hosted->Add(plain.Get(), true), E_NOINTERFACE);
  // A failed Add must not keep a reference on the element.
  EXPECT_EQ(test::References(refusesClone.Get()), 1);
  LONG count = -1;
  ASSERT_EQ(hosted->Count(&count), S_OK);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace ltv
