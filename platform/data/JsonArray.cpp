// JsonArray: the IJsonArray handle over an array node of the JSON tree.
#include "platform/com/ComponentObject.h"
#include "platform/data/IJsonSerialize.h"
#include "platform/data/JsonComponents.h"
#include "platform/data/JsonDocument.h"
#include "platform/data/JsonErrors.h"

#include <cmath>

namespace ltv::platform {

namespace {

constexpr char16_t kSource[] = u"JsonArray";

// A handle over one array node; several handles may share a node.
class JsonArray final : public ComponentObject<JsonArray, IJsonArray> {
 public:
  JsonArray() : m_node(std::make_shared<json::ArrayNode>()) {}
  explicit JsonArray(std::shared_ptr<json::ArrayNode> node) : m_node(std::move(node)) {}

  const std::shared_ptr<json::ArrayNode>& Node() const { return m_node; }

  HRESULT get_Count(LONG* outCount) override {
    if (!outCount) return E_POINTER;
    *outCount = static_cast<LONG>(m_node->elements.size());
    return S_OK;
  }

  HRESULT GetLong(LONG index, LONG* outValue, VARIANT_BOOL* outFound) override try {
    return ReadScalar(index, outValue, outFound, [outValue](const json::Value& value) {
      return json::ReadLong(value, *outValue);
    });
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetString(LONG index, BSTR* outValue, VARIANT_BOOL* outFound) override try {
    return Read(index, outValue, outFound, [outValue](const json::Value& value, bool& found) {
      return json::DeliverString(value, outValue, found);
    });
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetObject(LONG index, IJsonObject** outValue, VARIANT_BOOL* outFound) override try {
    return Read(index, outValue, outFound, [outValue](const json::Value& value, bool& found) {
      return json::DeliverObject(value, outValue, found);
    });
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetBoolean(LONG index, VARIANT_BOOL* outValue, VARIANT_BOOL* outFound) override try {
    return ReadScalar(index, outValue, outFound, [outValue](const json::Value& value) {
      return json::ReadBoolean(value, *outValue);
    });
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetDouble(LONG index, DOUBLE* outValue, VARIANT_BOOL* outFound) override try {
    return ReadScalar(index, outValue, outFound, [outValue](const json::Value& value) {
      return json::ReadDouble(value, *outValue);
    });
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetArray(LONG index, IJsonArray** outValue, VARIANT_BOOL* outFound) override try {
    return Read(index, outValue, outFound, [outValue](const json::Value& value, bool& found) {
      return json::DeliverArray(value, outValue, found);
    });
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetElement(LONG index, VARIANT* outValue) override try {
    if (!outValue) return E_POINTER;
    VariantInit(outValue);
    if (!InRange(index)) return E_INVALIDARG;
    return json::ToVariant(m_node->elements[index], outValue);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddString(BSTR value) override try {
    return Append(json::ToUtf8(value));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddBoolean(VARIANT_BOOL value) override try {
    return Append(value != VARIANT_FALSE);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddLong(LONG value) override try {
    return Append(static_cast<std::int64_t>(value));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddDouble(DOUBLE value) override try {
    if (!std::isfinite(value)) return E_INVALIDARG;
    return Append(value);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddVariant(VARIANT value) override try {
    json::Value converted;
    const HRESULT hr = json::FromVariant(value, converted);
    if (FAILED(hr)) return hr;
    return AppendContainer(std::move(converted));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddObject(IJsonObject* value) override try {
    if (!value) return E_POINTER;
    HRESULT hr = S_OK;
    auto node = json::NodeOf(value, hr);
    if (!node) return hr;
    return AppendContainer(json::Value(std::move(node)));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddArray(IJsonArray* value) override try {
    if (!value) return E_POINTER;
    HRESULT hr = S_OK;
    auto node = json::NodeOf(value, hr);
    if (!node) return hr;
    return AppendContainer(json::Value(std::move(node)));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddNewObject(IJsonObject** outObject) override try {
    if (!outObject) return E_POINTER;
    *outObject = nullptr;
    auto node = std::make_shared<json::ObjectNode>();
    IJsonObject* handle = nullptr;
    const HRESULT hr = json::MakeObjectHandle(node, &handle);
    if (FAILED(hr)) return hr;
    m_node->elements.emplace_back(std::move(node));
    *outObject = handle;
    return S_OK;
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddNewArray(IJsonArray** outArray) override try {
    if (!outArray) return E_POINTER;
    *outArray = nullptr;
    auto node = std::make_shared<json::ArrayNode>();
    IJsonArray* handle = nullptr;
    const HRESULT hr = json::MakeArrayHandle(node, &handle);
    if (FAILED(hr)) return hr;
    m_node->elements.emplace_back(std::move(node));
    *outArray = handle;
    return S_OK;
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT Parse(BSTR text) override try {
    json::Value root;
    std::u16string error;
    const HRESULT hr = json::Parse(json::ToUtf8(text), root, error);
    if (FAILED(hr)) return json::ReportJsonError(hr, IID_IJsonArray, kSource, error);
    auto* parsed = std::get_if<std::shared_ptr<json::ArrayNode>>(&root);
    if (!parsed) {
      return json::ReportJsonError(E_JSON_WRONG_KIND, IID_IJsonArray, kSource,
                                   u"The JSON text is not an array.");
    }
    m_node->elements.swap((*parsed)->elements);
    return S_OK;
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT ToText(LONG option, BSTR* outText) override try {
    return json::TextOf(json::Value(m_node), option, outText);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddSerializable(IUnknown* element) override try {
    if (!element) return E_POINTER;
    IJSONObjectSerialize* serialize = nullptr;
    HRESULT hr = element->QueryInterface(IID_IJSONObjectSerialize,
                                         reinterpret_cast<void**>(&serialize));
    if (FAILED(hr)) return hr;
    auto node = std::make_shared<json::ObjectNode>();
    IJsonObject* target = nullptr;
    hr = json::MakeObjectHandle(node, &target);
    if (SUCCEEDED(hr)) {
      hr = serialize->Serialize(target);
      target->Release();
    }
    serialize->Release();
    if (FAILED(hr)) return hr;
    return AppendContainer(json::Value(std::move(node)));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddSerializableArray(IUnknown* element) override try {
    if (!element) return E_POINTER;
    IJSONArraySerialize* serialize = nullptr;
    HRESULT hr = element->QueryInterface(IID_IJSONArraySerialize,
                                         reinterpret_cast<void**>(&serialize));
    if (FAILED(hr)) return hr;
    auto node = std::make_shared<json::ArrayNode>();
    IJsonArray* target = nullptr;
    hr = json::MakeArrayHandle(node, &target);
    if (SUCCEEDED(hr)) {
      hr = serialize->Serialize(target);
      target->Release();
    }
    serialize->Release();
    if (FAILED(hr)) return hr;
    return AppendContainer(json::Value(std::move(node)));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetSerializableByType(LONG, BSTR, IUnknown** outObject,
                                VARIANT_BOOL* outFound) override {
    if (outObject) *outObject = nullptr;
    if (outFound) *outFound = VARIANT_FALSE;
    return E_NOTIMPL;
  }

  HRESULT GetSerializable(LONG index, IUnknown** outObject, VARIANT_BOOL* outFound) override try {
    IJsonObject* object = nullptr;
    const HRESULT hr = GetObject(index, &object, outFound);
    if (outObject) *outObject = object;
    return hr;
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetSerializableArray(LONG index, BSTR, IUnknown** outObject,
                               VARIANT_BOOL* outFound) override try {
    IJsonArray* array = nullptr;
    const HRESULT hr = GetArray(index, &array, outFound);
    if (outObject) *outObject = array;
    return hr;
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT Remove(LONG index) override try {
    if (!InRange(index)) return E_INVALIDARG;
    json::Value removed = std::move(m_node->elements[index]);
    m_node->elements.erase(m_node->elements.begin() + index);
    return S_OK;
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddInt64(LONGLONG value) override try {
    return Append(static_cast<std::int64_t>(value));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddNull() override try {
    return Append(json::Null{});
  } catch (...) {
    return json::CaughtHresult();
  }

 private:
  bool InRange(LONG index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_node->elements.size();
  }

  template <class T>
  HRESULT Append(T&& value) {
    m_node->elements.emplace_back(std::forward<T>(value));
    return S_OK;
  }

  // Appends a value that may be an object or array node, refusing one that holds this array.
  HRESULT AppendContainer(json::Value value) {
    if (json::Contains(value, m_node.get())) return E_INVALIDARG;
    return Append(std::move(value));
  }

  // Lets `deliver` hand out the element at `index`: (value, out found) -> HRESULT.
  template <class Out, class Deliver>
  HRESULT Read(LONG index, Out* outValue, VARIANT_BOOL* outFound, Deliver deliver) {
    if (!outValue || !outFound) return E_POINTER;
    *outFound = VARIANT_FALSE;
    if (!InRange(index)) return E_INVALIDARG;
    bool found = false;
    const HRESULT hr = deliver(m_node->elements[index], found);
    if (FAILED(hr)) return hr;
    *outFound = found ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  // The same for values that need no allocation: read(value) -> bool.
  template <class Out, class ReadValue>
  HRESULT ReadScalar(LONG index, Out* outValue, VARIANT_BOOL* outFound, ReadValue read) {
    return Read(index, outValue, outFound, [&read](const json::Value& value, bool& found) {
      found = read(value);
      return S_OK;
    });
  }

  std::shared_ptr<json::ArrayNode> m_node;
};

}  // namespace

IClassFactory* JsonArrayFactory() { return ComponentFactory<JsonArray>::Get(); }

namespace json {

HRESULT MakeArrayHandle(std::shared_ptr<ArrayNode> node, IJsonArray** outArray) try {
  *outArray = new JsonArray(std::move(node));
  return S_OK;
} catch (...) {
  return CaughtHresult();
}

std::shared_ptr<ArrayNode> NodeOf(IJsonArray* array, HRESULT& outHr) {
  outHr = S_OK;
  if (auto* ours = dynamic_cast<JsonArray*>(array)) return ours->Node();
  return CopyThroughText<ArrayNode>(array, outHr);
}

}  // namespace json

}  // namespace ltv::platform
