// PropertySet: named VARIANT values in insertion order, names matched without regard to case.
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/com/IClone.h"
#include "platform/com/VarTypes.h"
#include "platform/data/DataComponents.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/Persist.h"
#include "platform/data/PersistHolders.h"
#include "platform/data/StreamPlumbing.h"
#include "platform/xml/IXMLSerialize.h"
#include "platform/xml/IXMLSerializeData.h"
#include "platform/xml/XmlNamespaceUtil.h"

namespace ltv::platform {

namespace {

// One named value; the VARIANT is owned.
struct Property {
  String name;
  std::unique_ptr<persist::VariantHolder> value;
};
using PropertyList = std::vector<Property>;

}  // namespace

// The version of the stream form this class writes; newer forms are refused.
static constexpr SHORT kStreamVersion = 1;

static const char16_t* NameText(BSTR name) { return name ? name : u""; }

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
class PropertySet final
    : public ComponentObject<PropertySet, IPropertySet, IClone, IPersistStream, IXMLSerialize> {
 public:
  HRESULT get_Count(LONG* outCount) override {
    if (!outCount) return E_POINTER;
    *outCount = static_cast<LONG>(m_properties.size());
    return S_OK;
  }

  HRESULT GetProperty(BSTR name, VARIANT* outValue) override {
    if (!outValue) return E_POINTER;
    VariantInit(outValue);
    const Property* found = Find(NameText(name));
    if (!found) return kPropertyNotFound;
    return VariantCopy(outValue, &found->value->Get());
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
      hr = SafeArrayPutElement(values.Get(), &i, &found->value->Get());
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
    const ULONG count = static_cast<ULONG>(m_properties.size());
    persist::SafeArrayHolder names(SafeArrayCreateVector(VT_BSTR, 0, count));
    persist::SafeArrayHolder values(SafeArrayCreateVector(VT_VARIANT, 0, count));
    if (!names.Get() || !values.Get()) return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(count); ++i) {
      const Property& property = m_properties[static_cast<std::size_t>(i)];
      persist::BstrHolder name(property.name.MakeBSTR());
      if (!name.Get()) return E_OUTOFMEMORY;
      HRESULT hr = SafeArrayPutElement(names.Get(), &i, name.Get());
      if (SUCCEEDED(hr)) hr = SafeArrayPutElement(values.Get(), &i, &property.value->Get());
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
    auto copy = std::make_unique<persist::VariantHolder>();
    const HRESULT hr = VariantCopy(copy->Put(), &value);
    if (FAILED(hr)) return hr;
    Store(name, std::move(copy));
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
    std::vector<std::unique_ptr<persist::VariantHolder>> copies;
    for (std::size_t i = 0; i < nameList.size(); ++i) {
      BSTR name = nameList[i].Get().bstrVal;
      if (!name || !*name || !ValidValueType(valueList[i].Get().vt)) return E_INVALIDARG;
      copies.push_back(std::make_unique<persist::VariantHolder>());
      hr = VariantCopy(copies.back()->Put(), &valueList[i].Get());
      if (FAILED(hr)) return hr;
    }
    // Reserve first so that storing cannot fail half-way.
    m_properties.reserve(m_properties.size() + copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
      Store(nameList[i].Get().bstrVal, std::move(copies[i]));
    }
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
    if (count != static_cast<LONG>(m_properties.size())) return S_OK;
    for (const Property& property : m_properties) {
      persist::BstrHolder name(property.name.MakeBSTR());
      if (!name.Get()) return E_OUTOFMEMORY;
      persist::VariantHolder theirs;
      if (FAILED(other->GetProperty(name.Get(), theirs.Put()))) return S_OK;
      if (!ValuesEqual(property.value->Get(), theirs.Get())) return S_OK;
    }
    *outEqual = VARIANT_TRUE;
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

  HRESULT RemoveProperty(BSTR name) override {
    for (auto it = m_properties.begin(); it != m_properties.end(); ++it) {
      if (WideCompareNoCase(it->name.c_str(), NameText(name)) == 0) {
        m_properties.erase(it);
        m_dirty = true;
        return S_OK;
      }
    }
    return kPropertyNotFound;
  }

  // IClone
  HRESULT Clone(IClone** outCopy) override try {
    if (!outCopy) return E_POINTER;
    *outCopy = nullptr;
    persist::Ref<PropertySet> copy;
    *copy.Put() = new PropertySet();
    HRESULT hr = copy->CopyFrom(*this);
    if (FAILED(hr)) return hr;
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
      auto copy = std::make_unique<persist::VariantHolder>();
      hr = CloneValue(value.Get(), copy->Put());
      if (FAILED(hr)) return hr;
      copied.push_back(Property{String(NameText(name.Get())), std::move(copy)});
    }
    m_properties = std::move(copied);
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
      auto value = std::make_unique<persist::VariantHolder>();
      hr = StreamReadVariant(stream, value->Put(), PlatformPersistableClasses());
      if (FAILED(hr)) return hr;
      StoreInto(loaded, name.c_str(), std::move(value));
    }
    m_properties = std::move(loaded);
    m_dirty = false;
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

  HRESULT Save(IStream* stream, BOOL clearDirty) override {
    if (!stream) return E_POINTER;
    HRESULT hr = StreamWriteInt16(stream, kStreamVersion);
    if (SUCCEEDED(hr)) hr = StreamWriteInt32(stream, static_cast<LONG>(m_properties.size()));
    for (const Property& property : m_properties) {
      if (SUCCEEDED(hr)) hr = StringWrite(stream, property.name);
      if (SUCCEEDED(hr)) hr = StreamWriteVariant(stream, property.value->Get());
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
    for (const Property& property : m_properties) {
      if (FAILED(hr)) break;
      persist::BstrHolder name(property.name.MakeBSTR());
      if (!name.Get()) return E_OUTOFMEMORY;
      hr = data->WriteString(keyName.Get(), name.Get());
      if (SUCCEEDED(hr)) hr = data->WriteVariant(valueName.Get(), property.value->Get());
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
        auto value = std::make_unique<persist::VariantHolder>();
        hr = data->GetVariant(i, value->Put());
        if (FAILED(hr)) return hr;
        if (!ValidValueType(value->Get().vt)) return DISP_E_BADVARTYPE;
        StoreInto(loaded, pendingKey.c_str(), std::move(value));
        havePendingKey = false;
      }
    }
    if (havePendingKey) return E_FAIL;
    m_properties = std::move(loaded);
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

 private:
  static constexpr const char16_t* kXmlTypeName = u"PropertySet";
  static constexpr const char16_t* kXmlKey = u"Key";
  static constexpr const char16_t* kXmlValue = u"Value";

  const Property* Find(const char16_t* name) const {
    for (const Property& property : m_properties) {
      if (WideCompareNoCase(property.name.c_str(), name) == 0) return &property;
    }
    return nullptr;
  }

  static void StoreInto(PropertyList& list, const char16_t* name,
                        std::unique_ptr<persist::VariantHolder> value) {
    for (Property& property : list) {
      if (WideCompareNoCase(property.name.c_str(), name) == 0) {
        property.value = std::move(value);
        return;
      }
    }
    list.push_back(Property{String(name), std::move(value)});
  }

  void Store(const char16_t* name, std::unique_ptr<persist::VariantHolder> value) {
    StoreInto(m_properties, name, std::move(value));
    m_dirty = true;
  }

  HRESULT CopyFrom(const PropertySet& source) {
    PropertyList copied;
    copied.reserve(source.m_properties.size());
    for (const Property& property : source.m_properties) {
      auto copy = std::make_unique<persist::VariantHolder>();
      const HRESULT hr = CloneValue(property.value->Get(), copy->Put());
      if (FAILED(hr)) return hr;
      copied.push_back(Property{property.name, std::move(copy)});
    }
    m_properties = std::move(copied);
    m_dirty = true;
    return S_OK;
  }

  PropertyList m_properties;
  bool m_dirty = false;
};

}  // namespace

IClassFactory* PropertySetFactory() { return ComponentFactory<PropertySet>::Get(); }

}  // namespace ltv::platform
