// HttpRequest and RestRequest: a prepared request with its URL, read flag, fields and headers.
#include <strings.h>

#include <vector>

#include "platform/com/ComponentObject.h"
#include "platform/http/BodySource.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpHolders.h"
#include "platform/http/IRESTParameters.h"
#include "platform/http/PreparedRequest.h"

namespace ltv::platform {

using namespace http;

// Holds a request that is set up in steps and read back later: a URL, a read flag, an ordered list
// of name/value fields and a list of extra headers. Fields come either from Set(), which replaces
// them along with the URL and flag, or from AppendEncoded(), which decodes form-style text and
// adds to them. They are kept decoded as UTF-16 and read by index. Headers are checked on entry,
// are untouched by Set(), and leave through ExtraHeaders(). The object is its own parameter
// collection, so changes made through any of its interfaces show in the others.
static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Works on bytes, so a character spread over several escapes is whole only once all are decoded:
// "%C3%A9" gives the two UTF-8 bytes of one letter. Malformed escapes such as "%4" or "%zz" are
// kept literally.
static std::string PercentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

namespace {

// One class behind both class ids: a RestRequest is an HttpRequest set up through
// IRESTParameters.
class RequestObject final : public ComponentObject<RequestObject, IHttpRequest, IRESTParameters,
                                                   IHttpRequestParameters, IPreparedRequest> {
 public:
  // IHttpRequest
  HRESULT get_Parameters(IHttpRequestParameters** outParameters) override {
    // Returns a second interface of this same object, not a copy. The added reference belongs to
    // the caller, who must release it.
    if (!outParameters) return E_POINTER;
    *outParameters = this;
    AddRef();
    return S_OK;
  }
  HRESULT AddHeader(BSTR name, BSTR value) override try {
    const std::string key = Utf8Of(name);
    // These names are refused in any letter case, so callers cannot set them as extra headers.
    static const char* const kOwn[] = {"Authorization", "Host", "Content-Length", "Content-Type"};
    // A colon or line break in the name would end it early and change the header lines that
    // follow; the value is checked for line breaks below for the same reason.
    if (key.empty() || key.find_first_of(":\r\n") != std::string::npos) return E_INVALIDARG;
    for (const char* own : kOwn) {
      if (strcasecmp(own, key.c_str()) == 0) return E_INVALIDARG;
    }
    const std::string text = Utf8Of(value);
    if (text.find_first_of("\r\n") != std::string::npos) return E_INVALIDARG;
    // Repeated names are kept as separate headers, in the order added.
    m_headers.push_back({key, text});
    return S_OK;
  } catch (...) {
    return HresultFromException();
  }
  HRESULT get_ReadRequest(LONG* outReadRequest) override {
    if (!outReadRequest) return E_POINTER;
    *outReadRequest = m_readRequest;
    return S_OK;
  }
  HRESULT put_ReadRequest(LONG readRequest) override {
    // Any non-zero value is stored as 1, so get_ReadRequest returns only 0 or 1.
    m_readRequest = readRequest ? 1 : 0;
    return S_OK;
  }
  HRESULT get_Url(BSTR* outUrl) override {
    if (!outUrl) return E_POINTER;
    return CopyOut(m_url, outUrl);
  }
  HRESULT put_Url(BSTR url) override try {
    m_url = TextOf(url);
    return S_OK;
  } catch (...) {
    return HresultFromException();
  }

  // IRESTParameters
  HRESULT Set(BSTR url, LONG readRequest, IRequestParameterList* parameters) override try {
    if (TextOf(url).empty()) return E_INVALIDARG;
    // Fields are gathered in a local vector first, so a failure in the list leaves the previous
    // URL, flag and fields intact. A null list is allowed and results in no fields.
    std::vector<std::pair<std::u16string, std::u16string>> fields;
    LONG count = 0;
    if (parameters) {
      HRESULT hr = parameters->get_Count(&count);
      if (FAILED(hr)) return hr;
      for (LONG i = 0; i < count; ++i) {
        BstrHolder name, value;
        hr = parameters->GetField(i, name.Put(), value.Put());
        if (FAILED(hr)) return hr;
        fields.emplace_back(name.Text(), value.Text());
      }
    }
    // The URL comes first because copying it can still throw; the flag and the vector move after
    // it cannot.
    m_url = TextOf(url);
    m_readRequest = readRequest ? 1 : 0;
    m_fields = std::move(fields);
    return S_OK;
  } catch (...) {
    return HresultFromException();
  }

  // IHttpRequestParameters
  HRESULT AppendEncoded(BSTR pairs) override try {
    std::string_view text;
    // `text` and `pair` are views into this string, so it must live until the loop ends.
    const std::string all = Utf8Of(pairs);
    text = all;
    while (!text.empty()) {
      const std::size_t amp = text.find('&');
      const std::string_view pair = text.substr(0, amp);
      if (!pair.empty()) {
        // Pairs are split before decoding, so an escaped "%26" or "%3D" stays part of a name or
        // value. "a=1&&b" adds a with value 1 and b with an empty value; only the first '='
        // separates.
        const std::size_t eq = pair.find('=');
        m_fields.emplace_back(
            Utf8ToUtf16(PercentDecode(pair.substr(0, eq))),
            eq == std::string_view::npos ? u"" : Utf8ToUtf16(PercentDecode(pair.substr(eq + 1))));
      }
      if (amp == std::string_view::npos) break;
      text.remove_prefix(amp + 1);
    }
    return S_OK;
  } catch (...) {
    return HresultFromException();
  }
  HRESULT get_Count(LONG* outCount) override {
    if (!outCount) return E_POINTER;
    *outCount = static_cast<LONG>(m_fields.size());
    return S_OK;
  }
  HRESULT GetName(LONG index, BSTR* outName) override { return FieldPart(index, true, outName); }
  HRESULT GetValue(LONG index, BSTR* outValue) override {
    return FieldPart(index, false, outValue);
  }
  HRESULT EncodePair(BSTR name, BSTR value, BSTR* outPair) override try {
    if (!outPair) return E_POINTER;
    // Encodes the two sides separately, so that the '=' between them is the only unescaped
    // separator. The stored fields are not touched.
    const std::string pair = PercentEncode(Utf8Of(name)) + "=" + PercentEncode(Utf8Of(value));
    return CopyOut(Utf8ToUtf16(pair), outPair);
  } catch (...) {
    return HresultFromException();
  }

  // IPreparedRequest
  std::vector<HttpHeader> ExtraHeaders() override { return m_headers; }

 private:
  // Shared by GetName and GetValue. The output is nulled before the range check, so a bad index
  // leaves no stale pointer; the negative test must precede the cast to an unsigned type.
  HRESULT FieldPart(LONG index, bool name, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= m_fields.size()) return E_INVALIDARG;
    return CopyOut(name ? m_fields[index].first : m_fields[index].second, out);
  }

  std::u16string m_url;
  // A new object has the flag on until put_ReadRequest or Set changes it.
  LONG m_readRequest = 1;
  std::vector<std::pair<std::u16string, std::u16string>> m_fields;
  std::vector<HttpHeader> m_headers;
};

}  // namespace

IClassFactory* HttpRequestFactory() { return ComponentFactory<RequestObject>::Get(); }
IClassFactory* RestRequestFactory() { return ComponentFactory<RequestObject>::Get(); }

}  // namespace ltv::platform
