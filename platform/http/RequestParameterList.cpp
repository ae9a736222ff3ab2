// RequestParameterList: the fields of one request, kept as texts in the order added.
#include <charconv>
#include <vector>

#include "platform/com/ComponentObject.h"
#include "platform/data/IJsonObject.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpFactories.h"
#include "platform/http/HttpHolders.h"
#include "platform/http/IRequestParameterList.h"

namespace ltv::platform {

using namespace http;

namespace {

// The fields; numbers in their shortest round-trip text, booleans "true"/"false".
class RequestParameterList final
    : public ComponentObject<RequestParameterList, IRequestParameterList> {
 public:
  // Valid indexes for GetField run from 0 to this count less one. Names are not unique: adding one
  // twice gives two fields.
  HRESULT get_Count(LONG* outCount) override {
    if (!outCount) return E_POINTER;
    *outCount = static_cast<LONG>(m_fields.size());
    return S_OK;
  }
  HRESULT AddString(BSTR name, BSTR value) override { return Add(name, TextOf(value)); }
  HRESULT AddDouble(BSTR name, DOUBLE value) override {
    // The shortest text that reads back as the same double fits easily: 0.1 becomes "0.1".
    // std::to_chars ignores the locale, so the decimal separator is a point everywhere, and it
    // writes no terminating null, hence the explicit length.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) return E_INVALIDARG;
    return Add(name, Utf8ToUtf16(std::string_view(buffer, result.ptr - buffer)));
  }
  HRESULT AddLong(BSTR name, LONG value) override {
    const std::string text = std::to_string(value);
    // Digits and a minus sign are ASCII, so widening each char is a correct conversion to UTF-16.
    return Add(name, std::u16string(text.begin(), text.end()));
  }
  HRESULT AddBoolean(BSTR name, VARIANT_BOOL value) override {
    return Add(name, value ? u"true" : u"false");
  }
  HRESULT AddJsonObject(BSTR name, IJsonObject* value) override {
    if (!value) return E_POINTER;
    BstrHolder text;
    // The object is turned into text now, so later changes to it do not affect the field.
    const HRESULT hr = value->ToText(0, text.Put());
    if (FAILED(hr)) return hr;
    return Add(name, text.Text());
  }
  HRESULT GetField(LONG index, BSTR* outName, BSTR* outValue) override {
    if (!outName || !outValue) return E_POINTER;
    *outName = nullptr;
    *outValue = nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= m_fields.size()) return E_INVALIDARG;
    // Both copies are made before either output is set. If one allocation fails, the holders free
    // whatever was made and the caller sees two nulls.
    BstrHolder name(m_fields[index].first);
    BstrHolder value(m_fields[index].second);
    if (!name.Get() || !value.Get()) return E_OUTOFMEMORY;
    *outName = name.Detach();
    *outValue = value.Detach();
    return S_OK;
  }

  // Direct access for ReadParameterFields, without a BSTR copy per field. The reference is valid
  // only while the list object lives.
  const std::vector<std::pair<std::u16string, std::u16string>>& Fields() const { return m_fields; }

 private:
  HRESULT Add(BSTR name, std::u16string value) try {
    m_fields.emplace_back(TextOf(name), std::move(value));
    return S_OK;
  } catch (...) {
    return HresultFromException();
  }

  std::vector<std::pair<std::u16string, std::u16string>> m_fields;
};

}  // namespace

IClassFactory* RequestParameterListFactory() {
  return ComponentFactory<RequestParameterList>::Get();
}

// A shortcut for lists of this file's own class. It returns false for null or another
// implementation, leaving `out` untouched; the caller then has to go through get_Count and
// GetField. Fields are appended, so existing entries in `out` stay.
bool ReadParameterFields(IRequestParameterList* list,
                         std::vector<std::pair<std::string, std::string>>* out) {
  const auto* ours = dynamic_cast<const RequestParameterList*>(list);
  if (!ours) return false;
  for (const auto& [name, value] : ours->Fields()) {
    out->emplace_back(Utf8Of(name), Utf8Of(value));
  }
  return true;
}

}  // namespace ltv::platform
