// HttpResponseObject, its header collection and headers.
#include "platform/http/HttpResponseObject.h"

#include <memory>

#include "platform/com/ComponentObject.h"
#include "platform/http/AnswerResult.h"
#include "platform/http/HttpResults.h"
#include "platform/http/IJsonResponse.h"
#include "platform/http/IRestRequester.h"

namespace ltv::platform {

using namespace http;

using SharedHeaders = std::shared_ptr<const std::vector<HttpHeader>>;

namespace {

// One header of an answer.
class HeaderObject final : public ComponentObject<HeaderObject, IHttpHeader> {
 public:
  // Must run before a getter is called, since both read through m_headers without a null check.
  // The index is not checked here either; HeaderCollection validates it or derives it from a found
  // header first.
  void Init(SharedHeaders headers, std::size_t index) {
    m_headers = std::move(headers);
    m_index = index;
  }
  HRESULT get_Name(BSTR* outName) override try {
    if (!outName) return E_POINTER;
    return CopyOut(Utf8ToUtf16((*m_headers)[m_index].name), outName);
  } catch (...) {
    return HresultFromException();
  }
  // Form 0 gives the whole line, such as "Name: value", and form 1 the value alone. Any other form
  // returns E_INVALIDARG with *outText already null.
  HRESULT GetText(LONG form, BSTR* outText) override try {
    if (!outText) return E_POINTER;
    *outText = nullptr;
    const HttpHeader& header = (*m_headers)[m_index];
    if (form == 0) return CopyOut(Utf8ToUtf16(header.name + ": " + header.value), outText);
    if (form == 1) return CopyOut(Utf8ToUtf16(header.value), outText);
    return E_INVALIDARG;
  } catch (...) {
    return HresultFromException();
  }

 private:
  // Shared with the response and its collections, so a header object stays usable after they are
  // released. The vector is const, which keeps m_index pointing at the same header.
  SharedHeaders m_headers;
  std::size_t m_index = 0;
};

// The headers in the order received.
class HeaderCollection final : public ComponentObject<HeaderCollection, IHttpHeaders> {
 public:
  void Init(SharedHeaders headers) { m_headers = std::move(headers); }
  HRESULT get_Count(LONG* outCount) override {
    if (!outCount) return E_POINTER;
    *outCount = static_cast<LONG>(m_headers->size());
    return S_OK;
  }
  // Ignores case and gives the first of several headers with the same name. When there is none it
  // returns S_FALSE with a null pointer; that is a success code, so a SUCCEEDED test alone does
  // not prove that a header came back.
  HRESULT GetHeader(BSTR name, IHttpHeader** outHeader) override try {
    if (!outHeader) return E_POINTER;
    *outHeader = nullptr;
    const HttpHeader* found = FindHeader(*m_headers, Utf8Of(name));
    if (!found) return S_FALSE;
    // FindHeader returns a pointer into the vector's own storage, so subtracting data() gives the
    // position: the third header yields 2.
    return Make(static_cast<std::size_t>(found - m_headers->data()), outHeader);
  } catch (...) {
    return HresultFromException();
  }
  HRESULT GetHeaderAt(LONG index, IHttpHeader** outHeader) override {
    if (!outHeader) return E_POINTER;
    *outHeader = nullptr;
    // With 3 headers, 0 to 2 are accepted, while -1 and 3 are refused.
    if (index < 0 || static_cast<std::size_t>(index) >= m_headers->size()) return E_INVALIDARG;
    return Make(static_cast<std::size_t>(index), outHeader);
  }

 private:
  HRESULT Make(std::size_t index, IHttpHeader** outHeader) {
    Ref<IHttpHeader> header;
    HRESULT hr = CreateComponent<HeaderObject>(IID_IHttpHeader, header.PutVoid());
    if (FAILED(hr)) return hr;
    // The cast holds because the object was created as a HeaderObject just above. Init has to come
    // before Detach, so that no caller sees a header without its vector.
    static_cast<HeaderObject*>(header.Get())->Init(m_headers, index);
    *outHeader = header.Detach();
    return S_OK;
  }
  SharedHeaders m_headers;
};

// An answer; its JSON reading is made when first asked for.
class HttpResponseObject final
    : public ComponentObject<HttpResponseObject, IHttpResponse, IJsonResponse> {
 public:
  void Init(LONG status, std::vector<HttpHeader> headers, std::string body, bool plainHttp,
            std::string url) {
    m_status = status;
    // From here on the headers are immutable and shared by pointer; collections and header objects
    // take a reference instead of copying the list.
    m_headers = std::make_shared<const std::vector<HttpHeader>>(std::move(headers));
    m_body = std::move(body);
    m_plainHttp = plainHttp;
    m_url = std::move(url);
  }
  HRESULT get_Text(BSTR* outText) override try {
    if (!outText) return E_POINTER;
    return CopyOut(Utf8ToUtf16(m_body), outText);
  } catch (...) {
    return HresultFromException();
  }
  // Each call makes a new collection object over the same header vector.
  HRESULT get_Headers(IHttpHeaders** outHeaders) override {
    if (!outHeaders) return E_POINTER;
    *outHeaders = nullptr;
    Ref<IHttpHeaders> headers;
    HRESULT hr = CreateComponent<HeaderCollection>(IID_IHttpHeaders, headers.PutVoid());
    if (FAILED(hr)) return hr;
    static_cast<HeaderCollection*>(headers.Get())->Init(m_headers);
    *outHeaders = headers.Detach();
    return S_OK;
  }
  HRESULT get_StatusCode(LONG* outStatus) override {
    if (!outStatus) return E_POINTER;
    *outStatus = m_status;
    return S_OK;
  }
  // Two results are kept apart: a failed return means the answer could not be judged, while
  // *outIsError tells whether the judged answer stands for a failure.
  HRESULT get_IsError(VARIANT_BOOL* outIsError) override {
    if (!outIsError) return E_POINTER;
    const HRESULT hr = Judge();
    if (FAILED(hr)) return hr;
    *outIsError = FAILED(m_verdict.hr) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT GetError(IErrorInfo** outError, HRESULT* inOutCode) override try {
    if (!outError || !inOutCode) return E_POINTER;
    *outError = nullptr;
    HRESULT hr = Judge();
    if (FAILED(hr)) return hr;
    // Not an error answer: *outError is null and *inOutCode keeps what the caller put there.
    if (SUCCEEDED(m_verdict.hr)) return S_FALSE;
    *inOutCode = m_verdict.hr;
    return MakeRequestError(TextNamingUrl(m_verdict.hr, m_verdict.message, m_url), outError);
  } catch (...) {
    return HresultFromException();
  }
  HRESULT get_Json(IJsonObject** outJson) override {
    if (!outJson) return E_POINTER;
    *outJson = nullptr;
    HRESULT hr = Judge();
    if (FAILED(hr)) return hr;
    // The verdict's hr is not looked at, so an answer judged a failure still gives its JSON object
    // if the verdict holds one.
    if (!m_verdict.json) return ReportNotJsonObject();
    return m_verdict.json.CopyTo(outJson);
  }

 private:
  static HRESULT ReportNotJsonObject();
  // Runs JudgeAnswer on first need and keeps the verdict for get_IsError, GetError and get_Json. A
  // failed run leaves m_judged false, so the next call tries again.
  HRESULT Judge() {
    if (m_judged) return S_OK;
    const HRESULT hr = JudgeAnswer(m_status, m_body, m_plainHttp, true, &m_verdict);
    if (SUCCEEDED(hr)) m_judged = true;
    return hr;
  }
  LONG m_status = 0;
  SharedHeaders m_headers;
  std::string m_body;
  bool m_plainHttp = false;
  std::string m_url;
  bool m_judged = false;
  // Meaningful only after Judge has succeeded; read it behind that call.
  AnswerVerdict m_verdict;
};

}  // namespace

// The number equals E_HTTP_ENDPOINT_UNSUPPORTED, so the code alone does not tell these two cases
// apart.
HRESULT HttpResponseObject::ReportNotJsonObject() {
  return ReportComponentError(MakeHresult(0x80040287), IID_IJsonResponse, u"HttpRequester",
                              u"The server's answer is not a JSON object.");
}

// Builds the error object and hands it to the caller without making it the thread's current error.
// outError must not be null.
HRESULT MakeRequestError(const std::u16string& description, IErrorInfo** outError) {
  *outError = nullptr;
  Ref<ICreateErrorInfo> creator;
  HRESULT hr = CreateErrorInfo(creator.Put());
  if (FAILED(hr)) return hr;
  creator->SetGUID(IID_IRestRequester);
  creator->SetSource(const_cast<LPOLESTR>(u"HttpRequester"));
  creator->SetDescription(const_cast<LPOLESTR>(description.c_str()));
  // The caller gets a reference of its own through IErrorInfo; the one held by creator ends with
  // this function.
  return creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(outError));
}

// The try block spans the whole function because Init allocates the shared header vector: an
// exception there becomes an HRESULT, and *outResponse is still null. outResponse itself must not
// be null.
HRESULT CreateHttpResponse(LONG status, std::vector<HttpHeader> headers, std::string body,
                           bool plainHttp, std::string url, IHttpResponse** outResponse) try {
  *outResponse = nullptr;
  Ref<IHttpResponse> response;
  HRESULT hr = CreateComponent<HttpResponseObject>(IID_IHttpResponse, response.PutVoid());
  if (FAILED(hr)) return hr;
  static_cast<HttpResponseObject*>(response.Get())
      ->Init(status, std::move(headers), std::move(body), plainHttp, std::move(url));
  *outResponse = response.Detach();
  return S_OK;
} catch (...) {
  return HresultFromException();
}

}  // namespace ltv::platform
