// The JSON tree shared by the JSON components: nodes, parsing, writing and value conversions.
#pragma once

#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/JsonErrors.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace ltv::platform::json {

struct ObjectNode;
struct ArrayNode;

// Owns one reference to an interface.
template <class I>
class Ref {
 public:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { Reset(); }
  void Reset() {
    if (I* p = std::exchange(m_p, nullptr)) p->Release();
  }
  // Holds a new reference to `borrowed` (NULL allowed) instead of what was held.
  void Assign(I* borrowed) {
    if (borrowed) borrowed->AddRef();
    Reset();
    m_p = borrowed;
  }
  // Releases what is held and gives the address for an out-parameter.
  void** PutVoid() {
    Reset();
    return reinterpret_cast<void**>(&m_p);
  }
  I* Get() const { return m_p; }
  I* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  I* m_p = nullptr;
};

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
HRESULT MakeObjectHandle(std::shared_ptr<ObjectNode> node, IJsonObject** outObject);
HRESULT MakeArrayHandle(std::shared_ptr<ArrayNode> node, IJsonArray** outArray);
// The node behind a handle. Handles of another implementation are copied through their text;
// nullptr when that fails (outHr says why).
std::shared_ptr<ObjectNode> NodeOf(IJsonObject* object, HRESULT& outHr);
std::shared_ptr<ArrayNode> NodeOf(IJsonArray* array, HRESULT& outHr);

// Typed reads that hand out a new BSTR or a new handle; found is false for another kind.
HRESULT DeliverString(const Value& value, BSTR* out, bool& found);
HRESULT DeliverObject(const Value& value, IJsonObject** out, bool& found);
HRESULT DeliverArray(const Value& value, IJsonArray** out, bool& found);

// For a catch handler: E_OUTOFMEMORY for bad_alloc, E_UNEXPECTED for anything else.
HRESULT CaughtHresult() noexcept;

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

// Installs the error object of a JSON failure and returns hr.
HRESULT ReportJsonError(HRESULT hr, REFIID iid, const char16_t* source,
                        const std::u16string& description);

}  // namespace ltv::platform::json
