// Parsing of DIALOG blocks.
#include "platform/ui/DialogTemplate.h"

#include <algorithm>
#include <charconv>

namespace ltv::platform {

// Turns the text of one DIALOG block into a DialogTemplate. ParseDialogTemplate goes line by line,
// skips blank and '#' lines, and demands a header, then control lines, then END. Lines are eaten
// from the left: TakeWord cuts a word off the caller's view, so the order of the calls is the
// order of the syntax. Helpers report failure as false, and one bad line rejects the whole block.
// The result is built in a local and moved out only on success, so bad syntax leaves the caller's
// template untouched.
static constexpr std::string_view kBlanks = " \t\r";

static std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The next blank-separated word of `line` (a quoted text counts as one word).
static std::string_view TakeWord(std::string_view& line) {
  line = TrimBlanks(line);
  std::size_t end = 0;
  if (!line.empty() && line[0] == '"') {
    end = 1;
    while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
    // Steps over the closing quote. The clamp covers an unclosed text or a backslash at the end of
    // the line, where `end` has run past it.
    end = std::min(end + 1, line.size());
  } else {
    end = std::min(line.find_first_of(kBlanks), line.size());
  }
  const std::string_view word = line.substr(0, end);
  line.remove_prefix(end);
  return word;
}

static bool ParseInt(std::string_view text, int& outValue) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), outValue);
  // The whole word must be used up, so "12a" and an empty word both fail.
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

static bool ParseQuotedText(std::string_view word, String& outText) {
  if (word.size() < 2 || word.front() != '"' || word.back() != '"') return false;
  std::string utf8;
  for (std::size_t i = 1; i + 1 < word.size(); ++i) {
    char c = word[i];
    if (c == '\\') {
      // The backslash stands right before the closing quote, so there is no character left for it
      // to escape.
      if (i + 2 >= word.size()) return false;
      switch (word[++i]) {
        case '"':
          c = '"';
          break;
        case '\\':
          c = '\\';
          break;
        case 'n':
          c = '\n';
          break;
        case 't':
          c = '\t';
          break;
        default:
          return false;
      }
    }
    utf8 += c;
  }
  outText = String::FromUtf8(utf8);
  return true;
}

static bool ParseKind(std::string_view word, ControlKind& outKind) {
  static constexpr struct {
    std::string_view name;
    ControlKind kind;
  } kKinds[] = {{"LABEL", ControlKind::Label},
                {"EDIT", ControlKind::Edit},
                {"PASSWORD", ControlKind::Password},
                {"CHECKBOX", ControlKind::CheckBox},
                {"RADIO", ControlKind::Radio},
                {"BUTTON", ControlKind::Button},
                {"DEFBUTTON", ControlKind::DefaultButton}};
  for (const auto& entry : kKinds) {
    if (entry.name == word) {
      outKind = entry.kind;
      return true;
    }
  }
  return false;
}

static bool ParseRectangle(std::string_view word, ControlTemplate& control) {
  int* const targets[] = {&control.x, &control.y, &control.width, &control.height};
  for (std::size_t i = 0; i < 4; ++i) {
    // The last number takes the rest of the word. "10,20,30,40" fills all four targets, "10,20,30"
    // fails for want of a comma, and a fifth number fails because ParseInt then meets "40,50".
    const std::size_t comma = i < 3 ? word.find(',') : word.size();
    if (comma == std::string_view::npos) return false;
    if (!ParseInt(word.substr(0, comma), *targets[i])) return false;
    word.remove_prefix(std::min(comma + 1, word.size()));
  }
  return true;
}

static bool ParseControl(std::string_view line, ControlTemplate& control) {
  if (!ParseKind(TakeWord(line), control.kind)) return false;
  if (!ParseInt(TakeWord(line), control.id)) return false;
  if (!ParseQuotedText(TakeWord(line), control.text)) return false;
  // The default must be set before the options are read, so that NOTAB can override it.
  control.tabStop = control.kind != ControlKind::Label;
  for (std::string_view word = TakeWord(line); !word.empty(); word = TakeWord(line)) {
    if (word == "READONLY") {
      control.readOnly = true;
    } else if (word == "GROUP") {
      control.group = true;
    } else if (word == "NOTAB") {
      // Options come in any order, and a word that is no keyword has to be a rectangle.
      control.tabStop = false;
    } else if (!ParseRectangle(word, control)) {
      return false;
    }
  }
  return true;
}

const ControlTemplate* DialogTemplate::Find(int controlId) const {
  for (const auto& control : controls) {
    if (control.id == controlId) return &control;
  }
  return nullptr;
}

bool ParseDialogTemplate(std::string_view text, DialogTemplate& outTemplate) {
  try {
    DialogTemplate parsed;
    bool seenHeader = false;
    bool seenEnd = false;
    std::size_t position = 0;
    while (position < text.size()) {
      // A last line without a newline ends at the end of the text; `position` then passes the size
      // and the loop stops.
      const std::size_t end = std::min(text.find('\n', position), text.size());
      std::string_view line = TrimBlanks(text.substr(position, end - position));
      position = end + 1;
      if (line.empty() || line[0] == '#') continue;
      // After END only blank lines and comments may follow.
      if (seenEnd) return false;
      if (!seenHeader) {
        int id = 0;
        if (TakeWord(line) != "DIALOG" || !ParseInt(TakeWord(line), id) || id < 0) return false;
        if (!ParseQuotedText(TakeWord(line), parsed.caption) || !TrimBlanks(line).empty()) {
          return false;
        }
        parsed.id = static_cast<UINT>(id);
        seenHeader = true;
      } else if (line == "END") {
        seenEnd = true;
      } else {
        ControlTemplate control;
        if (!ParseControl(line, control)) return false;
        parsed.controls.push_back(std::move(control));
      }
    }
    // A block cut off before END is refused, as is an empty text.
    if (!seenEnd) return false;
    outTemplate = std::move(parsed);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace ltv::platform
