// PropertySet: letter-case rules, order, value types, copies and the persisted forms.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/com/IClone.h"
#include "platform/core/String.h"
#include "platform/data/IPropertyLender.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/Persist.h"
#include "tests/platform/data/DataTestSupport.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using ltv::Variant;
using ltv::platform::kPropertyNotFound;

// Exercises PropertySet through its interfaces, from single lookups to bulk access, clones,
// streams and lending reads. Small helpers wrap the calls, and NamesOf and Contents take snapshots
// in insertion order, so order is compared along with content. Name lookup is held against the
// library's own comparison and hash functions, which must agree with the set's index. The clone
// tests change one of several related sets and check that the others stay as they were, also
// across threads. The last tests read through Visit, which copies down each lent value while the
// visit still runs.
ComPtr<IPropertySet> NewSet() {
  ComPtr<IPropertySet> set;
  EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
  return set;
}

// The temporary Bstr is freed when the statement ends, so the set has to keep its own copy of the
// name.
HRESULT Set(IPropertySet* set, const char16_t* name, const VARIANT& value) {
  return set->SetProperty(Bstr(name).Get(), value);
}

// A failure shows in outHr alone; a caller that omits it sees a missing name as an empty value.
Variant Get(IPropertySet* set, const char16_t* name, HRESULT* outHr = nullptr) {
  Variant value;
  const HRESULT hr = set->GetProperty(Bstr(name).Get(), value.Put());
  if (outHr) *outHr = hr;
  return value;
}

std::vector<std::u16string> NamesOf(IPropertySet* set) {
  Variant names;
  Variant values;
  EXPECT_EQ(set->GetAllProperties(names.Put(), values.Put()), S_OK);
  EXPECT_EQ(names.vt, VT_ARRAY | VT_BSTR);
  EXPECT_EQ(values.vt, VT_ARRAY | VT_VARIANT);
  std::vector<std::u16string> result;
  // The elements are read straight from the array's memory. The Variants own the arrays, so the
  // texts are copied before the function returns.
  auto* items = static_cast<BSTR*>(names.parray->pvData);
  for (ULONG i = 0; i < names.parray->rgsabound[0].cElements; ++i) result.emplace_back(items[i]);
  EXPECT_EQ(values.parray->rgsabound[0].cElements, result.size());
  return result;
}

Variant Bytes(std::initializer_list<BYTE> bytes) {
  Variant v;
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  // An empty list may have a null begin pointer, which memcpy must not be given. The result is
  // still a byte array, of length 0.
  if (bytes.size()) std::memcpy(v.parray->pvData, bytes.begin(), bytes.size());
  return v;
}

// Writes the whole 64-bit member of the union; narrower types then read its low bytes on a
// little-endian machine. A VT_I2 of -2, for example, arrives sign-extended and reads back as FFFE.
Variant Typed(VARTYPE type, LONGLONG bits) {
  Variant v;
  v.vt = type;
  v.llVal = bits;
  return v;
}

bool Equal(IPropertySet* a, IPropertySet* b) {
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(a->IsEqual(b, &equal), S_OK);
  return equal == VARIANT_TRUE;
}

TEST(PropertySet, NamesMatchWithoutCaseAndKeepFirstCaseAndOrder) {
  ComPtr<IPropertySet> set = NewSet();
  ASSERT_EQ(Set(set.Get(), u"AdminURL", Variant::FromString(u"a")), S_OK);
  ASSERT_EQ(Set(set.Get(), u"user", Variant::FromInt32(1)), S_OK);
  ASSERT_EQ(Set(set.Get(), u"Zone", Variant::FromBool(true)), S_OK);
  // Differs from the first name in case alone, so it replaces the value "a" and adds no fourth
  // property.
  ASSERT_EQ(Set(set.Get(), u"adminUrl", Variant::FromString(u"b")), S_OK);

  EXPECT_EQ(NamesOf(set.Get()), (std::vector<std::u16string>{u"AdminURL", u"user", u"Zone"}));
  Variant admin = Get(set.Get(), u"ADMINURL");
  ASSERT_EQ(admin.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(admin.bstrVal), u"b");

  EXPECT_EQ(set->RemoveProperty(Bstr(u"USER").Get()), S_OK);
  // The first removal used another spelling; this one shows that the property is gone under its
  // stored spelling too.
  EXPECT_EQ(set->RemoveProperty(Bstr(u"user").Get()), kPropertyNotFound);
  EXPECT_EQ(NamesOf(set.Get()), (std::vector<std::u16string>{u"AdminURL", u"Zone"}));
  LONG count = 0;
  EXPECT_EQ(set->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);
}

// A name as written, the same name in another form, and whether the two are one property.
struct NameCase {
  const char16_t* stored;
  const char16_t* lookedUp;
  bool same;
};

// Folding of letters beyond ASCII: Latin-1, Latin Extended pairs, Greek with its final sigma,
// Cyrillic, Armenian, fullwidth; and letters that a full Unicode folding would join but this
// simple one keeps apart (sharp s, dotted and dotless i, the Kelvin sign).
const NameCase kNameCases[] = {
    {u"\u00c4rger\u00d6l", u"\u00e4RGER\u00f6L", true},
    {u"\u0100\u0102\u0178", u"\u0101\u0103\u00ff", true},
    {u"\u03a3\u039f\u03a6\u039f\u03a3", u"\u03c3\u03bf\u03c6\u03bf\u03c2", true},
    {u"\u0386\u038c", u"\u03ac\u03cc", true},
    {u"\u041c\u043e\u0441\u043a\u0432\u0430\u0401", u"\u043c\u041e\u0421\u041a\u0412\u0410\u0451",
     true},
    {u"\u0531\u0532", u"\u0561\u0562", true},
    {u"\uff21\uff22", u"\uff41\uff42", true},
    {u"Stra\u00dfe", u"STRASSE", false},
    {u"\u0130d", u"id", false},
    {u"\u0131d", u"ID", false},
    {u"\u212a", u"k", false},
    {u"name", u"name2", false},
    {u"name", u"nam", false},
};

TEST(PropertySet, NonAsciiNamesFoldByTheSimpleBmpRule) {
  for (const NameCase& item : kNameCases) {
    // The trace is a narrow string, so the UTF-16 name is converted to UTF-8 for it.
    SCOPED_TRACE(ltv::platform::Utf16ToUtf8(item.lookedUp));
    ComPtr<IPropertySet> set = NewSet();
    ASSERT_EQ(Set(set.Get(), item.stored, Variant::FromInt32(1)), S_OK);
    // E_FAIL matches neither expected result, so it cannot pass for an answer of the set.
    HRESULT hr = E_FAIL;
    Get(set.Get(), item.lookedUp, &hr);
    EXPECT_EQ(hr, item.same ? S_OK : kPropertyNotFound);
    // Storing under the second spelling either overwrites the one property or adds another, which
    // the names and the values below tell apart.
    ASSERT_EQ(Set(set.Get(), item.lookedUp, Variant::FromInt32(2)), S_OK);
    // One property keeps the first spelling; two keep both in order.
    const std::vector<std::u16string> expected =
        item.same ? std::vector<std::u16string>{item.stored}
                  : std::vector<std::u16string>{item.stored, item.lookedUp};
    EXPECT_EQ(NamesOf(set.Get()), expected);
    // For one property the second store shows through the first spelling as 2; for two, the first
    // still holds its 1.
    EXPECT_EQ(Get(set.Get(), item.stored).lVal, item.same ? 2 : 1);
  }
}

// A name is found under exactly the spellings that the no-case comparison calls equal: at every
// position of the four-unit blocks the lookup hashes, across the ASCII boundaries around the
// capitals ('@', '[', '`', '{') and beside letters beyond ASCII, one unit shorter or longer; in a
// set of one and in a set whose index has grown.
TEST(PropertySet, LookupAgreesWithTheNoCaseComparisonAtEveryPosition) {
  // Without fillers the set holds a single name; with 20 the index has grown.
  for (int fillers : {0, 20}) {
    // Lengths 1 to 9 cover partial blocks, full ones and a remainder after two: 9 = 4 + 4 + 1.
    for (std::size_t length = 1; length <= 9; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        ComPtr<IPropertySet> set = NewSet();
        for (int i = 0; i < fillers; ++i) {
          const std::u16string filler = u"filler" + ltv::platform::Utf8ToUtf16(std::to_string(i));
          ASSERT_EQ(Set(set.Get(), filler.c_str(), Variant::FromInt32(0)), S_OK);
        }
        // Starts at 1 because a NUL unit would end the name early where it is passed as a C
        // string.
        for (char16_t stored = 1; stored < 0x80; ++stored) {
          std::u16string name(length, u'k');
          name[at] = stored;
          ASSERT_EQ(Set(set.Get(), name.c_str(), Variant::FromInt32(1)), S_OK);
          // The same name one unit shorter and one longer. At length 1 the shorter probe is the
          // empty name, which no property has.
          std::vector<std::u16string> probes = {name.substr(0, length - 1), name + u"k"};
          for (char16_t other : {u'@', u'A', u'M', u'Z', u'[', u'`', u'a', u'z', u'{', u'\u00C4',
                                 u'\u00E4', u'\u03C2', u'\u03A3'}) {
            // Each probe is a copy of the name with the one unit at the tested position exchanged.
            // With 'a' stored, the probes with 'a' and 'A' must be found and the one with '`' must
            // not.
            probes.push_back(name);
            probes.back()[at] = other;
          }
          for (const std::u16string& probe : probes) {
            HRESULT hr = E_FAIL;
            Get(set.Get(), probe.c_str(), &hr);
            // The expected answer comes from the comparison function, so this checks that the
            // index agrees with it and not which letters fold.
            const bool equal = ltv::platform::WideCompareNoCase(name.c_str(), probe.c_str()) == 0;
            EXPECT_EQ(hr, equal ? S_OK : kPropertyNotFound)
                << fillers << " fillers, length " << length << " at " << at << " unit "
                << int{stored} << ", probe of length " << probe.size();
          }
          // Returns the set to its fillers. A name left over from 'A' would otherwise be found
          // when 'a' is stored later, and would keep its old spelling.
          ASSERT_EQ(set->RemoveProperty(Bstr(name.c_str()).Get()), S_OK);
        }
      }
    }
  }
}

// Many long names with a common start, so the lookup index grows and every name lands in it.
TEST(PropertySet, ManyLongNamesAreFoundInAnyCaseAndSurviveRemoval) {
  ComPtr<IPropertySet> set = NewSet();
  std::vector<std::u16string> names;
  for (int i = 0; i < 100; ++i) {
    std::u16string name = u"ConnectionPropertyOfTheServer";
    // The digits are ASCII, so widening each char gives the right UTF-16 unit.
    for (char c : std::to_string(i)) name.push_back(static_cast<char16_t>(c));
    names.push_back(name);
    ASSERT_EQ(Set(set.Get(), name.c_str(), Variant::FromInt32(i)), S_OK);
  }
  // Works on its own copy, so the original names stay usable. Subtracting 32 is enough because
  // these names are plain ASCII.
  const auto upper = [](std::u16string text) {
    for (char16_t& c : text) {
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    }
    return text;
  };
  // Removes the even numbers through the upper-case spelling, which leaves 50 odd ones scattered
  // between the gaps.
  for (int i = 0; i < 100; i += 2) {
    ASSERT_EQ(set->RemoveProperty(Bstr(upper(names[i]).c_str()).Get()), S_OK);
  }
  LONG count = 0;
  ASSERT_EQ(set->get_Count(&count), S_OK);
  EXPECT_EQ(count, 50);
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    HRESULT hr = E_FAIL;
    const Variant value = Get(set.Get(), upper(names[i]).c_str(), &hr);
    // Removing a name must not cut the index off from the names that remain, so all 100 are looked
    // up again: odd ones are found, even ones are not.
    EXPECT_EQ(hr, i % 2 ? S_OK : kPropertyNotFound);
    if (i % 2) {
      EXPECT_EQ(value.lVal, i);
    }
  }
  // The survivors must still come in the order they were added, with the gaps closed.
  std::vector<std::u16string> odd;
  for (int i = 1; i < 100; i += 2) odd.push_back(names[i]);
  EXPECT_EQ(NamesOf(set.Get()), odd);
}

TEST(PropertySet, MissingNameFailsAndLeavesEmpty) {
  ComPtr<IPropertySet> set = NewSet();
  VARIANT value;
  // Starts as an integer so that the reset to VT_EMPTY on a failed lookup is visible.
  value.vt = VT_I4;
  value.lVal = 7;
  EXPECT_EQ(set->GetProperty(Bstr(u"absent").Get(), &value), kPropertyNotFound);
  EXPECT_EQ(value.vt, VT_EMPTY);
  // Looking up a null name counts as not found, while storing under an empty name in the next line
  // is an invalid argument.
  EXPECT_EQ(set->GetProperty(nullptr, &value), kPropertyNotFound);
  EXPECT_EQ(Set(set.Get(), u"", Variant::FromInt32(1)), E_INVALIDARG);
  EXPECT_EQ(set->GetProperty(Bstr(u"x").Get(), nullptr), E_POINTER);
}

TEST(PropertySet, ValuesKeepTheirTypeAndAreCopiedInAndOut) {
  ComPtr<IPropertySet> set = NewSet();
  Variant bytes = Bytes({1, 2, 3});
  ASSERT_EQ(Set(set.Get(), u"k", bytes), S_OK);
  static_cast<BYTE*>(bytes.parray->pvData)[0] = 9;  // the caller's array is not the stored one

  Variant first = Get(set.Get(), u"k");
  ASSERT_EQ(first.vt, VT_ARRAY | VT_UI1);
  EXPECT_EQ(static_cast<BYTE*>(first.parray->pvData)[0], 1);
  static_cast<BYTE*>(first.parray->pvData)[0] = 8;  // nor is the handed-out one
  // The stored byte is still 1 after both the array passed in and the array handed out were
  // altered, so neither shares memory with the set.
  EXPECT_EQ(static_cast<BYTE*>(Get(set.Get(), u"k").parray->pvData)[0], 1);

  // A short stays VT_I2 and is not widened to a 32-bit integer.
  ASSERT_EQ(Set(set.Get(), u"n", Typed(VT_I2, 5)), S_OK);
  EXPECT_EQ(Get(set.Get(), u"N").vt, VT_I2);

  // A by-reference value points into the caller's memory, here at a local variable, and a stored
  // copy would outlive its target. The set refuses it.
  VARIANT byRef;
  LONG target = 1;
  byRef.vt = VT_BYREF | VT_I4;
  byRef.plVal = &target;
  EXPECT_EQ(Set(set.Get(), u"r", byRef), E_INVALIDARG);
}

// Two names and the values first, first + 1, as the arrays SetProperties takes.
void ListsOfTwo(const char16_t* one, const char16_t* two, LONG first, Variant& names,
                Variant& values) {
  names.vt = VT_ARRAY | VT_BSTR;
  names.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
  values.vt = VT_ARRAY | VT_VARIANT;
  values.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  const char16_t* texts[] = {one, two};
  for (LONG i = 0; i < 2; ++i) {
    // ASSERT_EQ returns from the enclosing function, which therefore has to be void; that is why
    // the arrays leave through reference parameters. A failure here ends this helper, not the
    // calling test. The array copies the text, so the temporary Bstr may go.
    ASSERT_EQ(SafeArrayPutElement(names.parray, &i, Bstr(texts[i]).Get()), S_OK);
    Variant v = Variant::FromInt32(first + i);
    ASSERT_EQ(SafeArrayPutElement(values.parray, &i, &v), S_OK);
  }
}

TEST(PropertySet, SetsAndGetsManyAtOnce) {
  ComPtr<IPropertySet> set = NewSet();
  Variant names;
  Variant values;
  ListsOfTwo(u"One", u"Two", 1, names, values);
  ASSERT_EQ(set->SetProperties(names, values), S_OK);
  // The second value is first + 1 = 2, found in another letter case.
  EXPECT_EQ(Get(set.Get(), u"two").lVal, 2);

  Variant one = Variant::FromInt32(1);
  EXPECT_EQ(set->SetProperties(names, one), E_INVALIDARG);  // lengths differ: nothing is set

  LONG index = 1;
  // Puts "missing" in the place of "Two", so one of the two names is held and the other is not.
  ASSERT_EQ(SafeArrayPutElement(names.parray, &index, Bstr(u"missing").Get()), S_OK);
  Variant got;
  // S_FALSE still passes as success, so a caller has to look at the elements: an absent name gives
  // VT_EMPTY in its own position, and the positions match the names asked for.
  EXPECT_EQ(set->GetProperties(names, got.Put()), S_FALSE);
  ASSERT_EQ(got.vt, VT_ARRAY | VT_VARIANT);
  auto* items = static_cast<VARIANT*>(got.parray->pvData);
  EXPECT_EQ(items[0].vt, VT_I4);
  EXPECT_EQ(items[1].vt, VT_EMPTY);
}

TEST(PropertySet, CloneAndAssignGiveEqualIndependentSets) {
  // The nested set shows whether a copy goes deep or merely shares the inner object.
  ComPtr<IPropertySet> inner = NewSet();
  ASSERT_EQ(Set(inner.Get(), u"depth", Variant::FromInt32(1)), S_OK);
  ComPtr<IPropertySet> set = NewSet();
  ASSERT_EQ(Set(set.Get(), u"Name", Variant::FromString(u"x")), S_OK);
  ASSERT_EQ(Set(set.Get(), u"Inner", Variant::FromUnknown(inner.Get())), S_OK);

  ComPtr<IClone> cloneable;
  ASSERT_EQ(set.As(cloneable.Put()), S_OK);
  ComPtr<IClone> copy;
  ASSERT_EQ(cloneable->Clone(copy.Put()), S_OK);
  ComPtr<IPropertySet> copySet;
  ASSERT_EQ(copy.As(copySet.Put()), S_OK);
  EXPECT_TRUE(Equal(set.Get(), copySet.Get()));

  ComPtr<IPropertySet> assigned = NewSet();
  // This property must be gone after Assign, or the equality check below would fail: assigning
  // replaces the content and does not merge.
  ASSERT_EQ(Set(assigned.Get(), u"old", Variant::FromInt32(0)), S_OK);
  ComPtr<IClone> assignedClone;
  ASSERT_EQ(assigned.As(assignedClone.Put()), S_OK);
  ASSERT_EQ(assignedClone->Assign(cloneable.Get()), S_OK);
  EXPECT_TRUE(Equal(set.Get(), assigned.Get()));

  // Changing the original, and the set nested in it, leaves both copies as they were.
  ASSERT_EQ(Set(inner.Get(), u"depth", Variant::FromInt32(2)), S_OK);
  ASSERT_EQ(Set(set.Get(), u"Name", Variant::FromString(u"y")), S_OK);
  for (IPropertySet* other : {copySet.Get(), assigned.Get()}) {
    EXPECT_EQ(std::u16string(Get(other, u"name").bstrVal), u"x");
    Variant nested = Get(other, u"inner");
    ASSERT_EQ(nested.vt, VT_UNKNOWN);
    ComPtr<IPropertySet> nestedSet;
    ASSERT_EQ(nested.punkVal->QueryInterface(IID_IPropertySet, nestedSet.PutVoid()), S_OK);
    // The inner set now holds 2, so a 1 here proves that the copies carry a nested set of their
    // own.
    EXPECT_EQ(Get(nestedSet.Get(), u"depth").lVal, 1);
  }
  VARIANT_BOOL identical = VARIANT_FALSE;
  // IsIdentical asks whether both pointers are the same object. The copy is equal in content and
  // still not identical.
  EXPECT_EQ(cloneable->IsIdentical(copy.Get(), &identical), S_OK);
  EXPECT_EQ(identical, VARIANT_FALSE);
  EXPECT_EQ(cloneable->IsIdentical(cloneable.Get(), &identical), S_OK);
  EXPECT_EQ(identical, VARIANT_TRUE);
}

// Goes from the property interface to IClone and back, since Clone hands out an IClone. It returns
// a value, so it can use EXPECT but not ASSERT, and a failed step does not stop it here.
ComPtr<IPropertySet> CloneOf(IPropertySet* set) {
  ComPtr<IClone> cloneable;
  EXPECT_EQ(set->QueryInterface(IID_IClone, cloneable.PutVoid()), S_OK);
  ComPtr<IClone> copy;
  EXPECT_EQ(cloneable->Clone(copy.Put()), S_OK);
  ComPtr<IPropertySet> copySet;
  EXPECT_EQ(copy.As(copySet.Put()), S_OK);
  return copySet;
}

// The names and values of a set, as text, in order.
std::vector<std::u16string> Contents(IPropertySet* set) {
  std::vector<std::u16string> contents;
  for (const std::u16string& name : NamesOf(set)) {
    Variant value = Get(set, name.c_str());
    Variant text;
    // Converts to text so that numbers and strings compare in one list: the integer 2 under
    // "Count" becomes "Count=2". A nested object or a byte array would fail the conversion, so
    // this suits sets of plain values.
    EXPECT_EQ(VariantChangeType(text.Put(), &value, 0, VT_BSTR), S_OK);
    contents.push_back(name + u"=" + (text.bstrVal ? text.bstrVal : u""));
  }
  return contents;
}

// One change to a set of plain values, and the contents it leaves.
struct Change {
  const char* what;
  // A plain function pointer, so an entry's lambda may capture nothing and gets the set as its
  // argument.
  void (*apply)(IPropertySet* set);
  std::vector<std::u16string> after;
};

const Change kChanges[] = {
    {"replace a value",
     [](IPropertySet* set) { ASSERT_EQ(Set(set, u"NAME", Variant::FromString(u"y")), S_OK); },
     {u"Name=y", u"Count=2", u"Url=http://h/"}},
    {"add a name",
     [](IPropertySet* set) { ASSERT_EQ(Set(set, u"Extra", Variant::FromInt32(5)), S_OK); },
     {u"Name=x", u"Count=2", u"Url=http://h/", u"Extra=5"}},
    {"remove a name",
     [](IPropertySet* set) { ASSERT_EQ(set->RemoveProperty(Bstr(u"count").Get()), S_OK); },
     {u"Name=x", u"Url=http://h/"}},
    {"remove a name that is not held",
     [](IPropertySet* set) {
       ASSERT_EQ(set->RemoveProperty(Bstr(u"absent").Get()), kPropertyNotFound);
     },
     {u"Name=x", u"Count=2", u"Url=http://h/"}},
    {"set several",
     [](IPropertySet* set) {
       Variant names;
       Variant values;
       // One held name and one new: "url" turns from text into the integer 10 in its old place,
       // and "More" is added at the end with 11.
       ListsOfTwo(u"url", u"More", 10, names, values);
       ASSERT_EQ(set->SetProperties(names, values), S_OK);
     },
     {u"Name=x", u"Count=2", u"Url=10", u"More=11"}},
    {"load a stream",
     [](IPropertySet* set) {
       ComPtr<IPropertySet> other = NewSet();
       ASSERT_EQ(Set(other.Get(), u"Loaded", Variant::FromInt32(1)), S_OK);
       ComPtr<IStream> stream = ltv::test::NewMemoryStream();
       ComPtr<IPersistStream> saving;
       ASSERT_EQ(other.As(saving.Put()), S_OK);
       // Save and Load of IPersistStream are used as a pair here, so no class ID precedes the data
       // as it does with SaveObject.
       ASSERT_EQ(saving->Save(stream.Get(), TRUE), S_OK);
       // The save left the position at the end, and the load starts from the current position.
       ltv::test::Rewind(stream.Get());
       ComPtr<IPersistStream> loading;
       ASSERT_EQ(set->QueryInterface(IID_IPersistStream, loading.PutVoid()), S_OK);
       ASSERT_EQ(loading->Load(stream.Get()), S_OK);
     },
     {u"Loaded=1"}},
    {"assign another set",
     [](IPropertySet* set) {
       ComPtr<IPropertySet> other = NewSet();
       ASSERT_EQ(Set(other.Get(), u"Assigned", Variant::FromInt32(3)), S_OK);
       ComPtr<IClone> source;
       ASSERT_EQ(other.As(source.Put()), S_OK);
       ComPtr<IClone> target;
       ASSERT_EQ(set->QueryInterface(IID_IClone, target.PutVoid()), S_OK);
       ASSERT_EQ(target->Assign(source.Get()), S_OK);
     },
     {u"Assigned=3"}},
};

// A clone of plain values and its source are independent: a change to either, made before or
// after the other changed, shows in that one alone.
TEST(PropertySet, AChangeToACloneOrItsSourceShowsInThatOneAlone) {
  const std::vector<std::u16string> before = {u"Name=x", u"Count=2", u"Url=http://h/"};
  for (const Change& change : kChanges) {
    for (bool changeClone : {true, false}) {
      SCOPED_TRACE(std::string(change.what) + (changeClone ? " in the clone" : " in the source"));
      ComPtr<IPropertySet> source = NewSet();
      ASSERT_EQ(Set(source.Get(), u"Name", Variant::FromString(u"x")), S_OK);
      ASSERT_EQ(Set(source.Get(), u"Count", Variant::FromInt32(2)), S_OK);
      ASSERT_EQ(Set(source.Get(), u"Url", Variant::FromString(u"http://h/")), S_OK);
      ComPtr<IPropertySet> clone = CloneOf(source.Get());
      // A clone of the clone adds a third set with the same values. Whichever of the first two
      // changes, this one must keep the original contents to the end.
      ComPtr<IPropertySet> second = CloneOf(clone.Get());
      IPropertySet* changed = changeClone ? clone.Get() : source.Get();
      IPropertySet* kept = changeClone ? source.Get() : clone.Get();
      // Runs before the kept set is touched, so the change happens while all three still have
      // equal contents.
      change.apply(changed);
      EXPECT_EQ(Contents(changed), change.after);
      EXPECT_EQ(Contents(kept), before);
      EXPECT_EQ(Contents(second.Get()), before);
      // The untouched one changes on its own afterwards.
      ASSERT_EQ(Set(kept, u"count", Variant::FromInt32(9)), S_OK);
      EXPECT_EQ(Contents(kept),
                (std::vector<std::u16string>{u"Name=x", u"Count=9", u"Url=http://h/"}));
      // The later change to the kept set must not reach back into the one changed first.
      EXPECT_EQ(Contents(changed), change.after);
      EXPECT_EQ(Contents(second.Get()), before);
    }
  }
}

// Clones of one set changed and read on several threads at once.
TEST(PropertySet, ClonesOfOneSetChangeOnTheirOwnThreads) {
  ComPtr<IPropertySet> source = NewSet();
  for (int i = 0; i < 20; ++i) {
    const std::u16string name = u"Key" + ltv::platform::Utf8ToUtf16(std::to_string(i));
    ASSERT_EQ(Set(source.Get(), name.c_str(), Variant::FromString(u"value")), S_OK);
  }
  std::vector<ComPtr<IPropertySet>> clones;
  // The clones are made before any thread starts, and the source is not touched again until the
  // threads have ended.
  for (int t = 0; t < 4; ++t) clones.push_back(CloneOf(source.Get()));
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop variable moves on. What is captured
    // by reference outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      IPropertySet* mine = clones[static_cast<std::size_t>(t)].Get();
      for (int round = 0; round < 200; ++round) {
        // The copy is made on this thread while the other threads work on their own clones of the
        // same source, so anything the clones share is reached from several threads at once.
        ComPtr<IPropertySet> copy = CloneOf(mine);
        if (FAILED(Set(copy.Get(), u"Key3", Variant::FromInt32(round)))) ++failures;
        if (FAILED(copy->RemoveProperty(Bstr(u"Key5").Get()))) ++failures;
        Variant value;
        // Key5 was just removed from the copy; it must still be here, and still as text.
        if (FAILED(mine->GetProperty(Bstr(u"key5").Get(), value.Put())) || value.vt != VT_BSTR) {
          ++failures;
        }
        // Happens in rounds 0, 50, 100 and 150, so the clone changes now and then while most
        // rounds just read and copy it.
        if (round % 50 == 0 && FAILED(Set(mine, u"Key7", Variant::FromInt32(t)))) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  // The source still has its text, and below each clone has its own thread's number, so no write
  // strayed into another set.
  EXPECT_EQ(Get(source.Get(), u"key7").vt, VT_BSTR);
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(Get(clones[static_cast<std::size_t>(t)].Get(), u"key7").lVal, t);
}

// A set whose clone was read on another thread and let go there changes its list in place: the
// reads there come before the change here (ThreadSanitizer checks it; the flag orders nothing).
TEST(PropertySet, ASetChangesAfterItsCloneIsLetGoOnAnotherThread) {
  // Repeated because the threads interleave differently from round to round.
  for (int round = 0; round < 20; ++round) {
    ComPtr<IPropertySet> source = NewSet();
    ASSERT_EQ(Set(source.Get(), u"Key", Variant::FromString(u"first")), S_OK);
    ComPtr<IPropertySet> clone = CloneOf(source.Get());
    std::atomic<bool> letGo{false};
    // The clone is moved into the thread, which makes the thread its sole holder, so its last
    // release happens there.
    std::thread reader([&letGo, held = std::move(clone)]() mutable {
      for (int i = 0; i < 10; ++i) {
        // Aborts instead of returning: an early exit would never set the flag, and the main thread
        // would wait for it without end.
        if (std::u16string(Get(held.Get(), u"key").bstrVal) != u"first") std::abort();
      }
      held = nullptr;
      // Relaxed order means that seeing the flag does not by itself make the reads above come
      // before the change on the main thread. That order has to come from the release of the
      // clone.
      letGo.store(true, std::memory_order_relaxed);
    });
    while (!letGo.load(std::memory_order_relaxed)) std::this_thread::yield();
    // Done before the join on purpose. Joining orders everything the thread did before what
    // follows, which would hide a missing order in the set itself.
    ASSERT_EQ(Set(source.Get(), u"Key", Variant::FromString(u"second")), S_OK);
    reader.join();
    EXPECT_EQ(std::u16string(Get(source.Get(), u"key").bstrVal), u"second");
  }
}

// One value of every type the stream form keeps.
struct TypedValue {
  const char16_t* name;
  Variant value;
};

std::vector<TypedValue> EveryType(IPropertySet* nested) {
  std::vector<TypedValue> values;
  // A held property with an empty value, which differs from an absent name: it must come back in
  // the list of names.
  values.push_back({u"Empty", Variant()});
  values.push_back({u"Null", Typed(VT_NULL, 0)});
  values.push_back({u"Short", Typed(VT_I2, static_cast<SHORT>(-2))});
  values.push_back({u"Long", Variant::FromInt32(-123456)});
  // -(2^40) is -1099511627776, which is lost if the value passes through 32 bits.
  values.push_back({u"LongLong", Typed(VT_I8, -(LONGLONG{1} << 40))});
  // 0.1 has no exact binary form, so a trip through a rounded text could change the bits.
  values.push_back({u"Double", Variant::FromDouble(-0.1)});
  values.push_back({u"Flag", Variant::FromBool(true)});
  // The emoji takes two UTF-16 units, so a length counted in characters would cut the text short.
  values.push_back({u"Text", Variant::FromString(u"caf\u00e9 \U0001F600\r\n")});
  values.push_back({u"EmptyText", Variant::FromString(u"")});
  Variant date;
  date.vt = VT_DATE;
  // Whole days plus a fraction: .25 is six in the morning, lost if only the day is kept.
  date.date = 45000.25;
  values.push_back({u"Date", std::move(date)});
  values.push_back({u"Bytes", Bytes({0, 255, 7})});
  // An array of no elements must come back as an array, not as an empty value.
  values.push_back({u"NoBytes", Bytes({})});
  values.push_back({u"Nested", Variant::FromUnknown(nested)});
  // A null object keeps its object type, and its place is taken by a null pointer.
  values.push_back({u"NullObject", Variant::FromUnknown(nullptr)});
  return values;
}

TEST(PropertySet, EveryValueTypeRoundTripsThroughAStream) {
  ComPtr<IPropertySet> nested = NewSet();
  ASSERT_EQ(Set(nested.Get(), u"inside", Variant::FromString(u"v")), S_OK);
  ComPtr<IPropertySet> set = NewSet();
  const std::vector<TypedValue> values = EveryType(nested.Get());
  for (const TypedValue& item : values) ASSERT_EQ(Set(set.Get(), item.name, item.value), S_OK);

  ComPtr<IStream> stream = ltv::test::NewMemoryStream();
  ASSERT_EQ(ltv::platform::SaveObject(set.Get(), stream.Get(), TRUE), S_OK);
  ltv::test::Rewind(stream.Get());
  ComPtr<IPropertySet> loaded;
  // One entry covers the outer set and the nested one, since both are of this class; a nested
  // class outside the list would fail the load.
  const CLSID allowed[] = {CLSID_PropertySet};
  ASSERT_EQ(
      ltv::platform::LoadObject(loaded.PutVoid(), IID_IPropertySet, stream.Get(), nullptr, allowed),
      S_OK);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(Equal(set.Get(), loaded.Get()));
  for (const TypedValue& item : values) {
    SCOPED_TRACE(ltv::platform::Utf16ToUtf8(item.name));
    // The type is checked for each value in addition to the equality above, so a value that came
    // back under another type is reported by name.
    EXPECT_EQ(Get(loaded.Get(), item.name).vt, item.value.vt);
  }
  std::vector<std::u16string> expectedOrder;
  for (const TypedValue& item : values) expectedOrder.emplace_back(item.name);
  EXPECT_EQ(NamesOf(loaded.Get()), expectedOrder);
}

TEST(PropertySet, RefusesANewerStreamVersionAndKeepsItsContent) {
  ComPtr<IPropertySet> set = NewSet();
  ASSERT_EQ(Set(set.Get(), u"kept", Variant::FromInt32(1)), S_OK);
  ComPtr<IPersistStream> persistable;
  ASSERT_EQ(set.As(persistable.Put()), S_OK);
  // Version 2, low byte first, then a property count of 0. A loader that ignored the version would
  // accept this as an empty set and lose "kept". The explicit length is needed because of the NUL
  // bytes.
  const std::string newer("\x02\x00\x00\x00\x00\x00", 6);
  ComPtr<IStream> stream = ltv::test::StreamWith(newer);
  EXPECT_EQ(persistable->Load(stream.Get()), E_FAIL);
  EXPECT_EQ(Get(set.Get(), u"kept").lVal, 1);
}

// ---- The library's own lending read -----------------------------------------------------------

struct Visited {
  // The position in the list of names asked for, not in the set.
  std::size_t index;
  VARTYPE type;
  std::u16string text;  // a text value, or the number of an integer
};

// Visits `names` in `set`; `then` runs inside each visit, after the value was taken down.
template <class Then>
std::vector<Visited> Visit(IPropertySet* set, std::vector<ltv::platform::PropertyName> names,
                           Then then, bool stopAfterFirst = false) {
  ComPtr<IPropertyLender> lender;
  EXPECT_EQ(set->QueryInterface(IID_IPropertyLender, lender.PutVoid()), S_OK);
  // The callback gets its state through a void pointer because it captures nothing, so whatever it
  // needs travels in this struct. It lives on the stack, which is enough because the visit ends
  // before the function returns.
  struct Context {
    std::vector<Visited> seen;
    Then& then;
    bool stop;
  } context{{}, then, stopAfterFirst};
  // The EXPECT above records a failure but does not stop, so the pointer is checked before it is
  // used.
  if (!lender) return {};
  const auto visit = [](void* opaque, std::size_t index, const VARIANT& value) -> bool {
    Context& state = *static_cast<Context*>(opaque);
    Visited item{index, value.vt, {}};
    // Takes the length from the BSTR itself, so a text with a NUL inside is copied whole.
    if (value.vt == VT_BSTR) item.text.assign(value.bstrVal, SysStringLen(value.bstrVal));
    if (value.vt == VT_I4) item.text = ltv::platform::Utf8ToUtf16(std::to_string(value.lVal));
    // Runs after the copy was taken, so a change that it makes to the set cannot alter what is
    // recorded.
    state.then(index, value);
    // The value is still readable after whatever `then` did to the set.
    if (value.vt == VT_BSTR) {
      EXPECT_EQ(std::u16string(value.bstrVal, SysStringLen(value.bstrVal)), item.text);
    }
    state.seen.push_back(item);
    // Returning false ends the visit after the current value.
    return !state.stop;
  };
  EXPECT_EQ(lender->VisitProperties(names.data(), static_cast<ULONG>(names.size()), visit,
                                    &context),
            S_OK);
  return context.seen;
}

const auto kNothing = [](std::size_t, const VARIANT&) {};

TEST(PropertySet, LendsHeldValuesInTheOrderOfTheNamesAskedFor) {
  ComPtr<IPropertySet> set = NewSet();
  ASSERT_EQ(Set(set.Get(), u"Url", Variant::FromString(u"http://h/a")), S_OK);
  ASSERT_EQ(Set(set.Get(), u"MODE", Variant::FromInt32(3)), S_OK);
  ASSERT_EQ(Set(set.Get(), u"flag", Variant::FromBool(true)), S_OK);
  // Names that are not held get no call, so the indexes jump: 0 for "FLAG", 2 for "mode" and 3 for
  // "URL". "Ur" is a mere prefix and is not found. The order follows the request, not the order in
  // which the properties were stored.
  const std::vector<Visited> seen =
      Visit(set.Get(), {u"FLAG", u"absent", u"mode", u"URL", u"Ur"}, kNothing);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].index, 0u);
  EXPECT_EQ(seen[0].type, VT_BOOL);
  EXPECT_EQ(seen[1].index, 2u);
  EXPECT_EQ(seen[1].type, VT_I4);
  EXPECT_EQ(seen[1].text, u"3");
  EXPECT_EQ(seen[2].index, 3u);
  EXPECT_EQ(seen[2].type, VT_BSTR);
  EXPECT_EQ(seen[2].text, u"http://h/a");
  // A false answer ends the visit.
  EXPECT_EQ(Visit(set.Get(), {u"mode", u"url"}, kNothing, true).size(), 1u);
  // An empty set and an empty list visit nothing.
  EXPECT_TRUE(Visit(NewSet().Get(), {u"url"}, kNothing).empty());
  EXPECT_TRUE(Visit(set.Get(), {}, kNothing).empty());
}

TEST(PropertySet, LendingFindsExactlyWhatGetPropertyFinds) {
  for (const NameCase& item : kNameCases) {
    SCOPED_TRACE(ltv::platform::Utf16ToUtf8(item.lookedUp));
    ComPtr<IPropertySet> set = NewSet();
    ASSERT_EQ(Set(set.Get(), item.stored, Variant::FromInt32(1)), S_OK);
    // A second property, so that finding the first takes a real choice between names.
    ASSERT_EQ(Set(set.Get(), u"other", Variant::FromInt32(2)), S_OK);
    HRESULT hr = E_FAIL;
    Get(set.Get(), item.lookedUp, &hr);
    // The name comes from a table, so it is built with Runtime and not from a literal in the call.
    EXPECT_EQ(Visit(set.Get(), {ltv::platform::PropertyName::Runtime(item.lookedUp)}, kNothing)
                  .size(),
              hr == S_OK ? 1u : 0u);
  }
}

// The hash a key name gets at compile time is the one the set makes at run time, so a name is
// found by it in a set large enough that names share their shapes and the hash decides.
TEST(PropertySet, CompileTimeNamesHashAsTheSetDoes) {
  using ltv::platform::PropertyName;
  // Being constexpr, the table forces the hashes to be computed at compile time. The first names
  // grow from zero to five units, to cross a four-unit block, and "@[`{~" holds units that lie
  // next to the letters and must not fold.
  static constexpr PropertyName kNames[] = {
      u"", u"a", u"Ab", u"abC", u"ABCD", u"abcdE", u"USEDEFAULTSTAGINGFOLDER", u"@[`{~",
      u"UseSSOIdentityIfPortalOwned", u"HandshakeFinished", u"owningSystemUrl", u"URL"};
  ComPtr<IPropertySet> set = NewSet();
  for (const PropertyName& name : kNames) {
    SCOPED_TRACE(ltv::platform::Utf16ToUtf8(name.text));
    EXPECT_EQ(name.length, ltv::platform::WideLength(name.text));
    // The hash of the spelling as written must equal the run-time hash, which ignores case.
    EXPECT_EQ(name.hash, ltv::platform::WideHashNoCase(std::u16string_view(name.text, name.length)));
    // The empty name is compared above but cannot be stored.
    if (name.length > 0) {
      // The upper-case spelling, stored, is found under the compile-time one.
      std::u16string upper(name.text);
      for (char16_t& c : upper) c = ltv::platform::WideToUpper(c);
      // The value stored is the name's length, so a visit that returned the wrong property for an
      // index would show in the check below.
      ASSERT_EQ(Set(set.Get(), upper.c_str(), Variant::FromInt32(static_cast<LONG>(name.length))),
                S_OK);
    }
  }
  // Grows the set well past the names under test. The value -1 is no possible length, so a filler
  // found by mistake stands out.
  for (int i = 0; i < 200; ++i) {
    const std::u16string filler = u"filler" + ltv::platform::Utf8ToUtf16(std::to_string(i));
    ASSERT_EQ(Set(set.Get(), filler.c_str(), Variant::FromInt32(-1)), S_OK);
  }
  const std::vector<Visited> seen =
      Visit(set.Get(), std::vector<PropertyName>(std::begin(kNames), std::end(kNames)), kNothing);
  // One fewer than the names asked for, since the empty name has no property.
  ASSERT_EQ(seen.size(), std::size(kNames) - 1);
  for (const Visited& item : seen) {
    EXPECT_EQ(item.text, ltv::platform::Utf8ToUtf16(std::to_string(kNames[item.index].length)));
  }
  // Near misses: one number past the last filler, which is 199, a prefix of the fillers, and a
  // name as long as "filler20" that differs in its last unit.
  EXPECT_TRUE(Visit(set.Get(), {u"filler200", u"fille", PropertyName::Runtime(u"FILLER2x")},
                    kNothing)
                  .empty());
}

// A set changed from inside a visit keeps the lent values alive until the visit ends, and
// shows the change afterwards; a clone lends its own values.
TEST(PropertySet, LentValuesOutliveAChangeMadeDuringTheVisit) {
  ComPtr<IPropertySet> set = NewSet();
  // The text is long so that its storage really is freed and can be reused if the set lets it go
  // too early.
  ASSERT_EQ(Set(set.Get(), u"a", Variant::FromString(u"first text long enough to allocate")), S_OK);
  ASSERT_EQ(Set(set.Get(), u"b", Variant::FromString(u"second")), S_OK);
  // On the first value, replaces that very property under another spelling and removes the one the
  // visit has yet to reach.
  const auto change = [&](std::size_t index, const VARIANT&) {
    if (index == 0) {
      ASSERT_EQ(Set(set.Get(), u"A", Variant::FromString(u"replaced")), S_OK);
      ASSERT_EQ(set->RemoveProperty(Bstr(u"b").Get()), S_OK);
    }
  };
  // Both values still arrive with their old contents, although by the second call the set has
  // already dropped one and replaced the other.
  const std::vector<Visited> seen = Visit(set.Get(), {u"a", u"b"}, change);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, u"first text long enough to allocate");
  // The visit goes on over the list it started with.
  EXPECT_EQ(seen[1].text, u"second");
  // An ordinary read after the visit sees the new state.
  EXPECT_EQ(std::u16string(Get(set.Get(), u"a").bstrVal), u"replaced");
  HRESULT hr = S_OK;
  Get(set.Get(), u"b", &hr);
  EXPECT_EQ(hr, kPropertyNotFound);
  ComPtr<IPropertySet> clone = CloneOf(set.Get());
  const std::vector<Visited> cloned = Visit(clone.Get(), {u"a", u"b"}, kNothing);
  ASSERT_EQ(cloned.size(), 1u);
  EXPECT_EQ(cloned[0].text, u"replaced");
  // Changing the clone inside its visit leaves the source alone.
  Visit(clone.Get(), {u"a"}, [&](std::size_t, const VARIANT&) {
    ASSERT_EQ(Set(clone.Get(), u"a", Variant::FromInt32(7)), S_OK);
  });
  // The clone has taken the change made during its own visit, and the source below still holds its
  // text.
  EXPECT_EQ(Get(clone.Get(), u"a").lVal, 7);
  EXPECT_EQ(std::u16string(Get(set.Get(), u"a").bstrVal), u"replaced");
}

}  // namespace
