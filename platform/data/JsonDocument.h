// The JSON tree shared by the JSON components: nodes, parsing, writing and value conversions.
#pragma once

#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Holders.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/JsonErrors.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace ltv::platform::json {

struct ObjectNode;
struct ArrayNode;

using holders::Ref;

struct Null {
  bool operator==(const Null&) const = default;
};
// One JSON value. Integers above the signed 64-bit range are kept as unsigned; strings are
// valid UTF-8. Objects and arrays are shared nodes, so every handle over one sees the same data.
using Value = std::variant<Null, bool, std::int64_t, std::uint64_t, double, std::string,
                           std::shared_ptr<ObjectNode>, std::shared_ptr<ArrayNode>>;

struct Member {
  std::string name;
  Value value;
};

// Members in document and insertion order; names are unique and matched byte for byte.
struct ObjectNode {
  ObjectNode() = default;
  ObjectNode(const ObjectNode&) = delete;
  ObjectNode& operator=(const ObjectNode&) = delete;
  ~ObjectNode();

  // The member named `name`, or nullptr.
  Value* Find(std::string_view name);
  // Sets `name` to `value`: in place when the name is held, else appended.
  void Set(std::string name, Value value);
  bool Remove(std::string_view name);
  void Clear();
  const std::vector<Member>& Members() const { return m_members; }
  std::vector<Member>& MutableMembers() { return m_members; }
  // Called after MutableMembers() changed the names.
  void NamesChanged();

 private:
  using Index = std::unordered_map<std::string_view, std::size_t>;
  std::vector<Member> m_members;
  // Name -> position, built for large objects on their first lookup, dropped on every change.
  std::unique_ptr<Index> m_index;
};

struct ArrayNode {
  ArrayNode() = default;
  ArrayNode(const ArrayNode&) = delete;
  ArrayNode& operator=(const ArrayNode&) = delete;
  ~ArrayNode();

  std::vector<Value> elements;
};

// Parses `text` (UTF-8) into `outValue`. E_JSON_SYNTAX or E_JSON_TOO_DEEP with a description in
// `outError` (no part of the input is quoted in it).
HRESULT Parse(std::string_view text, Value& outValue, std::u16string& outError);
// Appends the JSON text of `value`; `option` 0 compact, 1 indented. E_JSON_TOO_DEEP for a tree
// deeper than kJsonMaxDepth.
HRESULT Write(const Value& value, LONG option, std::string& out);
// The shortest text that reads back to `value` (which must be finite).
void AppendNumber(double value, std::string& out);
void AppendNumber(std::int64_t value, std::string& out);
void AppendNumber(std::uint64_t value, std::string& out);
// `text` as a quoted JSON string with escapes.
void AppendQuoted(std::string_view text, std::string& out);
// True when `container` is `target` or holds it at any depth.
bool Contains(const Value& container, const void* target);

// BSTR <-> UTF-8 (a NULL BSTR is the empty text; unpaired surrogates become U+FFFD).
std::string ToUtf8(BSTR text);
// A new BSTR of a UTF-8 text; nullptr when out of memory.
BSTR ToBstr(std::string_view utf8);

// A member name for a lookup: ToUtf8 of the BSTR, held on the stack when short and ASCII.
class LookupName {
 public:
  explicit LookupName(BSTR name) {
    const UINT length = name ? SysStringLen(name) : 0;
    if (length <= sizeof m_short) {
      UINT i = 0;
      for (; i < length && name[i] < 0x80; ++i) m_short[i] = static_cast<char>(name[i]);
      if (i == length) {
        m_view = std::string_view(m_short, length);
        return;
      }
    }
    m_long = ToUtf8(name);
    m_view = m_long;
  }
  LookupName(const LookupName&) = delete;
  LookupName& operator=(const LookupName&) = delete;

  std::string_view View() const { return m_view; }

 private:
  char m_short[64];
  std::string m_long;
  std::string_view m_view;
};

// The value as a VARIANT (see IJsonObject.h for the types); `out` must be cleared or empty.
HRESULT ToVariant(const Value& value, VARIANT* out);
// A VARIANT as a value; E_INVALIDARG for a type without a JSON form, NaN or an infinity.
HRESULT FromVariant(const VARIANT& in, Value& out);

// Typed reads of a value; false for a value of another kind.
bool ReadBoolean(const Value& value, VARIANT_BOOL& out);
bool ReadInt64(const Value& value, std::int64_t& out);
bool ReadLong(const Value& value, LONG& out);
bool ReadDouble(const Value& value, double& out);
bool ReadText(const Value& value, std::string& out);

// Handles over nodes (defined with the object and array components).
HRESULT MakeHandle(std::shared_ptr<ObjectNode> node, IJsonObject** outObject);
HRESULT MakeHandle(std::shared_ptr<ArrayNode> node, IJsonArray** outArray);
// The node behind a handle. Handles of another implementation are copied through their text;
// nullptr when that fails (outHr says why).
std::shared_ptr<ObjectNode> NodeOf(IJsonObject* object, HRESULT& outHr);
std::shared_ptr<ArrayNode> NodeOf(IJsonArray* array, HRESULT& outHr);

// Typed reads for the getters, one per out type; found is false for a value of another kind.
// Strings and handles are new; a number or boolean reads as a string in its JSON text.
HRESULT Deliver(const Value& value, VARIANT_BOOL* out, bool& found);
HRESULT Deliver(const Value& value, LONG* out, bool& found);
HRESULT Deliver(const Value& value, LONGLONG* out, bool& found);
HRESULT Deliver(const Value& value, DOUBLE* out, bool& found);
HRESULT Deliver(const Value& value, BSTR* out, bool& found);
HRESULT Deliver(const Value& value, IJsonObject** out, bool& found);
HRESULT Deliver(const Value& value, IJsonArray** out, bool& found);

// The shape of the typed getters: checks the out-parameters and clears *outFound, lets `locate`
// find the value (HRESULT(const Value*& out), nullptr when there is none) and `deliver` hand it
// out (HRESULT(const Value&, bool& found)).
template <class Out, class Locate, class DeliverValue>
HRESULT ReadFound(Out* outValue, VARIANT_BOOL* outFound, Locate locate, DeliverValue deliver) {
  if (!outValue || !outFound) return E_POINTER;
  *outFound = VARIANT_FALSE;
  const Value* value = nullptr;
  HRESULT hr = locate(value);
  if (FAILED(hr) || !value) return hr;
  bool found = false;
  hr = deliver(*value, found);
  if (FAILED(hr)) return hr;
  *outFound = found ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// The value of an object or array handle, to be stored in another node (E_POINTER for NULL).
template <class Handle>
HRESULT ContainerValue(Handle* handle, Value& outValue) {
  if (!handle) return E_POINTER;
  HRESULT hr = S_OK;
  auto node = NodeOf(handle, hr);
  if (!node) return hr;
  outValue = Value(std::move(node));
  return S_OK;
}

// Converts `source` (a VARIANT, or an object or array handle) to a value and gives it to
// `insert` (void(Value)); E_INVALIDARG for a value that holds `self`, the node it would go into.
template <class Source, class Insert>
HRESULT InsertConverted(const Source& source, const void* self, Insert insert) {
  Value value;
  HRESULT hr = S_OK;
  if constexpr (std::is_same_v<Source, VARIANT>) {
    hr = FromVariant(source, value);
  } else {
    hr = ContainerValue(source, value);
  }
  if (FAILED(hr)) return hr;
  if (Contains(value, self)) return E_INVALIDARG;
  insert(std::move(value));
  return S_OK;
}

// Makes a new empty `Node` with a handle over it, gives the node to `insert` (void(Value)) and
// the handle to *outHandle.
template <class Node, class Handle, class Insert>
HRESULT AddNewContainer(Handle** outHandle, Insert insert) {
  if (!outHandle) return E_POINTER;
  *outHandle = nullptr;
  auto node = std::make_shared<Node>();
  Ref<Handle> handle;
  const HRESULT hr = MakeHandle(node, handle.Put());
  if (FAILED(hr)) return hr;
  insert(Value(std::move(node)));
  *outHandle = handle.Detach();
  return S_OK;
}

using holders::CaughtHresult;

// The JSON text of `value` as a new BSTR (E_POINTER for a NULL outText).
HRESULT TextOf(const Value& value, LONG option, BSTR* outText);

// A copy of a JSON object or array of another implementation, through its text.
template <class Node, class Handle>
std::shared_ptr<Node> CopyThroughText(Handle* handle, HRESULT& outHr) {
  BSTR text = nullptr;
  outHr = handle->ToText(0, &text);
  if (FAILED(outHr)) return nullptr;
  const std::string utf8 = ToUtf8(text);
  SysFreeString(text);
  Value root;
  std::u16string error;
  outHr = Parse(utf8, root, error);
  if (FAILED(outHr)) return nullptr;
  auto* node = std::get_if<std::shared_ptr<Node>>(&root);
  if (!node) {
    outHr = E_JSON_WRONG_KIND;
    return nullptr;
  }
  return *node;
}

// For the object and array components: a new `Component` handle over `node`.
template <class Component, class Node, class Handle>
HRESULT NewComponentHandle(std::shared_ptr<Node> node, Handle** outHandle) try {
  *outHandle = new Component(std::move(node));
  return S_OK;
} catch (...) {
  return CaughtHresult();
}

// For the object and array components: the node of a `Component` handle, or a copy of another
// implementation's through its text.
template <class Component, class Node, class Handle>
std::shared_ptr<Node> ComponentNodeOf(Handle* handle, HRESULT& outHr) {
  outHr = S_OK;
  if (auto* ours = dynamic_cast<Component*>(handle)) return ours->Node();
  return CopyThroughText<Node>(handle, outHr);
}

// Installs the error object of a JSON failure and returns hr.
HRESULT ReportJsonError(HRESULT hr, REFIID iid, const char16_t* source,
                        const std::u16string& description);

// Parses `text` for a component's Parse into a `Node` (an object or array); on failure installs
// the error object (`wrongKind` describes a text of the other kind) and returns its HRESULT.
template <class Node>
HRESULT ParseNode(std::string_view text, REFIID iid, const char16_t* source,
                  const char16_t* wrongKind, std::shared_ptr<Node>& outNode) {
  Value root;
  std::u16string error;
  const HRESULT hr = Parse(text, root, error);
  if (FAILED(hr)) return ReportJsonError(hr, iid, source, error);
  auto* parsed = std::get_if<std::shared_ptr<Node>>(&root);
  if (!parsed) return ReportJsonError(E_JSON_WRONG_KIND, iid, source, wrongKind);
  outNode = std::move(*parsed);
  return S_OK;
}

}  // namespace ltv::platform::json
