// RestInfoReader: the owning system URL and current version of a REST info answer.
#include "connection/RestInfoReader.h"

#include <utility>

#include "frame/Result.h"
#include "platform/core/String.h"

namespace ltv {

// Takes each value that starts, whatever its kind. Only at depth 1, directly inside the answer's
// object, does it belong to the member that Key named; deeper values change no result. NULL `text`
// marks the member as not named, NULL `number` as having no version, so a later duplicate of
// another kind undoes an earlier one.
void RestInfoReader::Value(const std::string* text, const double* number) {
  // Taken and cleared even for nested values, so that the length of a cut text never sticks to a
  // later one.
  const std::size_t cut = std::exchange(m_cutLength, 0);
  if (m_depth != 1) return;
  switch (m_member) {
    case Member::OwningSystemUrl:
      m_named = text != nullptr;
      m_owning = text ? *text : std::string();
      m_owningLength = text ? cut : 0;
      break;
    case Member::CurrentVersion:
      m_hasVersion = number != nullptr;
      if (number) m_version = *number;
      break;
    case Member::Other:
      break;
  }
  m_member = Member::Other;
}

bool RestInfoReader::Scalar(std::string* text) {
  Value(text, nullptr);
  return true;
}

bool RestInfoReader::Number(double value, std::string* text) {
  // The number goes along with its text, so a numeric "owningSystemUrl" still counts as named.
  Value(text, &value);
  return true;
}

bool RestInfoReader::Key(std::string& name) {
  m_cutLength = 0;
  if (m_depth != 1) return true;
  m_member = name == "owningSystemUrl"  ? Member::OwningSystemUrl
             : name == "currentVersion" ? Member::CurrentVersion
                                        : Member::Other;
  return true;
}

bool RestInfoReader::StartObject() {
  if (m_depth == 0) {
    // A new answer (the one after a renewed token): nothing of an earlier one counts.
    m_member = Member::Other;
    m_cutLength = m_owningLength = 0;
    m_named = m_hasVersion = false;
    m_owning.clear();
  } else {
    // Runs before the depth grows: at depth 1 the object is itself the member's value and clears
    // what an earlier duplicate left.
    Value(nullptr, nullptr);
  }
  ++m_depth;
  return true;
}

bool RestInfoReader::EndObject() {
  --m_depth;
  return true;
}

bool RestInfoReader::StartArray() {
  if (m_depth > 0) Value(nullptr, nullptr);
  ++m_depth;
  return true;
}

bool RestInfoReader::EndArray() {
  --m_depth;
  return true;
}

bool RestInfoReader::LongString(std::size_t units) {
  m_cutLength = units;
  return true;
}

HRESULT RestInfoReader::OwningSystemUrl(bool& outNamed, Bstr& outUrl) const {
  outNamed = false;
  outUrl = Bstr();
  // Only a text the parse cut has a length here; an uncut one leaves 0 and passes.
  if (m_named && m_owningLength > kMaxAnswerTextLength) {
    return ReportAnswerError(
        E_FAIL, platform::String::Format(
                    u"The site's owningSystemUrl holds %d characters; a URL the connection takes "
                    u"has at most %d.",
                    static_cast<LONG>(m_owningLength), static_cast<LONG>(kMaxAnswerTextLength)));
  }
  if (!m_named) return S_OK;
  outUrl = Bstr::FromUtf8(m_owning);
  // A text that is not empty but converts to an empty string means the allocation failed; a named
  // but empty URL is still reported as named.
  RETURN_HR_IF(E_OUTOFMEMORY, !m_owning.empty() && outUrl.Empty());
  outNamed = true;
  return S_OK;
}

bool RestInfoReader::CurrentVersion(double& outVersion) const {
  if (!m_hasVersion) return false;
  outVersion = m_version;
  return true;
}

}  // namespace ltv
