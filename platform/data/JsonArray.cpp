// JsonArray: the IJsonArray handle over an array node of the JSON tree.
#include "platform/com/ComponentObject.h"
#include "platform/data/IJsonSerialize.h"
#include "platform/data/JsonComponents.h"
#include "platform/data/JsonDocument.h"
#include "platform/data/JsonErrors.h"

#include <cmath>

namespace ltv::platform {

namespace {

// Presents a node of the JSON tree as a COM array object. The typed getters go through Read, plain
// values are added through Append, and nested values through json::InsertConverted,
// json::AddNewContainer or AppendSerialized. The elements belong to the node and not to the
// handle, so a change made through one handle shows in every other handle on that node. MakeHandle
// and NodeOf at the end lead from node to handle and back for the other JSON code.
constexpr char16_t kSource[] = u"JsonArray";

// A handle over one array node; several handles may share a node.
class JsonArray final : public ComponentObject<JsonArray, IJsonArray> {
 public:
  // A handle made without a node gets an empty array of its own; the other constructor shares the
  // node it is given.
  JsonArray() : m_node(std::make_shared<json::ArrayNode>()) {}
  explicit JsonArray(std::shared_ptr<json::ArrayNode> node) : m_node(std::move(node)) {}

  const std::shared_ptr<json::ArrayNode>& Node() const { return m_node; }

  // Appends a new node (see AddNewContainer and InsertConverted).
  auto Appender() {
    // Captures this and not the node, so the returned function must be used while the handle is
    // alive.
    return [this](json::Value value) { m_node->elements.emplace_back(std::move(value)); };
  }

  HRESULT get_Count(LONG* outCount) override {
    if (!outCount) return E_POINTER;
    *outCount = static_cast<LONG>(m_node->elements.size());
    return S_OK;
  }

  HRESULT GetLong(LONG index, LONG* outValue, VARIANT_BOOL* outFound) override try {
    // The type of outValue selects the conversion: the getters share one body and differ in the
    // pointer they pass to Read.
    return Read(index, outValue, outFound);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetString(LONG index, BSTR* outValue, VARIANT_BOOL* outFound) override try {
    return Read(index, outValue, outFound);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetObject(LONG index, IJsonObject** outValue, VARIANT_BOOL* outFound) override try {
    return Read(index, outValue, outFound);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetBoolean(LONG index, VARIANT_BOOL* outValue, VARIANT_BOOL* outFound) override try {
    return Read(index, outValue, outFound);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetDouble(LONG index, DOUBLE* outValue, VARIANT_BOOL* outFound) override try {
    return Read(index, outValue, outFound);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetArray(LONG index, IJsonArray** outValue, VARIANT_BOOL* outFound) override try {
    return Read(index, outValue, outFound);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetElement(LONG index, VARIANT* outValue) override try {
    if (!outValue) return E_POINTER;
    // Done before the index check, so the caller holds a valid empty VARIANT even when the index
    // is refused.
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
    // The comparison yields a bool, so the element is stored as a JSON boolean; VARIANT_BOOL
    // itself is a short integer with -1 for true.
    return Append(value != VARIANT_FALSE);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddLong(LONG value) override try {
    // Widened so that AddLong and AddInt64 store the same element type.
    return Append(static_cast<std::int64_t>(value));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddDouble(DOUBLE value) override try {
    // JSON has no notation for NaN or infinity, so they are refused before they reach the tree.
    if (!std::isfinite(value)) return E_INVALIDARG;
    return Append(value);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddVariant(VARIANT value) override try {
    // The node is passed along with the appender, so that the array receiving the value is known
    // to the shared code.
    return json::InsertConverted(value, m_node.get(), Appender());
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddObject(IJsonObject* value) override try {
    return json::InsertConverted(value, m_node.get(), Appender());
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddArray(IJsonArray* value) override try {
    return json::InsertConverted(value, m_node.get(), Appender());
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddNewObject(IJsonObject** outObject) override try {
    return json::AddNewContainer<json::ObjectNode>(outObject, Appender());
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddNewArray(IJsonArray** outArray) override try {
    return json::AddNewContainer<json::ArrayNode>(outArray, Appender());
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT Parse(BSTR text) override try {
    std::shared_ptr<json::ArrayNode> parsed;
    const HRESULT hr = json::ParseNode(json::ToUtf8(text), IID_IJsonArray, kSource,
                                       u"The JSON text is not an array.", parsed);
    if (FAILED(hr)) return hr;
    // Parsing fills a separate node, so bad text leaves the array unchanged. The elements are
    // swapped rather than the node pointer, because other handles and the enclosing tree refer to
    // this node and must see the new content.
    m_node->elements.swap(parsed->elements);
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
    return AppendSerialized<IJSONObjectSerialize, json::ObjectNode, IJsonObject>(element);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddSerializableArray(IUnknown* element) override try {
    return AppendSerialized<IJSONArraySerialize, json::ArrayNode, IJsonArray>(element);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetSerializableByType(LONG, BSTR, IUnknown** outObject,
                                VARIANT_BOOL* outFound) override {
    // The outputs are cleared although the call isn't implemented, so a caller that looks at them
    // finds null and "not found".
    if (outObject) *outObject = nullptr;
    if (outFound) *outFound = VARIANT_FALSE;
    return E_NOTIMPL;
  }

  HRESULT GetSerializable(LONG index, IUnknown** outObject, VARIANT_BOOL* outFound) override try {
    // An IUnknown** can't receive an IJsonObject directly, hence the local. The reference obtained
    // by GetObject passes to the caller without a further AddRef.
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
    // Moved out first, so a nested tree is destroyed when the method returns, after erase has
    // closed the gap.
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
    // A null takes up a position and is counted by get_Count.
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
    // Nodes are held by shared_ptr, so an array that came to contain itself would never be freed
    // and would have no finite text. For example, once this array is inside an object, that object
    // can't be added to this array.
    if (json::Contains(value, m_node.get())) return E_INVALIDARG;
    return Append(std::move(value));
  }

  // Hands out the element at `index` as an Out.
  template <class Out>
  HRESULT Read(LONG index, Out* outValue, VARIANT_BOOL* outFound) {
    // The first function finds the element, the second converts it into the caller's output.
    return json::ReadFound(
        outValue, outFound,
        [this, index](const json::Value*& outElement) -> HRESULT {
          if (!InRange(index)) return E_INVALIDARG;
          // Points into the vector, so it is valid just until the elements change.
          outElement = &m_node->elements[index];
          return S_OK;
        },
        [outValue](const json::Value& value, bool& found) {
          return json::Deliver(value, outValue, found);
        });
  }

  // Appends the `Node` that `element` writes through its `Serialize` interface into a new handle.
  template <class Serialize, class Node, class Handle>
  HRESULT AppendSerialized(IUnknown* element) {
    if (!element) return E_POINTER;
    json::Ref<Serialize> serialize;
    HRESULT hr = element->QueryInterface(IidOf<Serialize>(), serialize.PutVoid());
    if (FAILED(hr)) return hr;
    // The element writes into a node outside the array, so a failed Serialize leaves the array as
    // it was.
    auto node = std::make_shared<Node>();
    json::Ref<Handle> target;
    hr = json::MakeHandle(node, target.Put());
    if (SUCCEEDED(hr)) hr = serialize->Serialize(target.Get());
    // Both references are let go before the node is appended; the local shared_ptr keeps the node
    // alive.
    target.Reset();
    serialize.Reset();
    if (FAILED(hr)) return hr;
    // Goes through the containment check because the element's own code filled the node and may
    // have put this array in it.
    return AppendContainer(json::Value(std::move(node)));
  }

  // Set by both constructors and never reassigned; the node outlives this handle if a tree or
  // another handle still holds it.
  std::shared_ptr<json::ArrayNode> m_node;
};

}  // namespace

IClassFactory* JsonArrayFactory() { return ComponentFactory<JsonArray>::Get(); }

namespace json {

HRESULT MakeHandle(std::shared_ptr<ArrayNode> node, IJsonArray** outArray) {
  // The new handle shares the given node, so what is written through it lands in the caller's
  // tree.
  return NewComponentHandle<JsonArray>(std::move(node), outArray);
}

// The return value carries the node, so the outcome is reported through outHr.
std::shared_ptr<ArrayNode> NodeOf(IJsonArray* array, HRESULT& outHr) {
  return ComponentNodeOf<JsonArray, ArrayNode>(array, outHr);
}

}  // namespace json

}  // namespace ltv::platform
