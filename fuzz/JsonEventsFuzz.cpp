// Fuzz target of the event parse of a handler that bounds its strings: whatever the bytes, no
// string or key is handed on longer than the handler's limit, every cut string is told with a
// length past it, and a text the tree's parse reads is read by the event parse too.
//
// Input: a byte, the limit in UTF-16 units (255: no limit), then the JSON text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "platform/core/String.h"
#include "platform/data/JsonDocument.h"
#include "platform/data/JsonEvents.h"

namespace {

using ltv::platform::json::JsonEvents;

class BoundedEvents final : public JsonEvents {
 public:
  explicit BoundedEvents(std::size_t longest) : m_longest(longest) {}

  bool Scalar(std::string* text) override {
    // Only a string is ever cut.
    if (!text && m_cut) std::abort();
    // A boolean comes as its text, which no limit bounds.
    const bool boolean = text && (*text == "true" || *text == "false");
    if (text && (m_cut || !boolean)) Check(*text);
    return true;
  }
  bool Number(double, std::string*) override {
    if (m_cut) std::abort();
    return true;
  }
  bool Key(std::string& name) override {
    Check(name);
    return true;
  }
  bool StartObject() override { return true; }
  bool EndObject() override { return true; }
  bool StartArray() override { return true; }
  bool EndArray() override { return true; }
  std::size_t LongestString() const override { return m_longest; }
  bool LongString(std::size_t units) override {
    if (units <= m_longest || m_cut) std::abort();
    m_cut = true;
    return true;
  }

 private:
  void Check(const std::string& text) {
    const std::size_t units = ltv::platform::Utf8ToUtf16(text).size();
    if (units > m_longest) std::abort();
    m_cut = false;
  }

  std::size_t m_longest;
  bool m_cut = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const std::size_t longest =
      data[0] == 0xFF ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(data[0]);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  BoundedEvents events(longest);
  std::u16string error;
  const HRESULT read = ltv::platform::json::ParseEvents(text, events, error);
  ltv::platform::json::Value tree;
  std::u16string treeError;
  if (SUCCEEDED(ltv::platform::json::Parse(text, tree, treeError)) && read != S_OK) std::abort();
  return 0;
}
