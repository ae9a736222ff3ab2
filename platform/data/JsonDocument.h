// The JSON tree shared by the JSON components: nodes, parsing, writing and value conversions.
#pragma once

#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ltv::platform::json {

struct ObjectNode;
struct ArrayNode;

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
  void NamesChanged() { m_index.reset(); }

 private:
  struct Index;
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

// Installs the error object of a JSON failure and returns hr.
HRESULT ReportJsonError(HRESULT hr, REFIID iid, const char16_t* source,
                        const std::u16string& description);

}  // namespace ltv::platform::json
