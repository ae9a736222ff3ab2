// AnswerResult.
#include "platform/http/AnswerResult.h"

#include "platform/core/String.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/JsonComponents.h"
#include "platform/data/JsonDocument.h"
#include "platform/http/HttpResults.h"

namespace ltv::platform {

using namespace http;

static bool ContainsNoCase(const std::u16string& text, std::u16string_view what) {
  if (what.size() > text.size()) return false;
  for (std::size_t i = 0; i + what.size() <= text.size(); ++i) {
    if (WideCompareNoCaseN(text.c_str() + i, std::u16string(what).c_str(), what.size()) == 0) {
      return true;
    }
  }
  return false;
}

HRESULT ResultOfStatus(LONG code, bool plainHttp, const std::u16string& message) {
  if (code < 400) return S_OK;
  switch (code) {
    case 401:
    case 498:
    case 499:
      return E_UNAUTHORIZED;
    case 403:
      // The site's answer to a plain-http request that must be made over https.
      if (plainHttp && (ContainsNoCase(message, u"SSL Required") ||
                        ContainsNoCase(message, u"HTTPS Required"))) {
        return E_HTTP_HTTPS_REQUIRED;
      }
      return E_HTTP_ACCESS_DENIED;
    case 404:
      return E_HTTP_NOT_FOUND;
    case 405:
    case 415:
      return E_HTTP_ENDPOINT_UNSUPPORTED;
    case 407:
      return E_HTTP_PROXY_AUTHENTICATION_REQUIRED;
    default:
      return code < 500 ? E_HTTP_REQUEST_REJECTED : E_HTTP_SERVER_ERROR;
  }
}

static bool StartsWithBrace(const std::string& body) {
  for (const char c : body) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    return c == '{';
  }
  return false;
}

static bool StartsJson(const std::string& body) {
  for (const char c : body) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    return c == '{' || c == '[';
  }
  return false;
}

// The body parsed into a new JSON object as Parse reads its UTF-16 form. Well-formed UTF-8 is
// that form's UTF-8 byte for byte, so it goes to the parser as it is; any other body goes
// through the conversions, which replace its ill-formed sequences.
static HRESULT ParseBody(const std::string& body, Ref<IJsonObject>& outJson,
                         json::ObjectNode*& outNode) {
  if (Utf16LengthOfUtf8(body)) return json::ParseObject(body, outJson.Put(), &outNode);
  return json::ParseObject(Utf16ToUtf8(Utf8ToUtf16(body)), outJson.Put(), &outNode);
}

// The answer's "error" member when it is an object, else nullptr.
static const std::shared_ptr<json::ObjectNode>* ErrorObjectOf(json::ObjectNode& answer) {
  const json::Value* error = answer.Find("error");
  return error ? std::get_if<std::shared_ptr<json::ObjectNode>>(error) : nullptr;
}

// The error member's message, with its details after a colon.
static std::u16string ErrorMessage(IJsonObject* error) {
  BstrHolder name(u"message");
  BstrHolder text;
  VARIANT_BOOL found = VARIANT_FALSE;
  std::u16string message;
  if (SUCCEEDED(error->GetString(name.Get(), text.Put(), &found)) && found) message = text.Text();
  Ref<IJsonArray> details;
  BstrHolder detailsName(u"details");
  found = VARIANT_FALSE;
  if (SUCCEEDED(error->GetArray(detailsName.Get(), details.Put(), &found)) && found && details) {
    LONG count = 0;
    details->get_Count(&count);
    std::u16string joined;
    for (LONG i = 0; i < count; ++i) {
      BstrHolder detail;
      VARIANT_BOOL has = VARIANT_FALSE;
      if (SUCCEEDED(details->GetString(i, detail.Put(), &has)) && has && !detail.Text().empty()) {
        if (!joined.empty()) joined += u"; ";
        joined += detail.Text();
      }
    }
    if (!joined.empty()) message = message.empty() ? joined : message + u": " + joined;
  }
  return message;
}

HRESULT JudgeAnswer(LONG status, const std::string& body, bool plainHttp, bool wantJson,
                    AnswerVerdict* outVerdict) try {
  AnswerVerdict& verdict = *outVerdict;
  verdict = AnswerVerdict{};
  LONG code = status;
  if (StartsWithBrace(body)) {
    Ref<IJsonObject> json;
    json::ObjectNode* node = nullptr;
    if (SUCCEEDED(ParseBody(body, json, node))) {
      // The parse may have installed nothing; a good parse leaves no stale error behind.
      verdict.json = json;
      Ref<IJsonObject> error;
      if (const auto* errorNode = ErrorObjectOf(*node);
          errorNode && SUCCEEDED(json::MakeHandle(*errorNode, error.Put()))) {
        verdict.message = ErrorMessage(error.Get());
        LONG errorCode = 0;
        BstrHolder codeName(u"code");
        VARIANT_BOOL hasCode = VARIANT_FALSE;
        error->GetLong(codeName.Get(), &errorCode, &hasCode);
        // A JSON error without a usable HTTP code is still a refusal.
        code = hasCode && errorCode >= 400 && errorCode < 600 ? errorCode
                                                              : (status >= 400 ? status : 400);
      }
    } else if (status >= 200 && status < 300 && wantJson) {
      verdict.hr = E_HTTP_ENDPOINT_UNSUPPORTED;
    }
  } else if (status >= 200 && status < 300 && wantJson && !StartsJson(body)) {
    verdict.hr = E_HTTP_ENDPOINT_UNSUPPORTED;
  }
  if (SUCCEEDED(verdict.hr)) verdict.hr = ResultOfStatus(code, plainHttp, verdict.message);
  verdict.tokenRejected = code == 401 || code == 498 || code == 499;
  if (FAILED(verdict.hr) && verdict.message.empty()) {
    verdict.message = HttpResultText(verdict.hr);
    if (status >= 400)
      verdict.message += u" (HTTP status " + Utf8ToUtf16(std::to_string(status)) + u")";
  }
  return S_OK;
} catch (...) {
  return HresultFromException();
}

namespace {

// Hands the events on, noting whether the answer's last "error" member is an object.
class ErrorWatch final : public json::JsonEvents {
 public:
  explicit ErrorWatch(json::JsonEvents& events) : m_events(events) {}

  bool Scalar(std::string* text) override {
    Value(false);
    return m_events.Scalar(text);
  }
  bool Key(std::string& name) override {
    m_errorNext = m_depth == 1 && name == "error";
    return m_events.Key(name);
  }
  bool StartObject() override { return Enter(true) && m_events.StartObject(); }
  bool EndObject() override { return Leave() && m_events.EndObject(); }
  bool StartArray() override { return Enter(false) && m_events.StartArray(); }
  bool EndArray() override { return Leave() && m_events.EndArray(); }
  bool Number(double value, std::string* text) override {
    Value(false);
    return m_events.Number(value, text);
  }
  std::size_t LongestString() const override { return m_events.LongestString(); }
  bool LongString(std::size_t units) override { return m_events.LongString(units); }

  bool ErrorObject() const { return m_errorObject; }

 private:
  bool Enter(bool object) {
    Value(object);
    ++m_depth;
    return true;
  }
  bool Leave() {
    --m_depth;
    return true;
  }
  void Value(bool object) {
    if (!m_errorNext) return;
    m_errorObject = object;
    m_errorNext = false;
  }

  json::JsonEvents& m_events;
  int m_depth = 0;
  bool m_errorNext = false;
  bool m_errorObject = false;
};

}  // namespace

HRESULT ReadAnswerEvents(LONG status, const std::string& body, json::JsonEvents& events) try {
  // An object with an error member, any status from 400 on and a body that does not parse are
  // left to JudgeAnswer, which reads them as ParseBody does.
  if (status >= 400 || !StartsWithBrace(body)) return S_FALSE;
  ErrorWatch watch(events);
  std::u16string error;
  HRESULT hr = S_OK;
  if (Utf16LengthOfUtf8(body)) {
    hr = json::ParseEvents(body, watch, error);
  } else {
    hr = json::ParseEvents(Utf16ToUtf8(Utf8ToUtf16(body)), watch, error);
  }
  if (hr == E_OUTOFMEMORY) return hr;
  if (FAILED(hr) || watch.ErrorObject()) return S_FALSE;
  return S_OK;
} catch (...) {
  return HresultFromException();
}

}  // namespace ltv::platform
