// StringList: an ordered list of texts, persisted through IPersistStream.
#include "platform/data/StringList.h"

#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/com/Holders.h"
#include "platform/core/String.h"
#include "platform/data/IPersistStream.h"
#include "platform/data/Persist.h"
#include "platform/data/StreamPlumbing.h"
#include "platform/xml/IXMLSerialize.h"
#include "platform/xml/IXMLSerializeData.h"

#include <string>
#include <vector>

namespace ltv::platform {

namespace {

// The stream form: version (32-bit, 1), count (32-bit), then each text in the stream string
// form of Persist.h.
constexpr LONG kStreamVersion = 1;
// The smallest stream string form: its 32-bit length.
constexpr ULONGLONG kMinStringBytes = 4;

class StringList final
    : public ComponentObject<StringList, IStringList, IPersistStream, IXMLSerialize> {
 public:
  HRESULT Count(LONG* outCount) override {
    if (!outCount) return E_POINTER;
    *outCount = static_cast<LONG>(m_items.size());
    return S_OK;
  }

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
    m_items[index] = Text(text);
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return holders::CaughtHresult();
  }

  HRESULT Remove(LONG index) override try {
    if (!InRange(index)) return E_INVALIDARG;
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
    if (index < 0 || static_cast<std::size_t>(index) > m_items.size()) return E_INVALIDARG;
    m_items.insert(m_items.begin() + index, Text(text));
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return holders::CaughtHresult();
  }

  HRESULT GetClassID(CLSID* outClassId) override {
    if (!outClassId) return E_POINTER;
    *outClassId = CLSID_StringList;
    return S_OK;
  }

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
    if (clearDirty) m_dirty = false;
    return S_OK;
  } catch (...) {
    return holders::CaughtHresult();
  }

  // The XML form "ArrayOfString": one "String" element per text, in order.
  HRESULT Serialize(IXMLSerializeData* data) override try {
    if (!data) return E_POINTER;
    holders::BstrHolder type(SysAllocString(u"ArrayOfString"));
    holders::BstrHolder name(SysAllocString(u"String"));
    if (!type.Get() || !name.Get()) return E_OUTOFMEMORY;
    HRESULT hr = data->SetTypeName(type.Get());
    for (std::size_t i = 0; SUCCEEDED(hr) && i < m_items.size(); ++i) {
      holders::BstrHolder text(
          SysAllocStringLen(m_items[i].data(), static_cast<UINT>(m_items[i].size())));
      hr = text.Get() ? data->WriteString(name.Get(), text.Get()) : E_OUTOFMEMORY;
    }
    return hr;
  } catch (...) {
    return holders::CaughtHresult();
  }

  // Reads every child as a text, replacing the list.
  HRESULT Deserialize(IXMLSerializeData* data) override try {
    if (!data) return E_POINTER;
    LONG count = 0;
    HRESULT hr = data->GetCount(&count);
    if (FAILED(hr)) return hr;
    std::vector<std::u16string> items;
    items.reserve(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
      holders::BstrHolder text;
      hr = data->GetString(i, text.Put());
      if (FAILED(hr)) return hr;
      items.push_back(Text(text.Get()));
    }
    m_items.swap(items);
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return holders::CaughtHresult();
  }

  HRESULT GetSizeMax(ULARGE_INTEGER* outSize) override {
    if (!outSize) return E_POINTER;
    ULONGLONG size = 8;
    for (const std::u16string& item : m_items) size += kMinStringBytes + item.size() * 2;
    outSize->QuadPart = size;
    return S_OK;
  }

 private:
  static std::u16string Text(BSTR text) {
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
  }
  bool InRange(LONG index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_items.size();
  }

  std::vector<std::u16string> m_items;
  bool m_dirty = false;
};

}  // namespace

IClassFactory* StringListFactory() { return ComponentFactory<StringList>::Get(); }

}  // namespace ltv::platform
