// JsonObject: the IJsonObject handle over an object node of the JSON tree.
#include "platform/com/ComponentObject.h"
#include "platform/data/JsonComponents.h"
#include "platform/data/JsonDocument.h"
#include "platform/data/JsonErrors.h"

#include <cmath>

namespace ltv::platform {

namespace {

// Exposes an object node of the JSON tree as a COM object that callers can read, change, parse and
// write. Reads by name go through Lookup, which finds the member and passes it to a delivery step
// for the type asked for; writes turn their input into a tree value before the node is touched.
// Handles over the same node share its members, so a change made through one shows through the
// others. Exceptions are turned into an HRESULT before they can cross the interface.
constexpr char16_t kSource[] = u"JsonObject";
constexpr char16_t kNotAnObject[] = u"The JSON text is not an object.";
// A DATE counts days from 30 December 1899, which puts 1 January 1970 at day 25569.
constexpr double kUnixEpochDate = 25569.0;
constexpr double kMillisecondsPerDay = 86400000.0;

// A handle over one object node; several handles may share a node.
class JsonObject final : public ComponentObject<JsonObject, IJsonObject> {
 public:
  JsonObject() : m_node(std::make_shared<json::ObjectNode>()) {}
  // The methods dereference the node without a check, so it must not be null.
  explicit JsonObject(std::shared_ptr<json::ObjectNode> node) : m_node(std::move(node)) {}

  const std::shared_ptr<json::ObjectNode>& Node() const { return m_node; }

  // Sets `name` to a new node (see AddNewContainer and InsertConverted).
  auto Setter(BSTR name) {
    // The closure keeps the raw `this` and BSTR, so it must run before the calling method returns.
    // The name is converted only when the closure runs, after the value has passed its checks.
    return [this, name](json::Value value) { m_node->Set(json::ToUtf8(name), std::move(value)); };
  }

  HRESULT Parse(BSTR text) override try {
    return TakeText(json::ToUtf8(text));
  } catch (...) {
    return json::CaughtHresult();
  }
  HRESULT Load(IJsonReader* reader) override try {
    if (!reader) return E_POINTER;
    std::string text;
    const HRESULT hr = json::ReadInput(reader, text);
    if (FAILED(hr)) return hr;
    return TakeText(text);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT Write(LONG option, IJsonWriter* writer) override try {
    if (!writer) return E_POINTER;
    std::string text;
    // The whole text is built before the writer is given any of it, so a tree too deep to write
    // produces no partial output. Wrapping m_node in a Value shares the node and copies no
    // members.
    const HRESULT hr = json::Write(json::Value(m_node), option, text);
    if (FAILED(hr)) return hr;
    return json::WriteOutput(writer, text);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT get_MemberCount(LONG* outCount) override {
    if (!outCount) return E_POINTER;
    *outCount = static_cast<LONG>(m_node->Members().size());
    return S_OK;
  }

  HRESULT GetMember(LONG index, BSTR* outName, VARIANT* outValue) override try {
    if (!outName || !outValue) return E_POINTER;
    *outName = nullptr;
    // VariantInit overwrites without releasing, so the caller must pass a VARIANT that owns
    // nothing.
    VariantInit(outValue);
    const auto& members = m_node->Members();
    // With three members, indexes 0 to 2 are valid; 3 and -1 are refused.
    if (index < 0 || static_cast<std::size_t>(index) >= members.size()) return E_INVALIDARG;
    BSTR name = json::ToBstr(members[index].name);
    if (!name) return E_OUTOFMEMORY;
    const HRESULT hr = json::ToVariant(members[index].value, outValue);
    if (FAILED(hr)) {
      // The name has not been handed to the caller yet, so this path has to free it.
      SysFreeString(name);
      return hr;
    }
    *outName = name;
    return S_OK;
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT HasMember(BSTR name, VARIANT_BOOL* outHas) override try {
    if (!outHas) return E_POINTER;
    *outHas = m_node->Find(json::LookupName(name).View()) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetVariant(BSTR name, VARIANT* outValue, VARIANT_BOOL* outFound) override try {
    return Lookup(name, outValue, outFound, [outValue](const json::Value& value, bool& found) {
      VARIANT result;
      const HRESULT hr = json::ToVariant(value, &result);
      found = SUCCEEDED(hr);
      // Written only after a successful conversion, so a missing member or a failure leaves the
      // caller's VARIANT as it was. The plain assignment hands over whatever the local one owns.
      if (found) *outValue = result;
      return hr;
    });
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetInt64(BSTR name, LONGLONG* outValue, VARIANT_BOOL* outFound) override try {
    return Lookup(name, outValue, outFound);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT Clear() override try {
    // Empties the shared node itself, so other handles over it see an empty object too.
    m_node->Clear();
    return S_OK;
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetDate(BSTR name, DATE* outValue, VARIANT_BOOL* outFound) override try {
    return Lookup(name, outValue, outFound, [outValue](const json::Value& value, bool& found) {
      double milliseconds = 0;
      found = json::ReadDouble(value, milliseconds);
      // The member is taken as milliseconds since 1970: 129600000 is 1.5 days and gives 25570.5,
      // noon on 2 January 1970. No time zone is applied.
      if (found) *outValue = kUnixEpochDate + milliseconds / kMillisecondsPerDay;
      return S_OK;
    });
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetBoolean(BSTR name, VARIANT_BOOL* outValue, VARIANT_BOOL* outFound) override try {
    return Lookup(name, outValue, outFound);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetLong(BSTR name, LONG* outValue, VARIANT_BOOL* outFound) override try {
    return Lookup(name, outValue, outFound);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetDouble(BSTR name, DOUBLE* outValue, VARIANT_BOOL* outFound) override try {
    return Lookup(name, outValue, outFound);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetString(BSTR name, BSTR* outValue, VARIANT_BOOL* outFound) override try {
    return Lookup(name, outValue, outFound);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetObject(BSTR name, IJsonObject** outValue, VARIANT_BOOL* outFound) override try {
    return Lookup(name, outValue, outFound);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetArray(BSTR name, IJsonArray** outValue, VARIANT_BOOL* outFound) override try {
    return Lookup(name, outValue, outFound);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddBoolean(BSTR name, VARIANT_BOOL value) override try {
    return Set(name, json::Value(value != VARIANT_FALSE));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddLong(BSTR name, LONG value) override try {
    return Set(name, json::Value(static_cast<std::int64_t>(value)));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddDouble(BSTR name, DOUBLE value) override try {
    // JSON has no text for NaN or an infinity, and AppendNumber requires a finite value, so they
    // are stopped before they enter the tree.
    if (!std::isfinite(value)) return E_INVALIDARG;
    return Set(name, json::Value(value));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddVariant(BSTR name, VARIANT value) override try {
    // Passing this node lets a value that contains it be refused. Such a cycle of shared pointers
    // would keep itself alive, and a walk down the tree would not reach an end.
    return json::InsertConverted(value, m_node.get(), Setter(name));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddString(BSTR name, BSTR value) override try {
    return Set(name, json::Value(json::ToUtf8(value)));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddObject(BSTR name, IJsonObject* value) override try {
    // A JsonObject handle contributes its own node, not a copy, so later changes made through
    // `value` also show inside this object.
    return json::InsertConverted(value, m_node.get(), Setter(name));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddArray(BSTR name, IJsonArray* value) override try {
    return json::InsertConverted(value, m_node.get(), Setter(name));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddNewArray(BSTR name, IJsonArray** outArray) override try {
    // The member and the returned handle share the new node, so filling the array through the
    // handle fills the member. The handle is made first; if that fails, no member is added.
    return json::AddNewContainer<json::ArrayNode>(outArray, Setter(name));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddNewObject(BSTR name, IJsonObject** outObject) override try {
    return json::AddNewContainer<json::ObjectNode>(outObject, Setter(name));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT ToText(LONG option, BSTR* outText) override try {
    return json::TextOf(json::Value(m_node), option, outText);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT RemoveMember(BSTR name) override try {
    // S_FALSE is a success code, so a caller that tests only for failure does not notice that the
    // name was absent.
    return m_node->Remove(json::LookupName(name).View()) ? S_OK : S_FALSE;
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddInt64(BSTR name, LONGLONG value) override try {
    return Set(name, json::Value(static_cast<std::int64_t>(value)));
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT AddNull(BSTR name) override try {
    return Set(name, json::Value(json::Null{}));
  } catch (...) {
    return json::CaughtHresult();
  }

 private:
  // Replaces the members with those of a parsed text; the object is unchanged on failure.
  HRESULT TakeText(std::string_view text) {
    std::shared_ptr<json::ObjectNode> parsed;
    const HRESULT hr =
        json::ParseNode(text, IID_IJsonObject, kSource, kNotAnObject, parsed);
    if (FAILED(hr)) return hr;
    // The members are swapped inside the existing node, so handles that share it see the new
    // content. Replacing m_node instead would cut this handle off from them.
    m_node->MutableMembers().swap(parsed->MutableMembers());
    // A lookup index holds views of the names and their positions. After the swap it would
    // describe the other node's members, so both nodes have to drop theirs.
    m_node->NamesChanged();
    parsed->NamesChanged();
    return S_OK;
  }

  // Has no catch of its own: an exception from the conversion or the insertion goes to the handler
  // of the calling Add method.
  HRESULT Set(BSTR name, json::Value value) {
    m_node->Set(json::ToUtf8(name), std::move(value));
    return S_OK;
  }

  // Finds `name` and lets `deliver` hand out its value: (value, out found) -> HRESULT.
  template <class Out, class Deliver>
  HRESULT Lookup(BSTR name, Out* outValue, VARIANT_BOOL* outFound, Deliver deliver) {
    return json::ReadFound(
        outValue, outFound,
        [this, name](const json::Value*& outMember) {
          // The pointer leads into the node's member list and is good only until the node changes,
          // so it is used at once and not kept. A NULL name looks up the member whose name is
          // empty.
          outMember = m_node->Find(json::LookupName(name).View());
          return S_OK;
        },
        deliver);
  }

  // The same with the typed read of an Out.
  template <class Out>
  HRESULT Lookup(BSTR name, Out* outValue, VARIANT_BOOL* outFound) {
    // The type of outValue selects the Deliver overload, and so decides which kinds of value count
    // as found.
    return Lookup(name, outValue, outFound, [outValue](const json::Value& value, bool& found) {
      return json::Deliver(value, outValue, found);
    });
  }

  std::shared_ptr<json::ObjectNode> m_node;
};

}  // namespace

IClassFactory* JsonObjectFactory() { return ComponentFactory<JsonObject>::Get(); }

namespace json {

// Defined here because JsonObject is visible only in this source file.
HRESULT MakeHandle(std::shared_ptr<ObjectNode> node, IJsonObject** outObject) {
  return NewComponentHandle<JsonObject>(std::move(node), outObject);
}

// Both out-pointers must be non-null. *outNode is a borrowed pointer: it stays valid only while
// the handle or another owner keeps the node alive.
HRESULT ParseObject(std::string_view text, IJsonObject** outObject, ObjectNode** outNode) try {
  *outObject = nullptr;
  *outNode = nullptr;
  std::shared_ptr<ObjectNode> parsed;
  const HRESULT hr = ParseNode(text, IID_IJsonObject, kSource, kNotAnObject, parsed);
  if (FAILED(hr)) return hr;
  // Taken before the move below, which leaves `parsed` empty.
  ObjectNode* node = parsed.get();
  *outObject = new JsonObject(std::move(parsed));
  *outNode = node;
  return S_OK;
} catch (...) {
  return CaughtHresult();
}

std::shared_ptr<ObjectNode> NodeOf(IJsonObject* object, HRESULT& outHr) {
  return ComponentNodeOf<JsonObject, ObjectNode>(object, outHr);
}

}  // namespace json

}  // namespace ltv::platform
