// StringList: an ordered list of texts, with copies, a stream form and an XML form.
#include "platform/data/StringList.h"

#include <string>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/com/Holders.h"
#include "platform/com/IClone.h"
#include "platform/core/String.h"
#include "platform/data/IPersistStream.h"
#include "platform/data/Persist.h"
#include "platform/data/StreamPlumbing.h"
#include "platform/xml/IXMLSerialize.h"
#include "platform/xml/IXMLSerializeData.h"
#include "platform/xml/XmlNamespaceUtil.h"

namespace ltv::platform {

namespace {

// The stream form: version (32-bit, 1), count (32-bit), then each text in the stream string
// form of Persist.h.
constexpr LONG kStreamVersion = 1;
// The smallest stream string form: its 32-bit length.
constexpr ULONGLONG kMinStringBytes = 4;
// The XML form: the element "StringList" in the document namespace, one text child "String"
// per text, in order.
constexpr const char16_t* kXmlTypeName = u"StringList";
constexpr const char16_t* kXmlItemName = u"String";

// Keeps the texts as std::u16string and turns them into BSTRs only at the interface. Assign, Load
// and Deserialize fill a local vector first and swap it in last, so a failure halfway leaves the
// old texts and the dirty flag as they were. Methods that may throw end in a catch that turns the
// exception into an HRESULT, since none may cross a COM call.
class StringList final
    : public ComponentObject<StringList, IStringList, IClone, IPersistStream, IXMLSerialize> {
 public:
  HRESULT Count(LONG* outCount) override {
    if (!outCount) return E_POINTER;
    *outCount = static_cast<LONG>(m_items.size());
    return S_OK;
  }

  // The caller owns the returned BSTR. An empty text comes back as a BSTR of length zero, so a
  // null result can be read as a failed allocation.
  HRESULT Element(LONG index, BSTR* outText) override {
    if (!outText) return E_POINTER;
    *outText = nullptr;
    if (!InRange(index)) return E_INVALIDARG;
    const std::u16string& item = m_items[index];
    *outText = SysAllocStringLen(item.data(), static_cast<UINT>(item.size()));
    return *outText ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT Replace(LONG index, BSTR text) override try {
    if (!InRange(index)) return E_INVALIDARG;
    // The copy is made before the element is touched; if it throws, the old text stays and the
    // list is not marked dirty.
    m_items[index] = Text(text);
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return holders::CaughtHresult();
  }

  HRESULT Remove(LONG index) override try {
    if (!InRange(index)) return E_INVALIDARG;
    // Later texts move down by one, so a caller removing several by index should go from the
    // highest to the lowest.
    m_items.erase(m_items.begin() + index);
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return holders::CaughtHresult();
  }

  HRESULT RemoveAll() override {
    m_items.clear();
    m_dirty = true;
    return S_OK;
  }

  HRESULT Add(BSTR text) override try {
    m_items.push_back(Text(text));
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return holders::CaughtHresult();
  }

  HRESULT Insert(LONG index, BSTR text) override try {
    // Unlike InRange, this lets index equal the size, which appends. With 3 texts, Insert takes 0
    // to 3 while Replace and Remove take 0 to 2.
    if (index < 0 || static_cast<std::size_t>(index) > m_items.size()) return E_INVALIDARG;
    m_items.insert(m_items.begin() + index, Text(text));
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return holders::CaughtHresult();
  }

  // IClone
  HRESULT Clone(IClone** outCopy) override {
    if (!outCopy) return E_POINTER;
    *outCopy = nullptr;
    holders::Ref<IClone> copy;
    // The copy is a new component from the same factory, filled through its own Assign. It
    // therefore starts out dirty, whatever the state of this list. Until Detach the holder owns
    // it, and on failure the caller keeps the null set above.
    HRESULT hr = StringListFactory()->CreateInstance(nullptr, IID_IClone, copy.PutVoid());
    if (SUCCEEDED(hr)) hr = copy->Assign(this);
    if (FAILED(hr)) return hr;
    *outCopy = copy.Detach();
    return S_OK;
  }

  HRESULT Assign(IClone* source) override try {
    if (!source) return E_POINTER;
    // Collecting into a separate vector also makes assigning a list to itself work, as the source
    // is read in full before m_items changes.
    std::vector<std::u16string> items;
    const HRESULT hr = ItemsOf(source, items);
    if (FAILED(hr)) return hr;
    m_items.swap(items);
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return holders::CaughtHresult();
  }

  // Equal when the other is a list of the same texts in the same order.
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* outEqual) override try {
    if (!outEqual) return E_POINTER;
    *outEqual = VARIANT_FALSE;
    // Comparing with nothing is a valid question with the answer "not equal", not an error.
    if (!other) return S_OK;
    std::vector<std::u16string> items;
    // An object that is no string list, or one that fails while being read, also counts as unequal
    // and the call still succeeds.
    if (SUCCEEDED(ItemsOf(other, items)) && items == m_items) *outEqual = VARIANT_TRUE;
    return S_OK;
  } catch (...) {
    return holders::CaughtHresult();
  }

  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* outIdentical) override {
    return holders::AnswerIsIdentical(static_cast<IStringList*>(this), other, outIdentical);
  }

  HRESULT GetClassID(CLSID* outClassId) override {
    if (!outClassId) return E_POINTER;
    *outClassId = CLSID_StringList;
    return S_OK;
  }

  // S_FALSE is a success code too, so callers must compare with S_OK; SUCCEEDED would be true for
  // both answers.
  HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }

  HRESULT Load(IStream* stream) override try {
    if (!stream) return E_POINTER;
    LONG version = 0;
    LONG count = 0;
    HRESULT hr = StreamReadInt32(stream, &version);
    if (FAILED(hr)) return hr;
    if (version < 1 || version > kStreamVersion) return STG_E_OLDFORMAT;
    hr = StreamReadInt32(stream, &count);
    if (FAILED(hr)) return hr;
    // The count comes from the stream and sizes the reserve below, so it is first checked against
    // the bytes available, at 4 or more per text.
    hr = plumbing::CheckCountFits(stream, count, kMinStringBytes);
    if (FAILED(hr)) return hr;
    std::vector<std::u16string> items;
    items.reserve(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
      String text;
      hr = StringRead(stream, text);
      if (FAILED(hr)) return hr;
      items.push_back(std::move(text));
    }
    m_items.swap(items);
    // A loaded list matches its stream and so starts unchanged, whereas Assign and Deserialize
    // mark the list dirty.
    m_dirty = false;
    return S_OK;
  } catch (...) {
    return holders::CaughtHresult();
  }

  HRESULT Save(IStream* stream, BOOL clearDirty) override try {
    if (!stream) return E_POINTER;
    HRESULT hr = StreamWriteInt32(stream, kStreamVersion);
    if (SUCCEEDED(hr)) hr = StreamWriteInt32(stream, static_cast<LONG>(m_items.size()));
    for (std::size_t i = 0; SUCCEEDED(hr) && i < m_items.size(); ++i) {
      hr = StringWrite(stream, m_items[i]);
    }
    if (FAILED(hr)) return hr;
    // The flag is cleared only after every text was written, and only on request, so saving a side
    // copy can leave the list marked as changed.
    if (clearDirty) m_dirty = false;
    return S_OK;
  } catch (...) {
    return holders::CaughtHresult();
  }

  HRESULT GetSizeMax(ULARGE_INTEGER* outSize) override {
    if (!outSize) return E_POINTER;
    // 8 bytes are the version and the count. Each text then adds its 4-byte length and 2 bytes per
    // UTF-16 unit: for "ab" and an empty text, 8 + (4 + 4) + 4 = 20.
    ULONGLONG size = 8;
    for (const std::u16string& item : m_items) size += kMinStringBytes + item.size() * 2;
    outSize->QuadPart = size;
    return S_OK;
  }

  // IXMLSerialize
  HRESULT Serialize(IXMLSerializeData* data) override try {
    if (!data) return E_POINTER;
    holders::BstrHolder typeNamespace(XmlNamespaceUtil::GetDocumentNamespace(data).MakeBSTR());
    holders::BstrHolder typeName(SysAllocString(kXmlTypeName));
    holders::BstrHolder itemName(SysAllocString(kXmlItemName));
    // All fixed strings are checked before the first call that sets anything on data.
    if (!typeNamespace.Get() || !typeName.Get() || !itemName.Get()) return E_OUTOFMEMORY;
    HRESULT hr = data->SetTypeName(typeName.Get());
    if (SUCCEEDED(hr)) hr = data->SetTypeNamespace(typeNamespace.Get());
    for (std::size_t i = 0; SUCCEEDED(hr) && i < m_items.size(); ++i) {
      holders::BstrHolder text(
          SysAllocStringLen(m_items[i].data(), static_cast<UINT>(m_items[i].size())));
      if (!text.Get()) return E_OUTOFMEMORY;
      hr = data->WriteString(itemName.Get(), text.Get());
    }
    return hr;
  } catch (...) {
    return holders::CaughtHresult();
  }

  // Every "String" child in order, in any letter case (a catalog answer's "ArrayOfString" holds
  // "string" children); other children are not looked at. A child that cannot be read leaves the
  // list unchanged.
  HRESULT Deserialize(IXMLSerializeData* data) override try {
    if (!data) return E_POINTER;
    LONG count = 0;
    HRESULT hr = data->GetCount(&count);
    if (FAILED(hr)) return hr;
    std::vector<std::u16string> items;
    for (LONG i = 0; i < count; ++i) {
      holders::BstrHolder childName;
      hr = data->GetName(i, childName.Put());
      if (FAILED(hr)) return hr;
      if (WideCompareNoCase(childName.Get() ? childName.Get() : u"", kXmlItemName) != 0) continue;
      holders::BstrHolder text;
      hr = data->GetString(i, text.Put());
      if (FAILED(hr)) return hr;
      items.push_back(text.Text());
    }
    // When no child matches, the list becomes empty and the call succeeds.
    m_items.swap(items);
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return holders::CaughtHresult();
  }

 private:
  // The texts of another list; E_INVALIDARG when it is none.
  static HRESULT ItemsOf(IUnknown* object, std::vector<std::u16string>& outItems) {
    holders::Ref<IStringList> list;
    // Reading goes through the interface, not a cast to this class, so any implementation of
    // IStringList can be the source. The object must not be null; Assign and IsEqual check that
    // first.
    if (FAILED(object->QueryInterface(IID_IStringList, list.PutVoid()))) return E_INVALIDARG;
    LONG count = 0;
    HRESULT hr = list->Count(&count);
    if (FAILED(hr)) return hr;
    outItems.clear();
    // A negative count reserves nothing, and the loop below then does not run.
    outItems.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (LONG i = 0; i < count; ++i) {
      holders::BstrHolder text;
      hr = list->Element(i, text.Put());
      if (FAILED(hr)) return hr;
      outItems.push_back(text.Text());
    }
    return S_OK;
  }

  // A null BSTR becomes an empty text. The length comes from the BSTR itself, so zero characters
  // inside the text are kept.
  static std::u16string Text(BSTR text) {
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
  }
  bool InRange(LONG index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_items.size();
  }

  std::vector<std::u16string> m_items;
  // Set by each change to the list; cleared by Load, and by Save when asked.
  bool m_dirty = false;
};

}  // namespace

IClassFactory* StringListFactory() { return ComponentFactory<StringList>::Get(); }

}  // namespace ltv::platform
