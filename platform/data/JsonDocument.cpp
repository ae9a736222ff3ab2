// The JSON tree: parsing through the JSON library's event reader, writing, value conversions.
#include "platform/data/JsonDocument.h"

#include "platform/com/ComponentObject.h"
#include "platform/core/String.h"
#include "platform/data/JsonErrors.h"
#include "platform/data/JsonEvents.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace ltv::platform::json {

// Days from 1899-12-30 (DATE zero) to 1970-01-01, and milliseconds per day.
static constexpr double kUnixEpochDate = 25569.0;
static constexpr double kMillisecondsPerDay = 86400000.0;
// Objects at least this large get a name index on their first lookup.
static constexpr std::size_t kIndexThreshold = 24;

// Releasing a deep tree one level per stack frame could overflow the stack; nested nodes are
// instead handed to the outermost release on this thread, which drops them one at a time.
static thread_local std::vector<Value>* t_pendingRelease = nullptr;

static bool IsLastContainerReference(const Value& value) {
  if (const auto* object = std::get_if<std::shared_ptr<ObjectNode>>(&value)) {
    return object->use_count() == 1;
  }
  if (const auto* array = std::get_if<std::shared_ptr<ArrayNode>>(&value)) {
    return array->use_count() == 1;
  }
  return false;
}

template <class ForEachValue>
static void ReleaseNested(ForEachValue forEachValue) {
  if (t_pendingRelease) {
    forEachValue([](Value& value) {
      if (IsLastContainerReference(value)) t_pendingRelease->push_back(std::move(value));
    });
    return;
  }
  std::vector<Value> pending;
  t_pendingRelease = &pending;
  forEachValue([&pending](Value& value) {
    if (IsLastContainerReference(value)) pending.push_back(std::move(value));
  });
  while (!pending.empty()) {
    Value last = std::move(pending.back());
    pending.pop_back();
  }
  t_pendingRelease = nullptr;
}

ObjectNode::~ObjectNode() {
  ReleaseNested([this](auto&& visit) {
    for (Member& member : m_members) visit(member.value);
  });
}

ArrayNode::~ArrayNode() {
  ReleaseNested([this](auto&& visit) {
    for (Value& element : elements) visit(element);
  });
}

Value* ObjectNode::Find(std::string_view name) {
  if (m_members.size() >= kIndexThreshold) {
    if (!m_index) {
      auto index = std::make_unique<Index>();
      index->reserve(m_members.size());
      for (std::size_t i = 0; i < m_members.size(); ++i) {
        index->emplace(m_members[i].name, i);
      }
      m_index = std::move(index);
    }
    const auto found = m_index->find(name);
    return found == m_index->end() ? nullptr : &m_members[found->second].value;
  }
  for (Member& member : m_members) {
    if (member.name == name) return &member.value;
  }
  return nullptr;
}

void ObjectNode::Set(std::string name, Value value) {
  if (Value* existing = Find(name)) {
    *existing = std::move(value);
    return;
  }
  m_index.reset();
  m_members.push_back(Member{std::move(name), std::move(value)});
}

bool ObjectNode::Remove(std::string_view name) {
  for (auto it = m_members.begin(); it != m_members.end(); ++it) {
    if (it->name == name) {
      m_index.reset();
      Member removed = std::move(*it);
      m_members.erase(it);
      return true;
    }
  }
  return false;
}

void ObjectNode::NamesChanged() { m_index.reset(); }

void ObjectNode::Clear() {
  m_index.reset();
  std::vector<Member> old;
  old.swap(m_members);
}

// Duplicate names in a parsed object: the last value wins, at the place of the first.
static void MergeDuplicateNames(ObjectNode& node) {
  std::vector<Member>& members = node.MutableMembers();
  const std::size_t count = members.size();
  if (count < 2) return;
  bool duplicates = false;
  if (count <= 16) {
    for (std::size_t i = 1; i < count && !duplicates; ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (members[i].name == members[j].name) {
          duplicates = true;
          break;
        }
      }
    }
  } else {
    std::unordered_set<std::string_view> seen;
    seen.reserve(count);
    for (const Member& member : members) {
      if (!seen.insert(member.name).second) {
        duplicates = true;
        break;
      }
    }
  }
  if (!duplicates) return;
  std::vector<Member> merged;
  std::unordered_map<std::string, std::size_t> positions;
  for (Member& member : members) {
    const auto [at, added] = positions.emplace(member.name, merged.size());
    if (added) {
      merged.push_back(std::move(member));
    } else {
      merged[at->second].value = std::move(member.value);
    }
  }
  members.swap(merged);
  node.NamesChanged();
}

// The texts of a failed parse, shared by the tree's parse and the event parse.
static constexpr const char16_t* kTooDeepMessage =
    u"The JSON text nests objects and arrays deeper than 512 levels.";
static constexpr const char16_t* kNotFiniteMessage =
    u"A number is outside the range of 64-bit floating point.";

// The library's text without its "[json.exception...]" tag and without the "last read" part,
// which would quote the input (it may hold a password or a token).
static std::u16string SyntaxMessage(const nlohmann::json::exception& error) {
  std::string_view text = error.what();
  if (const auto tagEnd = text.find("] "); tagEnd != std::string_view::npos) {
    text.remove_prefix(tagEnd + 2);
  }
  if (const auto quoted = text.find("; last read"); quoted != std::string_view::npos) {
    text = text.substr(0, quoted);
  }
  return u"The text is not valid JSON: " + Utf8ToUtf16(text) + u".";
}

namespace {

// An open object or array while a tree is built; its members or elements so far are those of
// the builder's stacks from `start` on, moved into the node at its end (one allocation per node).
struct Frame {
  bool object;
  std::size_t start;
};

// The builder's working stacks. Each thread keeps one set between parses, so a parse allocates
// little more than its nodes and strings; stacks grown large by a big text are given back.
struct BuildStacks {
  static constexpr std::size_t kKept = 256;

  void Reset() {
    frames.clear();
    members.clear();
    elements.clear();
    if (members.capacity() > kKept) std::vector<Member>().swap(members);
    if (elements.capacity() > kKept) std::vector<Value>().swap(elements);
    if (frames.capacity() > kKept) std::vector<Frame>().swap(frames);
  }

  std::vector<Frame> frames;
  std::vector<Member> members;
  std::vector<Value> elements;
};

static thread_local BuildStacks t_stacks;
static thread_local bool t_stacksInUse = false;

// Builds the tree from the JSON library's parse events; stops at the depth limit.
class TreeBuilder {
 public:
  using Library = nlohmann::json;

  TreeBuilder()
      : m_own(t_stacksInUse ? std::make_unique<BuildStacks>() : nullptr),
        m_stacks(m_own ? *m_own : t_stacks) {
    if (!m_own) t_stacksInUse = true;
  }
  ~TreeBuilder() {
    if (m_own) return;
    t_stacks.Reset();
    t_stacksInUse = false;
  }
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;

  bool null() { return Place(Null{}); }
  bool boolean(bool value) { return Place(value); }
  bool number_integer(Library::number_integer_t value) {
    return Place(static_cast<std::int64_t>(value));
  }
  bool number_unsigned(Library::number_unsigned_t value) {
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return Place(static_cast<std::int64_t>(value));
    }
    return Place(static_cast<std::uint64_t>(value));
  }
  bool number_float(Library::number_float_t value, const std::string&) {
    if (!std::isfinite(value)) {
      m_message = kNotFiniteMessage;
      return false;
    }
    return Place(static_cast<double>(value));
  }
  bool string(std::string& value) { return Place(std::move(value)); }
  bool binary(Library::binary_t&) { return false; }
  bool start_object(std::size_t) { return Enter(true); }
  bool key(std::string& name) {
    m_members.push_back(Member{std::move(name), Null{}});
    return true;
  }
  bool end_object() {
    const std::size_t start = m_stack.back().start;
    m_stack.pop_back();
    auto node = std::make_shared<ObjectNode>();
    MoveTail(m_members, start, node->MutableMembers());
    MergeDuplicateNames(*node);
    return Place(std::move(node));
  }
  bool start_array(std::size_t) { return Enter(false); }
  bool end_array() {
    const std::size_t start = m_stack.back().start;
    m_stack.pop_back();
    auto node = std::make_shared<ArrayNode>();
    MoveTail(m_elements, start, node->elements);
    return Place(std::move(node));
  }
  bool parse_error(std::size_t, const std::string&, const Library::exception& error) {
    m_message = SyntaxMessage(error);
    return false;
  }

  bool TooDeep() const { return m_tooDeep; }
  const std::u16string& Message() const { return m_message; }
  Value TakeRoot() { return std::move(m_root); }

 private:
  // Moves the items of `from` from `start` on into the empty `to`, in one allocation.
  template <class T>
  static void MoveTail(std::vector<T>& from, std::size_t start, std::vector<T>& to) {
    const auto first = from.begin() + static_cast<std::ptrdiff_t>(start);
    to.reserve(from.size() - start);
    to.insert(to.end(), std::make_move_iterator(first), std::make_move_iterator(from.end()));
    from.erase(first, from.end());
  }

  bool Enter(bool object) {
    if (m_stack.size() >= static_cast<std::size_t>(kJsonMaxDepth)) {
      m_tooDeep = true;
      m_message = kTooDeepMessage;
      return false;
    }
    m_stack.push_back(Frame{object, object ? m_members.size() : m_elements.size()});
    return true;
  }
  template <class T>
  bool Place(T&& value) {
    if (m_stack.empty()) {
      m_root = std::forward<T>(value);
    } else if (m_stack.back().object) {
      m_members.back().value = std::forward<T>(value);
    } else {
      m_elements.emplace_back(std::forward<T>(value));
    }
    return true;
  }

  Value m_root;
  std::unique_ptr<BuildStacks> m_own;  // when the thread's stacks are in use
  BuildStacks& m_stacks;
  std::vector<Frame>& m_stack = m_stacks.frames;
  std::vector<Member>& m_members = m_stacks.members;
  std::vector<Value>& m_elements = m_stacks.elements;
  bool m_tooDeep = false;
  std::u16string m_message;
};

}  // namespace

// The two-character escapes of JSON strings: the letter after the backslash and the character it
// stands for.
struct ShortEscape {
  char letter;
  char meaning;
};
static constexpr ShortEscape kShortEscapes[] = {{'"', '"'},  {'\\', '\\'}, {'b', '\b'}, {'f', '\f'},
                                                {'n', '\n'}, {'r', '\r'},  {'t', '\t'}};

// The escape whose `field` is `c`, or nullptr.
static const ShortEscape* FindEscape(char ShortEscape::*field, char c) {
  for (const ShortEscape& escape : kShortEscapes) {
    if (escape.*field == c) return &escape;
  }
  return nullptr;
}

HRESULT Parse(std::string_view text, Value& outValue, std::u16string& outError) {
  TreeBuilder builder;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (!TreeBuilder::Library::sax_parse(begin, end, &builder, nlohmann::json::input_format_t::json,
                                       true, false)) {
    outError = builder.Message();
    if (outError.empty()) outError = u"The text is not valid JSON.";
    return builder.TooDeep() ? E_JSON_TOO_DEEP : E_JSON_SYNTAX;
  }
  outValue = builder.TakeRoot();
  return S_OK;
}

namespace {

// The bytes of a text as the lexer reads them, with every string (or key) longer than `longest`
// UTF-16 code units cut to its first `longest` units: the bytes past them are skipped, so that
// the lexer never holds a long token. The full length of a cut string waits in `CutLength()` for
// the event of that string, which comes as soon as the lexer has read its closing quote.
class StringCutter {
 public:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  StringCutter(std::string_view text, std::size_t longest) : m_text(text), m_longest(longest) {}

  std::size_t Size() const { return m_text.size(); }
  char At(std::size_t at) const { return m_text[at]; }
  // The position of the byte the lexer reads after the one at `at`.
  std::size_t After(std::size_t at) { return Admit(at + 1); }
  // The position of the first byte the lexer reads.
  std::size_t First() { return Admit(0); }
  // The full length of the string just cut, once: kNone when the last string was not cut.
  std::size_t TakeCutLength() { return std::exchange(m_cutLength, kNone); }

 private:
  // Where the scan of a string stands after a byte.
  struct Scan {
    bool escape = false;    // the byte before was a backslash
    int hexLeft = 0;        // hex digits of a "\\u" escape still to come
    bool lowHalf = false;   // the next escape is the second half of a surrogate pair
    std::size_t units = 0;  // UTF-16 units of the string so far
  };

  // Whether the escape at `at` (a backslash) is a "\\u" escape of a high surrogate.
  bool HighSurrogateEscape(std::size_t at) const {
    if (at + 3 >= m_text.size() || m_text[at + 1] != 'u') return false;
    const char first = m_text[at + 2];
    const char second = m_text[at + 3];
    return (first == 'd' || first == 'D') &&
           ((second >= '8' && second <= '9') || (second >= 'a' && second <= 'b') ||
            (second >= 'A' && second <= 'B'));
  }

  // The units the string byte at `at` adds when it starts a character (a backslash counts for
  // its whole escape, a surrogate pair's first escape for the pair; the bytes of a UTF-8
  // sequence after its first add none); false for the string's closing quote.
  bool Units(Scan& scan, std::size_t at, std::size_t& outUnits) const {
    const auto c = static_cast<unsigned char>(m_text[at]);
    outUnits = 0;
    if (scan.hexLeft > 0) {
      --scan.hexLeft;
      return true;
    }
    if (scan.escape) {
      scan.escape = false;
      if (c == 'u') scan.hexLeft = 4;
      return true;
    }
    if (c == '"') return false;
    if (c == '\\') {
      scan.escape = true;
      if (scan.lowHalf) {
        scan.lowHalf = false;
        return true;
      }
      scan.lowHalf = HighSurrogateEscape(at);
      outUnits = scan.lowHalf ? 2 : 1;
      return true;
    }
    outUnits = (c & 0xC0) == 0x80 ? 0 : (c >= 0xF0 && c < 0xF8 ? 2 : 1);
    return true;
  }

  // `at` itself unless the byte there would take a string past the limit: then the position of
  // that string's closing quote (or the end), with the string's full length noted.
  std::size_t Admit(std::size_t at) {
    if (at >= m_text.size()) return at;
    if (!m_inString) {
      if (m_text[at] == '"') {
        m_inString = true;
        m_scan = Scan{};
      }
      return at;
    }
    std::size_t units = 0;
    Scan next = m_scan;
    if (!Units(next, at, units)) {
      m_inString = false;
      return at;
    }
    if (m_scan.units + units <= m_longest) {
      next.units += units;
      m_scan = next;
      return at;
    }
    // The rest of the string is counted, not read.
    std::size_t end = at;
    Scan rest = m_scan;
    while (end < m_text.size() && Units(rest, end, units)) {
      rest.units += units;
      ++end;
    }
    m_cutLength = rest.units;
    m_inString = false;
    return end;
  }

  std::string_view m_text;
  std::size_t m_longest;
  bool m_inString = false;
  Scan m_scan;
  std::size_t m_cutLength = kNone;
};

// The lexer's input over a StringCutter.
class CutIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CutIterator(StringCutter& cutter, std::size_t at) : m_cutter(&cutter), m_at(at) {}

  char operator*() const { return m_cutter->At(m_at); }
  CutIterator& operator++() {
    m_at = m_cutter->After(m_at);
    return *this;
  }
  bool operator==(const CutIterator& other) const { return m_at == other.m_at; }
  bool operator!=(const CutIterator& other) const { return m_at != other.m_at; }

 private:
  StringCutter* m_cutter;
  std::size_t m_at;
};

// The library's parse events handed on to a JsonEvents, held to the rules of the tree's parse.
class EventAdapter {
 public:
  using Library = nlohmann::json;

  EventAdapter(JsonEvents& events, StringCutter* cutter) : m_events(events), m_cutter(cutter) {}

  bool null() { return Hand(m_events.Scalar(nullptr)); }
  bool boolean(bool value) {
    m_text = value ? "true" : "false";
    return Hand(m_events.Scalar(&m_text));
  }
  bool number_integer(Library::number_integer_t value) {
    m_text.clear();
    AppendNumber(static_cast<std::int64_t>(value), m_text);
    return Hand(m_events.Number(static_cast<double>(value), &m_text));
  }
  bool number_unsigned(Library::number_unsigned_t value) {
    m_text.clear();
    AppendNumber(static_cast<std::uint64_t>(value), m_text);
    return Hand(m_events.Number(static_cast<double>(value), &m_text));
  }
  bool number_float(Library::number_float_t value, const std::string&) {
    if (!std::isfinite(value)) {
      m_message = kNotFiniteMessage;
      return false;
    }
    m_text.clear();
    AppendNumber(static_cast<double>(value), m_text);
    return Hand(m_events.Number(static_cast<double>(value), &m_text));
  }
  bool string(std::string& value) { return Cut() && Hand(m_events.Scalar(&value)); }
  bool binary(Library::binary_t&) { return false; }
  bool start_object(std::size_t) { return Enter() && Hand(m_events.StartObject()); }
  bool key(std::string& name) { return Cut() && Hand(m_events.Key(name)); }
  bool end_object() {
    --m_depth;
    return Hand(m_events.EndObject());
  }
  bool start_array(std::size_t) { return Enter() && Hand(m_events.StartArray()); }
  bool end_array() {
    --m_depth;
    return Hand(m_events.EndArray());
  }
  bool parse_error(std::size_t, const std::string&, const Library::exception& error) {
    m_message = SyntaxMessage(error);
    return false;
  }

  bool Stopped() const { return m_stopped; }
  bool TooDeep() const { return m_tooDeep; }
  const std::u16string& Message() const { return m_message; }

 private:
  bool Hand(bool goOn) {
    if (!goOn) m_stopped = true;
    return goOn;
  }
  // Tells the handler the full length of the string about to come when the parse cut it.
  bool Cut() {
    const std::size_t length = m_cutter ? m_cutter->TakeCutLength() : StringCutter::kNone;
    return length == StringCutter::kNone || Hand(m_events.LongString(length));
  }
  bool Enter() {
    if (m_depth >= static_cast<std::size_t>(kJsonMaxDepth)) {
      m_tooDeep = true;
      m_message = kTooDeepMessage;
      return false;
    }
    ++m_depth;
    return true;
  }

  JsonEvents& m_events;
  StringCutter* m_cutter;
  std::string m_text;
  std::size_t m_depth = 0;
  bool m_stopped = false;
  bool m_tooDeep = false;
  std::u16string m_message;
};

}  // namespace

HRESULT ParseEvents(std::string_view text, JsonEvents& events, std::u16string& outError) try {
  const std::size_t longest = events.LongestString();
  std::optional<StringCutter> cutter;
  if (longest != StringCutter::kNone) cutter.emplace(text, longest);
  EventAdapter adapter(events, cutter ? &*cutter : nullptr);
  bool parsed = false;
  if (cutter) {
    // Only a handler that bounds its strings pays for the look at every byte.
    parsed = EventAdapter::Library::sax_parse(CutIterator(*cutter, cutter->First()),
                                              CutIterator(*cutter, cutter->Size()), &adapter,
                                              nlohmann::json::input_format_t::json, true, false);
  } else {
    const char* begin = text.data();
    parsed = EventAdapter::Library::sax_parse(begin, begin + text.size(), &adapter,
                                              nlohmann::json::input_format_t::json, true, false);
  }
  if (parsed) return S_OK;
  if (adapter.Stopped()) return S_FALSE;
  outError = adapter.Message();
  if (outError.empty()) outError = u"The text is not valid JSON.";
  return adapter.TooDeep() ? E_JSON_TOO_DEEP : E_JSON_SYNTAX;
} catch (...) {
  return CaughtHresult();
}

void AppendNumber(double value, std::string& out) {
  // Negative zero keeps its sign through a read only in floating-point form.
  if (value == 0 && std::signbit(value)) {
    out += "-0.0";
    return;
  }
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendNumber(std::int64_t value, std::string& out) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendNumber(std::uint64_t value, std::string& out) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendQuoted(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + runStart, i - runStart);
    runStart = i + 1;
    if (const ShortEscape* escape = FindEscape(&ShortEscape::meaning, static_cast<char>(c))) {
      out += '\\';
      out += escape->letter;
    } else {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  out.append(text.data() + runStart, text.size() - runStart);
  out += '"';
}

// A new line indented for the level `depth` (the top-level value is at depth 1).
static void AppendIndent(LONG option, int depth, std::string& out) {
  if (option != 1) return;
  out += '\n';
  out.append(static_cast<std::size_t>(depth - 1) * 2, ' ');
}

static HRESULT WriteAt(const Value& value, LONG option, int depth, std::string& out) {
  switch (value.index()) {
    case 0: out += "null"; return S_OK;
    case 1: out += std::get<bool>(value) ? "true" : "false"; return S_OK;
    case 2: AppendNumber(std::get<std::int64_t>(value), out); return S_OK;
    case 3: AppendNumber(std::get<std::uint64_t>(value), out); return S_OK;
    case 4: AppendNumber(std::get<double>(value), out); return S_OK;
    case 5: AppendQuoted(std::get<std::string>(value), out); return S_OK;
    case 6: {
      if (depth > kJsonMaxDepth) return E_JSON_TOO_DEEP;
      const ObjectNode& node = *std::get<std::shared_ptr<ObjectNode>>(value);
      out += '{';
      bool first = true;
      for (const Member& member : node.Members()) {
        if (!first) out += ',';
        first = false;
        AppendIndent(option, depth + 1, out);
        AppendQuoted(member.name, out);
        out += option == 1 ? ": " : ":";
        const HRESULT hr = WriteAt(member.value, option, depth + 1, out);
        if (FAILED(hr)) return hr;
      }
      if (!first) AppendIndent(option, depth, out);
      out += '}';
      return S_OK;
    }
    default: {
      if (depth > kJsonMaxDepth) return E_JSON_TOO_DEEP;
      const ArrayNode& node = *std::get<std::shared_ptr<ArrayNode>>(value);
      out += '[';
      bool first = true;
      for (const Value& element : node.elements) {
        if (!first) out += ',';
        first = false;
        AppendIndent(option, depth + 1, out);
        const HRESULT hr = WriteAt(element, option, depth + 1, out);
        if (FAILED(hr)) return hr;
      }
      if (!first) AppendIndent(option, depth, out);
      out += ']';
      return S_OK;
    }
  }
}

HRESULT Write(const Value& value, LONG option, std::string& out) {
  if (option != 0 && option != 1) return E_INVALIDARG;
  return WriteAt(value, option, 1, out);
}

static const void* NodeAddress(const Value& value) {
  if (const auto* object = std::get_if<std::shared_ptr<ObjectNode>>(&value)) return object->get();
  if (const auto* array = std::get_if<std::shared_ptr<ArrayNode>>(&value)) return array->get();
  return nullptr;
}

bool Contains(const Value& container, const void* target) {
  std::vector<const Value*> pending{&container};
  std::unordered_set<const void*> visited;
  while (!pending.empty()) {
    const Value* value = pending.back();
    pending.pop_back();
    const void* address = NodeAddress(*value);
    if (!address) continue;
    if (address == target) return true;
    if (!visited.insert(address).second) continue;
    if (const auto* object = std::get_if<std::shared_ptr<ObjectNode>>(value)) {
      for (const Member& member : (*object)->Members()) pending.push_back(&member.value);
    } else {
      for (const Value& element : std::get<std::shared_ptr<ArrayNode>>(*value)->elements) {
        pending.push_back(&element);
      }
    }
  }
  return false;
}

std::string ToUtf8(BSTR text) {
  return text ? Utf16ToUtf8(std::u16string_view(text, SysStringLen(text))) : std::string();
}

BSTR ToBstr(std::string_view utf8) {
  bool ascii = true;
  for (const char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(utf8.size()));
    if (!result) return nullptr;
    for (std::size_t i = 0; i < utf8.size(); ++i) result[i] = static_cast<char16_t>(utf8[i]);
    return result;
  }
  const std::u16string wide = Utf8ToUtf16(utf8);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

HRESULT ToVariant(const Value& value, VARIANT* out) {
  VariantInit(out);
  switch (value.index()) {
    case 0: out->vt = VT_NULL; return S_OK;
    case 1:
      out->vt = VT_BOOL;
      out->boolVal = std::get<bool>(value) ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case 2: {
      const std::int64_t number = std::get<std::int64_t>(value);
      if (number >= std::numeric_limits<LONG>::min() && number <= std::numeric_limits<LONG>::max()) {
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(number);
      } else {
        out->vt = VT_I8;
        out->llVal = number;
      }
      return S_OK;
    }
    case 3:
      out->vt = VT_R8;
      out->dblVal = static_cast<double>(std::get<std::uint64_t>(value));
      return S_OK;
    case 4:
      out->vt = VT_R8;
      out->dblVal = std::get<double>(value);
      return S_OK;
    case 5: {
      BSTR text = ToBstr(std::get<std::string>(value));
      if (!text) return E_OUTOFMEMORY;
      out->vt = VT_BSTR;
      out->bstrVal = text;
      return S_OK;
    }
    case 6: {
      IJsonObject* object = nullptr;
      const HRESULT hr = MakeHandle(std::get<std::shared_ptr<ObjectNode>>(value), &object);
      if (FAILED(hr)) return hr;
      out->vt = VT_UNKNOWN;
      out->punkVal = object;
      return S_OK;
    }
    default: {
      IJsonArray* array = nullptr;
      const HRESULT hr = MakeHandle(std::get<std::shared_ptr<ArrayNode>>(value), &array);
      if (FAILED(hr)) return hr;
      out->vt = VT_UNKNOWN;
      out->punkVal = array;
      return S_OK;
    }
  }
}

static HRESULT FromDouble(double number, Value& out) {
  if (!std::isfinite(number)) return E_INVALIDARG;
  out = number;
  return S_OK;
}

static HRESULT FromUnknown(IUnknown* unknown, Value& out) {
  if (!unknown) {
    out = Null{};
    return S_OK;
  }
  HRESULT hr = S_OK;
  IJsonObject* object = nullptr;
  if (SUCCEEDED(unknown->QueryInterface(IID_IJsonObject, reinterpret_cast<void**>(&object)))) {
    auto node = NodeOf(object, hr);
    object->Release();
    if (!node) return hr;
    out = std::move(node);
    return S_OK;
  }
  IJsonArray* array = nullptr;
  if (SUCCEEDED(unknown->QueryInterface(IID_IJsonArray, reinterpret_cast<void**>(&array)))) {
    auto node = NodeOf(array, hr);
    array->Release();
    if (!node) return hr;
    out = std::move(node);
    return S_OK;
  }
  return E_INVALIDARG;
}

static HRESULT FromVariantAt(const VARIANT& in, Value& out, int depth) {
  const bool byRef = (in.vt & VT_BYREF) != 0;
  if ((in.vt & VT_ARRAY) != 0) return E_INVALIDARG;
  const VARTYPE type = in.vt & VT_TYPEMASK;
  if (byRef && !in.byref) return E_POINTER;
  // The value sits in the union, or behind byref; read it as the type says.
  const void* data = byRef ? in.byref : static_cast<const void*>(&in.llVal);
  auto read = [data](auto sample) {
    decltype(sample) value;
    std::memcpy(&value, data, sizeof value);
    return value;
  };
  switch (type) {
    case VT_EMPTY:
    case VT_NULL: out = Null{}; return S_OK;
    case VT_BOOL: out = read(VARIANT_BOOL{}) != VARIANT_FALSE; return S_OK;
    case VT_I1: out = static_cast<std::int64_t>(read(CHAR{})); return S_OK;
    case VT_UI1: out = static_cast<std::int64_t>(read(BYTE{})); return S_OK;
    case VT_I2: out = static_cast<std::int64_t>(read(SHORT{})); return S_OK;
    case VT_UI2: out = static_cast<std::int64_t>(read(USHORT{})); return S_OK;
    case VT_I4:
    case VT_INT: out = static_cast<std::int64_t>(read(LONG{})); return S_OK;
    case VT_UI4:
    case VT_UINT: out = static_cast<std::int64_t>(read(ULONG{})); return S_OK;
    case VT_ERROR: out = static_cast<std::int64_t>(read(SCODE{})); return S_OK;
    case VT_I8: out = static_cast<std::int64_t>(read(LONGLONG{})); return S_OK;
    case VT_UI8: {
      const ULONGLONG number = read(ULONGLONG{});
      if (number <= static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max())) {
        out = static_cast<std::int64_t>(number);
      } else {
        out = static_cast<std::uint64_t>(number);
      }
      return S_OK;
    }
    case VT_R4: return FromDouble(read(FLOAT{}), out);
    case VT_R8: return FromDouble(read(DOUBLE{}), out);
    case VT_CY: return FromDouble(static_cast<double>(read(LONGLONG{})) / 10000.0, out);
    case VT_DATE: {
      const double milliseconds = (read(DATE{}) - kUnixEpochDate) * kMillisecondsPerDay;
      if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 9.0e15) return E_INVALIDARG;
      out = static_cast<std::int64_t>(std::llround(milliseconds));
      return S_OK;
    }
    case VT_BSTR: out = ToUtf8(read(BSTR{})); return S_OK;
    case VT_UNKNOWN:
    case VT_DISPATCH: return FromUnknown(read(static_cast<IUnknown*>(nullptr)), out);
    case VT_VARIANT:
      if (!byRef || depth > 0) return E_INVALIDARG;
      return FromVariantAt(*in.pvarVal, out, depth + 1);
    default: return E_INVALIDARG;
  }
}

HRESULT FromVariant(const VARIANT& in, Value& out) { return FromVariantAt(in, out, 0); }

bool ReadBoolean(const Value& value, VARIANT_BOOL& out) {
  const bool* flag = std::get_if<bool>(&value);
  if (!flag) return false;
  out = *flag ? VARIANT_TRUE : VARIANT_FALSE;
  return true;
}

bool ReadInt64(const Value& value, std::int64_t& out) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) {
    out = *number;
    return true;
  }
  if (const auto* number = std::get_if<double>(&value)) {
    // 2^63 itself is out of range; -2^63 is in it.
    if (std::trunc(*number) != *number || *number >= 9223372036854775808.0 ||
        *number < -9223372036854775808.0) {
      return false;
    }
    out = static_cast<std::int64_t>(*number);
    return true;
  }
  return false;
}

bool ReadLong(const Value& value, LONG& out) {
  std::int64_t number = 0;
  if (!ReadInt64(value, number)) return false;
  if (number < std::numeric_limits<LONG>::min() || number > std::numeric_limits<LONG>::max()) {
    return false;
  }
  out = static_cast<LONG>(number);
  return true;
}

bool ReadDouble(const Value& value, double& out) {
  switch (value.index()) {
    case 2: out = static_cast<double>(std::get<std::int64_t>(value)); return true;
    case 3: out = static_cast<double>(std::get<std::uint64_t>(value)); return true;
    case 4: out = std::get<double>(value); return true;
    default: return false;
  }
}

bool ReadText(const Value& value, std::string& out) {
  switch (value.index()) {
    case 1: out = std::get<bool>(value) ? "true" : "false"; return true;
    case 2: out.clear(); AppendNumber(std::get<std::int64_t>(value), out); return true;
    case 3: out.clear(); AppendNumber(std::get<std::uint64_t>(value), out); return true;
    case 4: out.clear(); AppendNumber(std::get<double>(value), out); return true;
    case 5: out = std::get<std::string>(value); return true;
    default: return false;
  }
}

HRESULT Deliver(const Value& value, VARIANT_BOOL* out, bool& found) {
  found = ReadBoolean(value, *out);
  return S_OK;
}

HRESULT Deliver(const Value& value, LONG* out, bool& found) {
  found = ReadLong(value, *out);
  return S_OK;
}

HRESULT Deliver(const Value& value, LONGLONG* out, bool& found) {
  std::int64_t number = 0;
  found = ReadInt64(value, number);
  if (found) *out = number;
  return S_OK;
}

HRESULT Deliver(const Value& value, DOUBLE* out, bool& found) {
  found = ReadDouble(value, *out);
  return S_OK;
}

HRESULT Deliver(const Value& value, BSTR* out, bool& found) {
  found = false;
  BSTR text = nullptr;
  if (const auto* stored = std::get_if<std::string>(&value)) {
    text = ToBstr(*stored);
  } else {
    std::string converted;
    if (!ReadText(value, converted)) return S_OK;
    text = ToBstr(converted);
  }
  if (!text) return E_OUTOFMEMORY;
  *out = text;
  found = true;
  return S_OK;
}

// A new handle over the node `value` holds, when it is a `Node`.
template <class Node, class Handle>
static HRESULT DeliverHandle(const Value& value, Handle** out, bool& found) {
  found = false;
  const auto* node = std::get_if<std::shared_ptr<Node>>(&value);
  if (!node) return S_OK;
  const HRESULT hr = MakeHandle(*node, out);
  found = SUCCEEDED(hr);
  return hr;
}

HRESULT Deliver(const Value& value, IJsonObject** out, bool& found) {
  return DeliverHandle<ObjectNode>(value, out, found);
}

HRESULT Deliver(const Value& value, IJsonArray** out, bool& found) {
  return DeliverHandle<ArrayNode>(value, out, found);
}

HRESULT TextOf(const Value& value, LONG option, BSTR* outText) {
  if (!outText) return E_POINTER;
  *outText = nullptr;
  std::string text;
  const HRESULT hr = Write(value, option, text);
  if (FAILED(hr)) return hr;
  *outText = ToBstr(text);
  return *outText ? S_OK : E_OUTOFMEMORY;
}

HRESULT ReportJsonError(HRESULT hr, REFIID iid, const char16_t* source,
                        const std::u16string& description) {
  return ReportComponentError(hr, iid, source, description.c_str());
}

}  // namespace ltv::platform::json
