// PropertySet: named VARIANT values in insertion order, names matched without regard to case.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/com/IClone.h"
#include "platform/com/VarTypes.h"
#include "platform/core/String.h"
#include "platform/data/DataComponents.h"
#include "platform/data/IPropertyLender.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/Persist.h"
#include "platform/data/PersistHolders.h"
#include "platform/data/StreamPlumbing.h"
#include "platform/xml/IXMLSerialize.h"
#include "platform/xml/IXMLSerializeData.h"
#include "platform/xml/XmlNamespaceUtil.h"

namespace ltv::platform {

static HRESULT CloneValue(const VARIANT& source, VARIANT* out);

static bool IsObject(const VARIANT& value) {
  return (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) && value.punkVal;
}

namespace {

// A name and its owned value. Lists of a set and of its clones share entries, so an entry never
// changes once stored; a new value gets a new entry.
struct Entry {
  String name;
  persist::VariantHolder value;
};

// One property: its entry and the hash of its name, without regard to case.
struct Property {
  std::shared_ptr<const Entry> entry;
  std::uint64_t hash = 0;

  const String& Name() const { return entry->name; }
  const VARIANT& Value() const { return entry->value.Get(); }
};

// The properties in insertion order, with an open-addressing index over their case-blind name
// hashes, so a lookup costs the same however many properties the set holds.
class PropertyList {
 public:
  std::size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  const Property& operator[](std::size_t i) const { return m_items[i]; }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }
  void reserve(std::size_t count) {
    m_items.reserve(count);
    if (SlotCountFor(count) > m_slots.size()) Rehash(SlotCountFor(count));
  }

  // A copy of `source` sharing its entries and index; with `cloneObjects`, entries that hold an
  // object get a clone of it instead (see CloneValue).
  HRESULT CopyFrom(const PropertyList& source, bool cloneObjects) {
    std::vector<Property> items;
    // A copy that is not a clone is made to be changed: room for a few more is kept.
    items.reserve(source.m_items.size() + (cloneObjects ? 0 : kFewMore));
    for (const Property& property : source.m_items) {
      if (!cloneObjects || !IsObject(property.Value())) {
        items.push_back(property);
        continue;
      }
      auto entry = std::make_shared<Entry>();
      entry->name = property.Name();
      const HRESULT hr = CloneValue(property.Value(), &entry->value.Get());
      if (FAILED(hr)) return hr;
      items.push_back(Property{std::move(entry), property.hash});
    }
    m_slots = source.m_slots;
    m_shapeItems = source.m_shapeItems;
    m_items = std::move(items);
    return S_OK;
  }

  const Property* Find(const char16_t* name) const { return Find(name, WideLength(name), 0); }
  // `length` is the length of the NUL-terminated `name`; `hash` its WideHashNoCase, or 0 to
  // make it when the lookup needs it.
  const Property* Find(const char16_t* name, std::size_t length, std::uint64_t hash) const {
    const std::size_t index = FindIndex(name, length, hash);
    return index == kNone ? nullptr : &m_items[index];
  }

  // Replaces the value of a name that is held (its first letter case stays) or appends one.
  void Store(const char16_t* name, persist::VariantHolder value) {
    const std::size_t length = WideLength(name);
    const std::size_t index = FindIndex(name, length, 0);
    if (index != kNone) {
      Property& held = m_items[index];
      held.entry = NewEntry(held.Name(), std::move(value));
      return;
    }
    const std::u16string_view text(name, length);
    Append(Property{NewEntry(String(text), std::move(value)), WideHashNoCase(text)});
  }

  // Appends without looking for the name; a repeated name stays, and lookups find the first.
  void Append(const String& name, persist::VariantHolder value) {
    Append(Property{NewEntry(name, std::move(value)), WideHashNoCase(name)});
  }

  bool Remove(const char16_t* name) {
    const std::size_t index = FindIndex(name, WideLength(name), 0);
    if (index == kNone) return false;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    // Removal is rare; the index of the later items is simply built again from the kept hashes.
    Rehash(m_slots.size());
    return true;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kFewMore = 4;
  static constexpr std::size_t kMinimumSlots = 16;

  static constexpr std::size_t kShapes = 64;
  static constexpr std::uint8_t kSeveral = 0xFF;  // a shape that more than one name has

  // One of kShapes classes of a name, by its length and its first and last units without regard
  // to case, so names equal without regard to case share it. Where a set holds no name of a
  // shape, or one, a lookup needs no hash: most look for names that are not held, and a small
  // set's names mostly have shapes of their own.
  static std::size_t ShapeOf(const char16_t* name, std::size_t length) {
    if (length == 0) return 0;
    return (length + 7u * WideFoldCase(name[0]) + 13u * WideFoldCase(name[length - 1])) % kShapes;
  }

  // The position of the first property named `name`, or kNone.
  std::size_t FindIndex(const char16_t* name, std::size_t length, std::uint64_t hash) const {
    const std::uint8_t shapeItem = m_shapeItems[ShapeOf(name, length)];
    if (shapeItem == 0) return kNone;
    if (shapeItem != kSeveral) {
      const std::size_t index = shapeItem - 1u;
      return SameName(m_items[index].Name(), name, length) ? index : kNone;
    }
    if (hash == 0) hash = WideHashNoCase(std::u16string_view(name, length));
    const std::size_t slot = FindSlot(name, length, hash);
    return slot == kNone ? kNone : m_slots[slot] - 1;
  }

  static std::shared_ptr<const Entry> NewEntry(String name, persist::VariantHolder value) {
    auto entry = std::make_shared<Entry>();
    entry->name = std::move(name);
    entry->value = std::move(value);
    return entry;
  }

  void Append(Property property) {
    if (SlotCountFor(m_items.size() + 1) > m_slots.size()) {
      Rehash(SlotCountFor(m_items.size() + 1));
    }
    // Sets mostly hold a handful: the first append makes room for them at once.
    if (m_items.capacity() == 0) m_items.reserve(2 * kFewMore);
    m_items.push_back(std::move(property));
    Index(m_items.size() - 1);
  }

  // At most half the slots are used, so probe runs stay short.
  static std::size_t SlotCountFor(std::size_t count) {
    std::size_t slots = kMinimumSlots;
    while (slots < 2 * count) slots *= 2;
    return slots;
  }

  static bool SameName(const String& held, const char16_t* name, std::size_t length) {
    if (held.size() != length) return false;
    // Names are mostly looked up as they were stored.
    if (std::memcmp(held.data(), name, length * sizeof(char16_t)) == 0) return true;
    for (std::size_t i = 0; i < length; ++i) {
      if (held[i] != name[i] && WideFoldCase(held[i]) != WideFoldCase(name[i])) return false;
    }
    return true;
  }

  std::size_t FindSlot(const char16_t* name, std::size_t length, std::uint64_t hash) const {
    if (m_slots.empty()) return kNone;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t entry = m_slots[slot];
      if (entry == 0) return kNone;
      const Property& held = m_items[entry - 1];
      if (held.hash == hash && SameName(held.Name(), name, length)) return slot;
    }
  }

  // Enters item `index` unless an earlier item has its name.
  void Index(std::size_t index) {
    const Property& property = m_items[index];
    std::uint8_t& shapeItem =
        m_shapeItems[ShapeOf(property.Name().c_str(), property.Name().size())];
    shapeItem =
        shapeItem == 0 && index + 1 < kSeveral ? static_cast<std::uint8_t>(index + 1) : kSeveral;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = property.hash & mask;
    for (; m_slots[slot] != 0; slot = (slot + 1) & mask) {
      const Property& held = m_items[m_slots[slot] - 1];
      if (held.hash == property.hash &&
          SameName(held.Name(), property.Name().c_str(), property.Name().size())) {
        return;
      }
    }
    m_slots[slot] = static_cast<std::uint32_t>(index + 1);
  }

  void Rehash(std::size_t slotCount) {
    m_slots.assign(slotCount, 0);
    m_shapeItems.fill(0);
    for (std::size_t i = 0; i < m_items.size(); ++i) Index(i);
  }

  std::vector<Property> m_items;
  std::vector<std::uint32_t> m_slots;  // index + 1 of an item; 0 is a free slot
  // Per shape: 0 when no held name has it, index + 1 of the one that has it, or kSeveral.
  std::array<std::uint8_t, kShapes> m_shapeItems{};
};

// A property list that a set shares with its clones until one of them changes it.
class SharedList {
 public:
  static persist::Ref<SharedList> Holding(PropertyList list) {
    persist::Ref<SharedList> shared;
    *shared.Put() = new SharedList(std::move(list));
    return shared;
  }

  ULONG AddRef() { return m_references.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() {
    const ULONG left = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }
  // True while the caller holds the only reference. The acquire pairs with the release of the
  // holders that let go (perhaps on other threads), so their reads of the list come before the
  // caller's changes.
  bool HeldOnce() const { return m_references.load(std::memory_order_acquire) == 1; }

  PropertyList list;

 private:
  explicit SharedList(PropertyList content) : list(std::move(content)) {}
  std::atomic<ULONG> m_references{1};
};

}  // namespace

// The version of the stream form this class writes; newer forms are refused.
static constexpr SHORT kStreamVersion = 1;

static const char16_t* NameText(BSTR name) { return name ? name : u""; }

// A held value for SafeArrayPutElement, which copies it and changes nothing.
static void* ValueBits(const Property& property) { return const_cast<VARIANT*>(&property.Value()); }

static bool ValidValueType(VARTYPE type) {
  return IsValidVariantType(type) && (type & VT_BYREF) == 0 && (type & VT_TYPEMASK) != VT_DECIMAL;
}

// The names (or values) that a caller passed as one VARIANT: one value, or a one-dimensional
// array of BSTR or VARIANT.
static HRESULT ListFromVariant(const VARIANT& source, std::vector<persist::VariantHolder>& out,
                               bool wantNames) {
  out.clear();
  if ((source.vt & VT_ARRAY) == 0) {
    if (wantNames && source.vt != VT_BSTR) return E_INVALIDARG;
    out.resize(1);
    return VariantCopy(out[0].Put(), &source);
  }
  SAFEARRAY* array = source.parray;
  if (!array || SafeArrayGetDim(array) != 1) return E_INVALIDARG;
  const VARTYPE base = source.vt & VT_TYPEMASK;
  if (base != VT_BSTR && base != VT_VARIANT) return E_INVALIDARG;
  LONG lower = 0;
  LONG upper = -1;
  HRESULT hr = SafeArrayGetLBound(array, 1, &lower);
  if (SUCCEEDED(hr)) hr = SafeArrayGetUBound(array, 1, &upper);
  if (FAILED(hr)) return hr;
  out.resize(static_cast<std::size_t>(std::int64_t{upper} - lower + 1));
  for (LONG i = lower; i <= upper; ++i) {
    VARIANT& item = out[static_cast<std::size_t>(i - lower)].Get();
    if (base == VT_BSTR) {
      item.vt = VT_BSTR;
      hr = SafeArrayGetElement(array, &i, &item.bstrVal);
    } else {
      hr = SafeArrayGetElement(array, &i, &item);
    }
    if (FAILED(hr)) return hr;
    if (wantNames && item.vt != VT_BSTR) return E_INVALIDARG;
  }
  return S_OK;
}

static bool ObjectsEqual(IUnknown* a, IUnknown* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  persist::Ref<IUnknown> ia;
  persist::Ref<IUnknown> ib;
  if (FAILED(a->QueryInterface(IID_IUnknown, ia.PutVoid())) ||
      FAILED(b->QueryInterface(IID_IUnknown, ib.PutVoid()))) {
    return false;
  }
  if (ia.Get() == ib.Get()) return true;
  // Two distinct property sets are equal when they hold the same values.
  persist::Ref<IPropertySet> sa;
  persist::Ref<IPropertySet> sb;
  if (FAILED(a->QueryInterface(IID_IPropertySet, sa.PutVoid())) ||
      FAILED(b->QueryInterface(IID_IPropertySet, sb.PutVoid()))) {
    return false;
  }
  VARIANT_BOOL equal = VARIANT_FALSE;
  return SUCCEEDED(sa->IsEqual(sb.Get(), &equal)) && equal == VARIANT_TRUE;
}

static bool BstrEqual(BSTR a, BSTR b) {
  const UINT length = SysStringLen(a);
  return length == SysStringLen(b) &&
         (length == 0 || std::memcmp(a, b, length * sizeof(OLECHAR)) == 0);
}

static bool ValuesEqual(const VARIANT& a, const VARIANT& b);

static bool ArraysEqual(VARTYPE base, SAFEARRAY* a, SAFEARRAY* b) {
  if (!a || !b) return a == b;
  if (a->cDims != b->cDims || a->cbElements != b->cbElements) return false;
  std::size_t count = 1;
  for (USHORT d = 0; d < a->cDims; ++d) {
    if (a->rgsabound[d].cElements != b->rgsabound[d].cElements ||
        a->rgsabound[d].lLbound != b->rgsabound[d].lLbound) {
      return false;
    }
    count *= a->rgsabound[d].cElements;
  }
  const auto* pa = static_cast<const BYTE*>(a->pvData);
  const auto* pb = static_cast<const BYTE*>(b->pvData);
  const std::size_t size = a->cbElements;
  for (std::size_t i = 0; i < count; ++i) {
    const void* ea = pa + i * size;
    const void* eb = pb + i * size;
    bool same = false;
    if (base == VT_BSTR) {
      same = BstrEqual(*static_cast<BSTR const*>(ea), *static_cast<BSTR const*>(eb));
    } else if (base == VT_VARIANT) {
      same = ValuesEqual(*static_cast<const VARIANT*>(ea), *static_cast<const VARIANT*>(eb));
    } else if (base == VT_UNKNOWN || base == VT_DISPATCH) {
      same = ObjectsEqual(*static_cast<IUnknown* const*>(ea), *static_cast<IUnknown* const*>(eb));
    } else {
      same = std::memcmp(ea, eb, size) == 0;
    }
    if (!same) return false;
  }
  return true;
}

static bool ValuesEqual(const VARIANT& a, const VARIANT& b) {
  if (a.vt != b.vt) return false;
  const VARTYPE base = a.vt & VT_TYPEMASK;
  if (a.vt & VT_ARRAY) return ArraysEqual(base, a.parray, b.parray);
  switch (base) {
    case VT_EMPTY:
    case VT_NULL:
      return true;
    case VT_BSTR:
      return BstrEqual(a.bstrVal, b.bstrVal);
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return ObjectsEqual(a.punkVal, b.punkVal);
    case VT_BOOL:
      return (a.boolVal != 0) == (b.boolVal != 0);
    case VT_R4:
      return a.fltVal == b.fltVal;
    case VT_R8:
    case VT_DATE:
      return a.dblVal == b.dblVal;
    default:
      return std::memcmp(&a.llVal, &b.llVal, ValueSize(base)) == 0;
  }
}

// A copy of a value for a cloned set: objects that can be cloned are cloned, so the copy shares
// no nested set with its source.
static HRESULT CloneValue(const VARIANT& source, VARIANT* out) {
  if ((source.vt == VT_UNKNOWN || source.vt == VT_DISPATCH) && source.punkVal) {
    persist::Ref<IClone> cloneable;
    if (SUCCEEDED(source.punkVal->QueryInterface(IID_IClone, cloneable.PutVoid()))) {
      persist::Ref<IClone> copy;
      HRESULT hr = cloneable->Clone(copy.Put());
      if (FAILED(hr)) return hr;
      VariantInit(out);
      out->vt = source.vt;
      hr = copy->QueryInterface(source.vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                reinterpret_cast<void**>(&out->punkVal));
      if (FAILED(hr)) out->vt = VT_EMPTY;
      return hr;
    }
  }
  return VariantCopy(out, &source);
}

namespace {

// The platform's property set: IPropertySet, IClone, IPersistStream (stream form: version,
// count, then name and VARIANT form of each property in order) and IXMLSerialize (element
// "PropertySet": a "Key" text child followed by a "Value" VARIANT child per property).
class PropertySet final : public ComponentObject<PropertySet, IPropertySet, IPropertyLender, IClone,
                                                 IPersistStream, IXMLSerialize> {
 public:
  HRESULT get_Count(LONG* outCount) override {
    if (!outCount) return E_POINTER;
    *outCount = static_cast<LONG>(List().size());
    return S_OK;
  }

  HRESULT GetProperty(BSTR name, VARIANT* outValue) override {
    if (!outValue) return E_POINTER;
    VariantInit(outValue);
    const Property* found = Find(NameText(name));
    if (!found) return kPropertyNotFound;
    return VariantCopy(outValue, &found->Value());
  }

  // IPropertyLender
  HRESULT VisitProperties(const PropertyName* names, ULONG count, PropertyVisitor visit,
                          void* context) override {
    if (!visit || (!names && count != 0)) return E_POINTER;
    if (!m_properties) return S_OK;
    // Held for the visit: should `visit` change this set, the set copies the list first, so
    // the values lent from this one stay alive until the visit ends.
    const persist::Ref<SharedList> lent = m_properties;
    for (ULONG i = 0; i < count; ++i) {
      const Property* found = lent->list.Find(names[i].text, names[i].length, names[i].hash);
      if (found && !visit(context, i, found->Value())) break;
    }
    return S_OK;
  }

  HRESULT GetProperties(VARIANT names, VARIANT* outValues) override try {
    if (!outValues) return E_POINTER;
    VariantInit(outValues);
    std::vector<persist::VariantHolder> list;
    HRESULT hr = ListFromVariant(names, list, true);
    if (FAILED(hr)) return hr;
    persist::SafeArrayHolder values(
        SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(list.size())));
    if (!values.Get()) return E_OUTOFMEMORY;
    bool allFound = true;
    for (LONG i = 0; i < static_cast<LONG>(list.size()); ++i) {
      const Property* found = Find(list[static_cast<std::size_t>(i)].Get().bstrVal);
      if (!found) {
        allFound = false;
        continue;
      }
      hr = SafeArrayPutElement(values.Get(), &i, ValueBits(*found));
      if (FAILED(hr)) return hr;
    }
    outValues->vt = VT_ARRAY | VT_VARIANT;
    outValues->parray = values.Detach();
    return allFound ? S_OK : S_FALSE;
  } catch (...) {
    return persist::CaughtHresult();
  }

  HRESULT GetAllProperties(VARIANT* outNames, VARIANT* outValues) override {
    if (!outNames || !outValues) return E_POINTER;
    VariantInit(outNames);
    VariantInit(outValues);
    const PropertyList& properties = List();
    const ULONG count = static_cast<ULONG>(properties.size());
    persist::SafeArrayHolder names(SafeArrayCreateVector(VT_BSTR, 0, count));
    persist::SafeArrayHolder values(SafeArrayCreateVector(VT_VARIANT, 0, count));
    if (!names.Get() || !values.Get()) return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(count); ++i) {
      const Property& property = properties[static_cast<std::size_t>(i)];
      persist::BstrHolder name(property.Name().MakeBSTR());
      if (!name.Get()) return E_OUTOFMEMORY;
      HRESULT hr = SafeArrayPutElement(names.Get(), &i, name.Get());
      if (SUCCEEDED(hr)) hr = SafeArrayPutElement(values.Get(), &i, ValueBits(property));
      if (FAILED(hr)) return hr;
    }
    outNames->vt = VT_ARRAY | VT_BSTR;
    outNames->parray = names.Detach();
    outValues->vt = VT_ARRAY | VT_VARIANT;
    outValues->parray = values.Detach();
    return S_OK;
  }

  HRESULT SetProperty(BSTR name, VARIANT value) override try {
    if (!name || !*name || !ValidValueType(value.vt)) return E_INVALIDARG;
    persist::VariantHolder copy;
    HRESULT hr = VariantCopy(&copy.Get(), &value);
    if (FAILED(hr)) return hr;
    PropertyList* properties = nullptr;
    hr = Writable(properties);
    if (FAILED(hr)) return hr;
    properties->Store(name, std::move(copy));
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

  HRESULT SetProperties(VARIANT names, VARIANT values) override try {
    std::vector<persist::VariantHolder> nameList;
    std::vector<persist::VariantHolder> valueList;
    HRESULT hr = ListFromVariant(names, nameList, true);
    if (SUCCEEDED(hr)) hr = ListFromVariant(values, valueList, false);
    if (FAILED(hr)) return hr;
    if (nameList.size() != valueList.size()) return E_INVALIDARG;
    std::vector<persist::VariantHolder> copies(nameList.size());
    for (std::size_t i = 0; i < nameList.size(); ++i) {
      BSTR name = nameList[i].Get().bstrVal;
      if (!name || !*name || !ValidValueType(valueList[i].Get().vt)) return E_INVALIDARG;
      hr = VariantCopy(&copies[i].Get(), &valueList[i].Get());
      if (FAILED(hr)) return hr;
    }
    if (copies.empty()) return S_OK;
    PropertyList* properties = nullptr;
    hr = Writable(properties);
    if (FAILED(hr)) return hr;
    // Reserve first so that storing cannot fail half-way.
    properties->reserve(properties->size() + copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
      properties->Store(nameList[i].Get().bstrVal, std::move(copies[i]));
    }
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

  HRESULT IsEqual(IPropertySet* other, VARIANT_BOOL* outEqual) override try {
    if (!outEqual) return E_POINTER;
    *outEqual = VARIANT_FALSE;
    if (!other) return S_OK;
    LONG count = 0;
    HRESULT hr = other->get_Count(&count);
    if (FAILED(hr)) return hr;
    if (count != static_cast<LONG>(List().size())) return S_OK;
    for (const Property& property : List()) {
      persist::BstrHolder name(property.Name().MakeBSTR());
      if (!name.Get()) return E_OUTOFMEMORY;
      persist::VariantHolder theirs;
      if (FAILED(other->GetProperty(name.Get(), theirs.Put()))) return S_OK;
      if (!ValuesEqual(property.Value(), theirs.Get())) return S_OK;
    }
    *outEqual = VARIANT_TRUE;
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

  HRESULT RemoveProperty(BSTR name) override try {
    const char16_t* text = NameText(name);
    // A name that is not held changes nothing, so a shared list stays shared.
    if (!m_properties || (!m_properties->HeldOnce() && !List().Find(text))) {
      return kPropertyNotFound;
    }
    PropertyList* properties = nullptr;
    const HRESULT hr = Writable(properties);
    if (FAILED(hr)) return hr;
    if (!properties->Remove(text)) return kPropertyNotFound;
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

  // IClone
  HRESULT Clone(IClone** outCopy) override try {
    if (!outCopy) return E_POINTER;
    *outCopy = nullptr;
    persist::Ref<PropertySet> copy;
    *copy.Put() = new PropertySet();
    if (HoldsObjects()) {
      // Objects are cloned now, so the copy shares no nested set with this one.
      PropertyList copied;
      const HRESULT hr = copied.CopyFrom(List(), true);
      if (FAILED(hr)) return hr;
      copy->m_properties = SharedList::Holding(std::move(copied));
    } else {
      // Plain values: both sets read one list until either changes it.
      copy->m_properties = m_properties;
    }
    copy->m_dirty = true;
    *outCopy = static_cast<IClone*>(copy.Detach());
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

  HRESULT Assign(IClone* source) override try {
    if (!source) return E_POINTER;
    persist::Ref<IPropertySet> set;
    if (FAILED(source->QueryInterface(IID_IPropertySet, set.PutVoid()))) return E_INVALIDARG;
    if (static_cast<IPropertySet*>(this) == set.Get()) return S_OK;
    persist::VariantHolder names;
    persist::VariantHolder values;
    HRESULT hr = set->GetAllProperties(names.Put(), values.Put());
    if (FAILED(hr)) return hr;
    if (names.Get().vt != (VT_ARRAY | VT_BSTR) || values.Get().vt != (VT_ARRAY | VT_VARIANT)) {
      return E_UNEXPECTED;
    }
    PropertyList copied;
    SAFEARRAY* nameArray = names.Get().parray;
    SAFEARRAY* valueArray = values.Get().parray;
    LONG lower = 0;
    LONG upper = -1;
    hr = SafeArrayGetLBound(nameArray, 1, &lower);
    if (SUCCEEDED(hr)) hr = SafeArrayGetUBound(nameArray, 1, &upper);
    if (FAILED(hr)) return hr;
    for (LONG i = lower; i <= upper; ++i) {
      persist::BstrHolder name;
      persist::VariantHolder value;
      hr = SafeArrayGetElement(nameArray, &i, name.Put());
      if (SUCCEEDED(hr)) hr = SafeArrayGetElement(valueArray, &i, value.Put());
      if (FAILED(hr)) return hr;
      persist::VariantHolder copy;
      hr = CloneValue(value.Get(), &copy.Get());
      if (FAILED(hr)) return hr;
      copied.Append(String(NameText(name.Get())), std::move(copy));
    }
    m_properties = SharedList::Holding(std::move(copied));
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

  HRESULT IsEqual(IClone* other, VARIANT_BOOL* outEqual) override {
    if (!outEqual) return E_POINTER;
    *outEqual = VARIANT_FALSE;
    if (!other) return S_OK;
    persist::Ref<IPropertySet> set;
    if (FAILED(other->QueryInterface(IID_IPropertySet, set.PutVoid()))) return S_OK;
    return IsEqual(set.Get(), outEqual);
  }

  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* outIdentical) override {
    return holders::AnswerIsIdentical(static_cast<IPropertySet*>(this), other, outIdentical);
  }

  // IPersistStream
  HRESULT GetClassID(CLSID* outClassId) override {
    if (!outClassId) return E_POINTER;
    *outClassId = CLSID_PropertySet;
    return S_OK;
  }
  HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }

  HRESULT Load(IStream* stream) override try {
    if (!stream) return E_POINTER;
    SHORT version = 0;
    HRESULT hr = StreamReadInt16(stream, &version);
    if (FAILED(hr)) return hr;
    if (version < 1 || version > kStreamVersion) return E_FAIL;
    LONG rawCount = 0;
    hr = StreamReadInt32(stream, &rawCount);
    if (FAILED(hr)) return hr;
    // Each property takes at least a name count and a type word.
    hr = plumbing::CheckCountFits(stream, rawCount, 6);
    if (FAILED(hr)) return hr;
    PropertyList loaded;
    for (LONG i = 0; i < rawCount; ++i) {
      String name;
      hr = StringRead(stream, name);
      if (FAILED(hr)) return hr;
      // A name is kept as a C string: one with a NUL inside would not survive the next save.
      if (name.empty() || name.find(u'\0') != String::npos) return STG_E_DOCFILECORRUPT;
      persist::VariantHolder value;
      hr = StreamReadVariant(stream, value.Put(), PlatformPersistableClasses());
      if (FAILED(hr)) return hr;
      loaded.Store(name.c_str(), std::move(value));
    }
    m_properties = SharedList::Holding(std::move(loaded));
    m_dirty = false;
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

  HRESULT Save(IStream* stream, BOOL clearDirty) override {
    if (!stream) return E_POINTER;
    HRESULT hr = StreamWriteInt16(stream, kStreamVersion);
    const PropertyList& properties = List();
    if (SUCCEEDED(hr)) hr = StreamWriteInt32(stream, static_cast<LONG>(properties.size()));
    for (const Property& property : properties) {
      if (SUCCEEDED(hr)) hr = StringWrite(stream, property.Name());
      if (SUCCEEDED(hr)) hr = StreamWriteVariant(stream, property.Value());
    }
    if (SUCCEEDED(hr) && clearDirty) m_dirty = false;
    return hr;
  }

  HRESULT GetSizeMax(ULARGE_INTEGER* outSize) override {
    if (!outSize) return E_POINTER;
    outSize->QuadPart = 0;
    return E_NOTIMPL;
  }

  // IXMLSerialize
  HRESULT Serialize(IXMLSerializeData* data) override try {
    if (!data) return E_POINTER;
    persist::VariantHolder documentNamespace;
    persist::BstrHolder nsName(SysAllocString(c_xml_doc_ns_property));
    if (!nsName.Get()) return E_OUTOFMEMORY;
    const HRESULT nsResult = data->GetDocumentProperty(nsName.Get(), documentNamespace.Put());
    persist::BstrHolder typeNamespace(nsResult == S_OK && documentNamespace.Get().vt == VT_BSTR &&
                                              documentNamespace.Get().bstrVal
                                          ? SysAllocString(documentNamespace.Get().bstrVal)
                                          : SysAllocString(c_xml_ns_quor));
    persist::BstrHolder typeName(SysAllocString(kXmlTypeName));
    persist::BstrHolder keyName(SysAllocString(kXmlKey));
    persist::BstrHolder valueName(SysAllocString(kXmlValue));
    if (!typeNamespace.Get() || !typeName.Get() || !keyName.Get() || !valueName.Get()) {
      return E_OUTOFMEMORY;
    }
    HRESULT hr = data->SetTypeName(typeName.Get());
    if (SUCCEEDED(hr)) hr = data->SetTypeNamespace(typeNamespace.Get());
    for (const Property& property : List()) {
      if (FAILED(hr)) break;
      persist::BstrHolder name(property.Name().MakeBSTR());
      if (!name.Get()) return E_OUTOFMEMORY;
      hr = data->WriteString(keyName.Get(), name.Get());
      if (SUCCEEDED(hr)) hr = data->WriteVariant(valueName.Get(), property.Value());
    }
    return hr;
  } catch (...) {
    return persist::CaughtHresult();
  }

  HRESULT Deserialize(IXMLSerializeData* data) override try {
    if (!data) return E_POINTER;
    LONG count = 0;
    HRESULT hr = data->GetCount(&count);
    if (FAILED(hr)) return hr;
    PropertyList loaded;
    String pendingKey;
    bool havePendingKey = false;
    for (LONG i = 0; i < count; ++i) {
      persist::BstrHolder childName;
      hr = data->GetName(i, childName.Put());
      if (FAILED(hr)) return hr;
      if (WideCompare(childName.Get(), kXmlKey) == 0) {
        persist::BstrHolder key;
        hr = data->GetString(i, key.Put());
        if (FAILED(hr)) return hr;
        if (!key.Get() || !*key.Get()) return E_FAIL;
        pendingKey = String(key.Get());
        havePendingKey = true;
      } else if (WideCompare(childName.Get(), kXmlValue) == 0) {
        // A value without its key is a broken element.
        if (!havePendingKey) return E_FAIL;
        persist::VariantHolder value;
        hr = data->GetVariant(i, value.Put());
        if (FAILED(hr)) return hr;
        if (!ValidValueType(value.Get().vt)) return DISP_E_BADVARTYPE;
        loaded.Store(pendingKey.c_str(), std::move(value));
        havePendingKey = false;
      }
    }
    if (havePendingKey) return E_FAIL;
    m_properties = SharedList::Holding(std::move(loaded));
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

 private:
  static constexpr const char16_t* kXmlTypeName = u"PropertySet";
  static constexpr const char16_t* kXmlKey = u"Key";
  static constexpr const char16_t* kXmlValue = u"Value";

  const Property* Find(const char16_t* name) const { return List().Find(name); }

  const PropertyList& List() const {
    static const PropertyList s_empty;
    return m_properties ? m_properties->list : s_empty;
  }

  // The list this set may change: copied first while a clone still shares it.
  HRESULT Writable(PropertyList*& outList) {
    outList = nullptr;
    if (!m_properties) {
      m_properties = SharedList::Holding(PropertyList());
    } else if (!m_properties->HeldOnce()) {
      PropertyList own;
      const HRESULT hr = own.CopyFrom(m_properties->list, false);
      if (FAILED(hr)) return hr;
      m_properties = SharedList::Holding(std::move(own));
    }
    outList = &m_properties->list;
    return S_OK;
  }

  // True when a value is an object, which a clone must clone rather than share.
  bool HoldsObjects() const {
    for (const Property& property : List()) {
      if (IsObject(property.Value())) return true;
    }
    return false;
  }

  // Shared with clones as long as neither changes it (a shared list holds no objects); null
  // for a set that never held anything.
  persist::Ref<SharedList> m_properties;
  bool m_dirty = false;
};

}  // namespace

IClassFactory* PropertySetFactory() { return ComponentFactory<PropertySet>::Get(); }

}  // namespace ltv::platform
