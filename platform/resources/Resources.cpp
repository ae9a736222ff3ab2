// Module resources from resource text, localized satellites and the side-by-side record.
#include "platform/resources/Resources.h"

#include "platform/kernel/ModuleRecord.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Parses line-based resource text into string and dialog tables and attaches them to a module, or
// to a satellite module made for the user's language. Parsing fills a local ModuleResources first,
// so malformed text never reaches a module's tables. String and dialog lookups then read the
// tables of the one module they are given. The language is worked out from the environment on each
// call and picks both the satellite's folder and the numeric language id. Installation details
// also come from environment variables.
struct LanguageId {
  std::string_view code;
  WORD id;
};

}  // namespace

static constexpr LanguageId kLanguageIds[] = {
    {"en", 9}, {"zh", 4}, {"ja", 17}, {"ko", 18}, {"de", 7}, {"fr", 12}, {"es", 10},
};
static constexpr WORD kDefaultLanguageId = 9;
// Carriage return counts as a blank, so lines ending in CRLF parse like those ending in LF.
static constexpr std::string_view kBlanks = " \t\r";

static std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  // An all-blank text must leave here, since substr throws when its start is npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Reads "<keyword> <id>" at the start of a trimmed line and removes it from there.
static bool TakeKeywordAndId(std::string_view& line, std::string_view keyword, UINT& outId) {
  if (line.substr(0, keyword.size()) != keyword) return false;
  std::string_view rest = line.substr(keyword.size());
  // A blank must follow the keyword, so "STRINGS 5" does not match STRING.
  if (rest.empty() || kBlanks.find(rest[0]) == std::string_view::npos) return false;
  rest = Trim(rest);
  // UINT is unsigned, so from_chars refuses "-1", and it reports a number too large for the type
  // as an error.
  const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), outId);
  if (result.ec != std::errc() || result.ptr == rest.data()) return false;
  rest.remove_prefix(static_cast<std::size_t>(result.ptr - rest.data()));
  // The id must end at a blank or at the end of the line: "12abc" is refused.
  if (!rest.empty() && kBlanks.find(rest[0]) == std::string_view::npos) return false;
  // The line changes only on a full match, so the caller can try another keyword on it. STRING 5
  // "Hi" leaves just the quoted part.
  line = Trim(rest);
  return true;
}

// The quoted text of a STRING line with its \" \\ \n \t escapes; nothing may follow it.
static bool ParseQuoted(std::string_view text, std::string& outText) {
  if (text.size() < 2 || text[0] != '"') return false;
  outText.clear();
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    // The first unescaped quote closes the text and has to be the last character.
    if (c == '"') return i + 1 == text.size();
    if (c != '\\') {
      outText += c;
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '"':
        outText += '"';
        break;
      case '\\':
        outText += '\\';
        break;
      case 'n':
        outText += '\n';
        break;
      case 't':
        outText += '\t';
        break;
      default:
        return false;
    }
  }
  return false;
}

// One pass over the lines, with dialogStart as the state: npos outside a block, else the offset of
// the block's DIALOG line. On false, out may already hold earlier entries. A repeated id keeps its
// last definition.
static bool ParseResourceText(std::string_view text, ltv::platform::ModuleResources& out) {
  std::size_t dialogStart = std::string_view::npos;
  UINT dialogId = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    // A last line without a newline ends at the text's size; position then lands one past it,
    // which stops the loop.
    const std::size_t end = std::min(text.find('\n', position), text.size());
    std::string_view line = Trim(text.substr(position, end - position));
    const std::size_t lineStart = position;
    position = end + 1;
    if (dialogStart != std::string_view::npos) {
      if (line == "END") {
        // The stored template runs from the DIALOG line through the END line, with blank and #
        // lines between them kept.
        out.dialogs[dialogId] = std::string(text.substr(dialogStart, end - dialogStart));
        dialogStart = std::string_view::npos;
      }
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    UINT id = 0;
    if (TakeKeywordAndId(line, "STRING", id)) {
      std::string utf8;
      if (!ParseQuoted(line, utf8)) return false;
      out.strings[id] = ltv::platform::Utf8ToUtf16(utf8);
    } else if (TakeKeywordAndId(line, "DIALOG", id)) {
      dialogStart = lineStart;
      dialogId = id;
    } else {
      return false;
    }
  }
  return dialogStart == std::string_view::npos;  // an open DIALOG block is an error
}

// $LTV_LANGUAGE as given, else the language part of the locale variables; only letters,
// digits, '_' and '-', so it can name nothing but a folder beside the module.
static std::string UserLanguage() {
  std::string language;
  if (const char* chosen = std::getenv("LTV_LANGUAGE"); chosen && *chosen) {
    language = chosen;
  } else {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      if (!value || !*value) continue;
      language = value;
      // "de_DE.UTF-8" becomes "de"; a value with none of these marks stays whole.
      language = language.substr(0, language.find_first_of("_.@"));
      break;
    }
  }
  for (const char c : language) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '-';
    // An empty result makes LoadLocalizedRes give up and GetLangID return the default id.
    if (!allowed) return {};
  }
  return language;
}

extern "C" {

INT LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, INT bufferMax) {
  if (!buffer || bufferMax < 0) return 0;
  // Leaves an empty string behind when the module or the id is not found.
  if (bufferMax > 0) buffer[0] = u'\0';
  INT length = 0;
  ltv::platform::WithModule(module, [&](HINSTANCE__& record) {
    const auto found = record.resources.strings.find(id);
    if (found == record.resources.strings.end()) return;
    // A size of zero asks for a pointer to the stored text instead of a copy. That text is not the
    // caller's to free, and it goes away when the module's resources are replaced.
    if (bufferMax == 0) {
      const char16_t* text = found->second.c_str();
      std::memcpy(buffer, &text, sizeof text);  // the buffer is really a pointer's storage
      length = static_cast<INT>(found->second.size());
      return;
    }
    length = static_cast<INT>(ltv::platform::WideCopy(buffer, static_cast<std::size_t>(bufferMax),
                                                      found->second.c_str()));
  });
  return length;
}

}  // extern "C"

namespace ltv::platform {

bool SetModuleResources(HMODULE module, std::string_view resourceText) try {
  ModuleResources resources;
  if (!ParseResourceText(resourceText, resources)) return false;
  // The new tables replace the old ones whole; nothing is merged.
  return WithModule(module, [&](HINSTANCE__& record) { record.resources = std::move(resources); });
} catch (...) {
  return false;
}

// The view points into the module's own table, so it must not be used after that module's
// resources are replaced. An unknown module or id gives an empty view.
std::string_view FindDialogTemplate(HINSTANCE module, UINT id) {
  std::string_view dialog;
  WithModule(module, [&](HINSTANCE__& record) {
    const auto found = record.resources.dialogs.find(id);
    if (found != record.resources.dialogs.end()) dialog = found->second;
  });
  return dialog;
}

}  // namespace ltv::platform

namespace QUORLocale {

HINSTANCE LoadLocalizedRes(HMODULE module) try {
  const std::string language = UserLanguage();
  if (language.empty()) return nullptr;
  std::string modulePath;
  ltv::platform::WithModule(module, [&](HINSTANCE__& record) {
    // A satellite leaves the path empty, so it never gets a satellite of its own.
    if (!record.satellite) modulePath = record.path;
  });
  if (modulePath.empty()) return nullptr;
  const std::filesystem::path file(modulePath);
  // For /app/ui.so and the language "de" this is /app/de/ui.so.res.
  const std::filesystem::path satellite =
      file.parent_path() / language / (file.filename().string() + ".res");
  std::ifstream input(satellite, std::ios::binary);
  if (!input) return nullptr;
  std::ostringstream text;
  text << input.rdbuf();
  ltv::platform::ModuleResources resources;
  if (!input || !ParseResourceText(text.str(), resources)) return nullptr;
  return ltv::platform::AddSatelliteModule(satellite.string(), std::move(resources));
} catch (...) {
  return nullptr;
}

WORD GetLangID() {
  std::string language = UserLanguage();
  // LTV_LANGUAGE may carry a region, which the table lacks: "ZH-tw" becomes "zh" and gives 4,
  // while "pt_BR" becomes "pt" and falls through to the default 9.
  language = language.substr(0, language.find_first_of("_-"));
  for (char& c : language) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const LanguageId& entry : kLanguageIds) {
    if (entry.code == language) return entry.id;
  }
  return kDefaultLanguageId;
}

}  // namespace QUORLocale

namespace QUORSxS {

// An unset variable still returns true, with the fields as Installation() makes them; false means
// an exception. "a;;c" fills first and third and gives second an empty text, and whatever follows
// a third semicolon is ignored.
bool GetCurrentInstallation(Installation& outInstallation) try {
  outInstallation = Installation();
  const char* value = std::getenv("LTV_SXS_INSTALLATION");
  std::string_view rest = value ? value : "";
  ltv::platform::String* fields[] = {&outInstallation.first, &outInstallation.second,
                                     &outInstallation.third};
  for (ltv::platform::String* field : fields) {
    if (rest.empty()) break;
    const std::size_t end = rest.find(';');
    *field = ltv::platform::String::FromUtf8(rest.substr(0, end));
    // Without a semicolon the rest is used up whole; npos + 1 would wrap to 0 and repeat the same
    // text in the next field.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return true;
} catch (...) {
  return false;
}

bool GetCurrentInstallDir(ltv::platform::String& outFolder) try {
  outFolder.clear();
  const char* value = std::getenv("LTV_INSTALL_DIR");
  if (!value || !*value) return false;
  outFolder = ltv::platform::String::FromUtf8(value);
  return true;
} catch (...) {
  // Keeps the folder empty whenever the result is false, even if the conversion threw.
  outFolder.clear();
  return false;
}

}  // namespace QUORSxS
