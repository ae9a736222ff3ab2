// The hive tree's lookups and its line-based text form.
#include "platform/registry/RegistryStore.h"

#include "platform/core/String.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <unordered_set>

namespace ltv::platform {

namespace {

// The tag written before ':' for each value type that has a readable form.
struct TypeTag {
  DWORD type;
  std::string_view tag;
};

}  // namespace

static constexpr TypeTag kTextTypes[] = {
    {REG_SZ, "sz"}, {REG_EXPAND_SZ, "expand_sz"}, {REG_MULTI_SZ, "multi_sz"}};
// Files of the first form ("# LTVClient registry hive: a [key path] line ...") end nowhere in
// particular, so a file cut at a line boundary read as a smaller hive; they are still read as
// they are. Files of the present form start with kHeader and end with kEndMarker and the
// checksum of everything before that line, so a cut or damaged file is refused. Readers that
// know only the first form skip both lines as comments.
static constexpr std::string_view kHeader =
    "# LTVClient registry hive, form 2: a [key path] line for each key, then its values; the "
    "last line checks the rest.\n";
static constexpr std::string_view kEndMarker = "# end of hive, checksum ";
static constexpr int kChecksumDigits = 16;

// Case folding keeps the length, so the cheap length test comes first.
static bool SameName(const std::u16string& a, const std::u16string& b) {
  return a.size() == b.size() && WideCompareNoCase(a.c_str(), b.c_str()) == 0;
}

template <class Item>
static Item* FindNamed(std::vector<Item>& items, const std::u16string& name) {
  for (Item& item : items) {
    if (SameName(item.name, name)) return &item;
  }
  return nullptr;
}

RegistryKey* RegistryKey::FindSubkey(const std::u16string& childName) {
  return FindNamed(subkeys, childName);
}
const RegistryKey* RegistryKey::FindSubkey(const std::u16string& childName) const {
  return const_cast<RegistryKey*>(this)->FindSubkey(childName);
}
RegistryValue* RegistryKey::FindValue(const std::u16string& valueName) {
  return FindNamed(values, valueName);
}
const RegistryValue* RegistryKey::FindValue(const std::u16string& valueName) const {
  return const_cast<RegistryKey*>(this)->FindValue(valueName);
}

KeyPath SplitKeyPath(const char16_t* text) {
  KeyPath path;
  std::u16string_view rest = text ? std::u16string_view(text) : std::u16string_view();
  while (!rest.empty()) {
    const std::size_t end = rest.find(u'\\');
    const std::u16string_view part = rest.substr(0, end);
    if (!part.empty()) path.emplace_back(part);
    if (end == std::u16string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return path;
}

RegistryKey* FindKey(RegistryKey& root, const KeyPath& path) {
  RegistryKey* key = &root;
  for (const std::u16string& name : path) {
    key = key->FindSubkey(name);
    if (!key) return nullptr;
  }
  return key;
}

const RegistryKey* FindKey(const RegistryKey& root, const KeyPath& path) {
  return FindKey(const_cast<RegistryKey&>(root), path);
}

static bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
static bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

static void AppendHex(std::string& out, std::uint64_t value, int digits) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
  const int length = static_cast<int>(result.ptr - buffer);
  out.append(static_cast<std::size_t>(digits > length ? digits - length : 0), '0');
  out.append(buffer, result.ptr);
}

// Writes text as UTF-8, escaping with `escape`: the escape character doubled, '0' for NUL,
// 'uXXXX' for other control characters and unpaired surrogates (which UTF-8 cannot carry) and,
// inside quotes (escape '\\'), '"'.
static bool IsPlainAscii(char16_t c, char escape) {
  return c >= 0x20 && c < 0x7F && c != static_cast<char16_t>(escape) &&
         !(escape == '\\' && c == u'"');
}

static void AppendEscaped(std::string& out, std::u16string_view text, char escape) {
  // Plain ASCII, by far the most common text, is copied in one go.
  std::size_t plainLength = 0;
  while (plainLength < text.size() && IsPlainAscii(text[plainLength], escape)) ++plainLength;
  const std::size_t start = out.size();
  out.resize(start + plainLength);
  char* copy = out.data() + start;
  for (std::size_t i = 0; i < plainLength; ++i) copy[i] = static_cast<char>(text[i]);
  text.remove_prefix(plainLength);
  std::u16string plain;
  const auto flush = [&] {
    if (plain.empty()) return;
    out += Utf16ToUtf8(plain);
    plain.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool special = c == static_cast<char16_t>(escape) || (escape == '\\' && c == u'"');
    if (IsPlainAscii(c, escape)) {
      flush();
      out += static_cast<char>(c);
    } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      plain += c;
      plain += text[++i];
    } else if (special) {
      flush();
      out += escape;
      out += static_cast<char>(c);
    } else if (c == 0) {
      flush();
      out += escape;
      out += '0';
    } else if (c < 0x20 || c == 0x7F || IsHighSurrogate(c) || IsLowSurrogate(c)) {
      flush();
      out += escape;
      out += 'u';
      AppendHex(out, c, 4);
    } else {
      plain += c;
    }
  }
  flush();
}

static bool ParseHexNumber(std::string_view text, std::uint64_t& outValue) {
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), outValue, 16);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

static void AppendPlain(std::u16string& out, std::string_view utf8) {
  for (const char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      out += Utf8ToUtf16(utf8);
      return;
    }
  }
  out.append(utf8.begin(), utf8.end());  // ASCII widens unit by unit
}

// The inverse of AppendEscaped.
static bool Unescape(std::string_view text, char escape, std::u16string& out) {
  out.clear();
  std::size_t plainStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != escape) continue;
    AppendPlain(out, text.substr(plainStart, i - plainStart));
    if (i + 1 >= text.size()) return false;
    const char code = text[++i];
    if (code == escape || (escape == '\\' && code == '"')) {
      out += static_cast<char16_t>(code);
    } else if (code == '0') {
      out += u'\0';
    } else if (code == 'u' && i + 4 < text.size()) {
      std::uint64_t unit = 0;
      if (!ParseHexNumber(text.substr(i + 1, 4), unit)) return false;
      out += static_cast<char16_t>(unit);
      i += 4;
    } else {
      return false;
    }
    plainStart = i + 1;
  }
  AppendPlain(out, text.substr(plainStart));
  return true;
}

static const TypeTag* TextTypeOf(DWORD type) {
  for (const TypeTag& entry : kTextTypes) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

// `scratch` holds a text value's units, aligned, between calls.
static void AppendValue(std::string& out, const RegistryValue& value, std::u16string& scratch) {
  if (value.name.empty()) {
    out += '@';
  } else {
    out += '"';
    AppendEscaped(out, value.name, '\\');
    out += '"';
  }
  out += '=';
  const std::size_t size = value.data.size();
  const TypeTag* text = TextTypeOf(value.type);
  if (text && size % 2 == 0) {
    scratch.resize(size / 2);
    if (size) std::memcpy(scratch.data(), value.data.data(), size);
    out.append(text->tag).append(":\"");
    AppendEscaped(out, scratch, '\\');
    out += '"';
  } else if ((value.type == REG_DWORD && size == 4) || (value.type == REG_QWORD && size == 8)) {
    std::uint64_t number = 0;
    std::memcpy(&number, value.data.data(), size);  // the host is little-endian, as the data
    out += value.type == REG_DWORD ? "dword:" : "qword:";
    AppendHex(out, number, static_cast<int>(size * 2));
  } else {
    out += "hex";
    if (value.type != REG_BINARY) {
      out += '(';
      out += std::to_string(value.type);
      out += ')';
    }
    out += ':';
    for (std::size_t i = 0; i < size; ++i) {
      if (i) out += ',';
      AppendHex(out, value.data[i], 2);
    }
  }
  out += '\n';
}

static void AppendKey(std::string& out, const RegistryKey& key, std::u16string& scratch) {
  if (key.lines.empty() && (!key.escapedPath.empty() || !key.values.empty())) {
    key.lines += '[';
    key.lines += key.escapedPath;
    key.lines += "]\n";
    for (const RegistryValue& value : key.values) AppendValue(key.lines, value, scratch);
  }
  out += key.lines;
  for (const RegistryKey& child : key.subkeys) {
    if (child.escapedPath.empty()) {
      child.escapedPath = key.escapedPath;
      if (!key.escapedPath.empty()) child.escapedPath += '\\';
      AppendEscaped(child.escapedPath, child.name, '%');
    }
    AppendKey(out, child, scratch);
  }
}

// 64-bit FNV-1a: enough to tell a damaged or cut file from the one written.
static std::uint64_t Checksum(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string SerializeHive(const RegistryKey& root) {
  std::string out(kHeader);
  std::u16string scratch;
  AppendKey(out, root, scratch);
  const std::uint64_t checksum = Checksum(out);
  out += kEndMarker;
  AppendHex(out, checksum, kChecksumDigits);
  out += '\n';
  return out;
}

// The lines of a present-form file before its end line, or nothing when that line is missing
// or does not match them; a file of the first form (or one written by hand) as it is.
static std::optional<std::string_view> CheckedBody(std::string_view text) {
  if (text.substr(0, kHeader.size()) != kHeader) return text;
  if (text.back() != '\n') return std::nullopt;
  const std::size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
  const std::string_view body = text.substr(0, lastLine);
  std::string_view end = text.substr(lastLine, text.size() - 1 - lastLine);
  if (end.substr(0, kEndMarker.size()) != kEndMarker) return std::nullopt;
  end.remove_prefix(kEndMarker.size());
  std::uint64_t checksum = 0;
  if (end.size() != kChecksumDigits || !ParseHexNumber(end, checksum) ||
      checksum != Checksum(body)) {
    return std::nullopt;
  }
  return body;
}

// The parse so far. The folded paths of the keys and values already read let a line that
// names something new skip the search among its siblings, which keeps reading linear.
struct HiveParse {
  RegistryKey& root;
  RegistryKey* current;
  std::u16string currentFolded;
  std::unordered_set<std::u16string> keys;
  std::unordered_set<std::u16string> values;
};

static std::u16string Folded(const std::u16string& name) {
  std::u16string folded(name);
  for (char16_t& c : folded) {
    if (c >= u'A' && c <= u'Z') {
      c = static_cast<char16_t>(c - u'A' + u'a');
    } else if (c >= 0x80) {
      c = WideToLower(c);  // ASCII, the common case, needs no table
    }
  }
  return folded;
}

// Names hold no NUL, so it can separate a key path from a value name.
static bool ValidName(const std::u16string& name) {
  return name.find(u'\0') == std::u16string::npos;
}

static bool ParseKeyLine(std::string_view inner, HiveParse& parse) {
  RegistryKey* key = &parse.root;
  std::u16string folded;
  while (!inner.empty()) {
    const std::size_t end = inner.find('\\');
    std::u16string name;
    if (!Unescape(inner.substr(0, end), '%', name) || name.empty() || !ValidName(name)) {
      return false;
    }
    folded += u'\\';
    folded += Folded(name);
    RegistryKey* child = parse.keys.insert(folded).second ? nullptr : key->FindSubkey(name);
    if (!child) {
      key->subkeys.push_back(RegistryKey{std::move(name), {}, {}, {}, {}});
      child = &key->subkeys.back();
    }
    key = child;
    if (end == std::string_view::npos) break;
    inner.remove_prefix(end + 1);
    if (inner.empty()) return false;
  }
  parse.current = key;
  parse.currentFolded = std::move(folded);
  return true;
}

// Reads a quoted text at the start of `line` and removes it from there.
static bool TakeQuoted(std::string_view& line, std::u16string& outText) {
  if (line.empty() || line[0] != '"') return false;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '"') {
      if (!Unescape(line.substr(1, i - 1), '\\', outText)) return false;
      line.remove_prefix(i + 1);
      return true;
    }
  }
  return false;
}

static bool ParseData(std::string_view tag, std::string_view payload, RegistryValue& value) {
  for (const TypeTag& entry : kTextTypes) {
    if (tag != entry.tag) continue;
    std::u16string units;
    if (!TakeQuoted(payload, units) || !payload.empty()) return false;
    value.type = entry.type;
    value.data.resize(units.size() * 2);
    if (!units.empty()) std::memcpy(value.data.data(), units.data(), value.data.size());
    return true;
  }
  if (tag == "dword" || tag == "qword") {
    const std::size_t size = tag == "dword" ? 4 : 8;
    std::uint64_t number = 0;
    if (payload.size() != size * 2 || !ParseHexNumber(payload, number)) return false;
    value.type = tag == "dword" ? REG_DWORD : REG_QWORD;
    value.data.resize(size);
    std::memcpy(value.data.data(), &number, size);
    return true;
  }
  if (tag == "hex") {
    value.type = REG_BINARY;
  } else if (tag.size() > 5 && tag.substr(0, 4) == "hex(" && tag.back() == ')') {
    const std::string_view number = tag.substr(4, tag.size() - 5);
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value.type);
    if (result.ec != std::errc() || result.ptr != number.data() + number.size()) return false;
  } else {
    return false;
  }
  value.data.clear();
  while (!payload.empty()) {
    std::uint64_t byte = 0;
    if (payload.size() < 2 || !ParseHexNumber(payload.substr(0, 2), byte)) return false;
    value.data.push_back(static_cast<BYTE>(byte));
    payload.remove_prefix(2);
    if (!payload.empty()) {
      if (payload[0] != ',' || payload.size() == 1) return false;
      payload.remove_prefix(1);
    }
  }
  return true;
}

static bool ParseValueLine(std::string_view line, HiveParse& parse) {
  RegistryValue value;
  if (line[0] == '@') {
    line.remove_prefix(1);
  } else if (!TakeQuoted(line, value.name) || value.name.empty() || !ValidName(value.name)) {
    return false;
  }
  if (line.empty() || line[0] != '=') return false;
  line.remove_prefix(1);
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  if (!ParseData(line.substr(0, colon), line.substr(colon + 1), value)) return false;
  RegistryKey& key = *parse.current;
  const bool seen = !parse.values.insert(parse.currentFolded + u'\0' + Folded(value.name)).second;
  if (RegistryValue* existing = seen ? key.FindValue(value.name) : nullptr) {
    *existing = std::move(value);
  } else {
    key.values.push_back(std::move(value));
  }
  return true;
}

bool ParseHive(std::string_view file, RegistryKey& outRoot) {
  outRoot = RegistryKey();
  // No writer leaves an empty file: it is one cut short.
  if (file.empty()) return false;
  const std::optional<std::string_view> body = CheckedBody(file);
  if (!body) return false;
  std::string_view text = *body;
  HiveParse parse{outRoot, &outRoot, {}, {}, {}};
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']' || line.size() < 2) return false;
      if (!ParseKeyLine(line.substr(1, line.size() - 2), parse)) return false;
    } else if (!ParseValueLine(line, parse)) {
      return false;
    }
  }
  return true;
}

}  // namespace ltv::platform
