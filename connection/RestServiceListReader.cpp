// RestServiceListReader: a REST listing's "services" read as they are parsed.
#include "connection/RestServiceListReader.h"

#include "connection/AnswerLimits.h"
#include "frame/Result.h"
#include "platform/core/String.h"

namespace ltv {

// Depths of the parse: inside the answer, inside its "services" array, inside one service.
static constexpr int kAnswer = 1;
static constexpr int kServices = 2;
static constexpr int kService = 3;

void RestServiceListReader::StartServices() {
  // Of two "services" members, the last one counts.
  m_servicesArray = true;
  m_inServices = true;
  m_listed = 0;
  m_failure = S_OK;
  m_records.Clear();
}

void RestServiceListReader::NonObjectElement() {
  ++m_listed;
  if (SUCCEEDED(m_failure)) m_failure = E_FAIL;
}

void RestServiceListReader::SetField(std::string* text) {
  std::string* field = nullptr;
  switch (m_field) {
    case Field::Name: field = &m_texts[0]; break;
    case Field::Type: field = &m_texts[1]; break;
    case Field::Capabilities: field = &m_texts[2]; break;
    case Field::Url: field = &m_texts[3]; break;
    case Field::None: return;
  }
  // A later member of the same name replaces an earlier one.
  if (text) {
    field->swap(*text);
  } else {
    field->clear();
  }
}

void RestServiceListReader::EndEntry() {
  ++m_listed;
  // Past the limit, or after a refused service, nothing more is kept: the listing fails.
  if (FAILED(m_failure) || m_listed > kMaxListedServices) {
    if (m_listed > kMaxListedServices) m_records.Clear();
    return;
  }
  // An empty text stays a NULL one: most services name neither capabilities nor a URL.
  const auto wide = [](const std::string& text) {
    return text.empty() ? Bstr() : Bstr::FromUtf8(text);
  };
  // A listing names few types: the one before serves again.
  if (m_texts[1] != m_lastType || m_type.Empty()) {
    m_type = wide(m_texts[1]);
    m_lastType = m_texts[1];
  }
  Listed listed{wide(m_texts[0]), m_type, wide(m_texts[2]), wide(m_texts[3]), {}};
  m_failure = m_check(listed);
  if (FAILED(m_failure)) return;
  m_records.Append(m_texts[0], m_texts[1], listed.keptUrl, m_texts[2]);
}

bool RestServiceListReader::Scalar(std::string* text) {
  if (m_depth == kAnswer && m_servicesKey) {
    m_servicesArray = false;
  } else if (m_depth == kServices && m_inServices) {
    NonObjectElement();
  } else if (m_depth == kService && m_inEntry) {
    SetField(text);
  }
  return true;
}

bool RestServiceListReader::Key(std::string& name) {
  if (m_depth == kAnswer) {
    m_servicesKey = name == "services";
  } else if (m_depth == kService && m_inEntry) {
    m_field = name == "name"           ? Field::Name
              : name == "type"         ? Field::Type
              : name == "capabilities" ? Field::Capabilities
              : name == "url"          ? Field::Url
                                       : Field::None;
  }
  return true;
}

void RestServiceListReader::StartContainer(bool object) {
  if (m_depth == 0) {
    // A new answer (the one after a renewed token): nothing of an earlier one counts.
    m_servicesKey = m_servicesArray = m_inServices = m_inEntry = false;
    m_field = Field::None;
    m_listed = 0;
    m_failure = S_OK;
    m_records.Clear();
  } else if (m_depth == kAnswer && m_servicesKey) {
    if (object) {
      m_servicesArray = false;
    } else {
      StartServices();
    }
  } else if (m_depth == kServices && m_inServices) {
    if (object) {
      m_inEntry = true;
      for (std::string& text : m_texts) text.clear();
    } else {
      NonObjectElement();
    }
  } else if (m_depth == kService && m_inEntry) {
    SetField(nullptr);
  }
  ++m_depth;
}

bool RestServiceListReader::StartObject() {
  StartContainer(true);
  return true;
}

bool RestServiceListReader::EndObject() {
  --m_depth;
  if (m_depth == kServices && m_inEntry) {
    m_inEntry = false;
    m_field = Field::None;
    EndEntry();
  }
  return true;
}

bool RestServiceListReader::StartArray() {
  StartContainer(false);
  return true;
}

bool RestServiceListReader::EndArray() {
  --m_depth;
  if (m_depth == kAnswer && m_inServices) m_inServices = false;
  return true;
}

HRESULT RestServiceListReader::Finish(RestServiceList::Records& outRecords) {
  RETURN_HR_IF(E_FAIL, !m_servicesArray);
  if (m_listed > kMaxListedServices) {
    return ReportAnswerError(
        E_FAIL, platform::String::Format(u"The site lists %d services; a listing keeps at most %d.",
                                         m_listed, kMaxListedServices));
  }
  RETURN_IF_FAILED(m_failure);
  outRecords = std::move(m_records);
  return S_OK;
}

}  // namespace ltv
