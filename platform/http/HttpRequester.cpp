// HttpRequester: the request component. Settings come from the property set at every send;
// policies (time-outs, proxy, certificates, redirects) wrap each exchange of the transport.
#include <strings.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>

#include "platform/com/ComponentObject.h"
#include "platform/crypto/Encrypt.h"
#include "platform/data/IJsonArray.h"
#include "platform/http/AnswerResult.h"
#include "platform/http/CertificatePolicy.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpFactories.h"
#include "platform/http/HttpHolders.h"
#include "platform/http/HttpResponseObject.h"
#include "platform/http/HttpResults.h"
#include "platform/http/HttpTransport.h"
#include "platform/http/IDownloadLimit.h"
#include "platform/http/IFileDownloader.h"
#include "platform/http/IHttpRequesterOptions.h"
#include "platform/http/IHttpSender.h"
#include "platform/http/IMessageChannel.h"
#include "platform/http/IRequestMessageChannel.h"
#include "platform/http/IRequestTimeout.h"
#include "platform/http/IRequestTimeoutOverride.h"
#include "platform/http/IRestEventRequester.h"
#include "platform/http/IRestRequester.h"
#include "platform/http/PreparedRequest.h"
#include "platform/http/ProxyCredentials.h"
#include "platform/http/ProxyPolicy.h"
#include "platform/http/RedirectPolicy.h"
#include "platform/http/TimeoutPolicy.h"
#include "platform/xml/CatalogMessages.h"
#include "platform/xml/XmlComponents.h"

namespace ltv::platform {

using namespace http;

namespace {

// What one send reads from the property set.
struct Settings {
  // The default stays when there is no property set and no override, or when HTTPTIMEOUT is
  // missing, of another type or not positive.
  LONG timeout = TimeoutPolicy::kDefaultSeconds;
  // Stays true unless the set holds a VT_BOOL that is false; a missing property or one of another
  // type leaves the check on.
  bool verifyPeer = true;
  bool allowInsecureTokenUrl = false;
  // The user and the token URL are read only when there is no external token. A token is asked for
  // only when both are filled, which RunOnce tests again.
  std::string user;
  std::string tokenUrl;
  std::string referer;
  // Takes precedence over the token service: when it is filled, the user and the token URL are not
  // even read.
  SecretText externalToken;
  std::string externalReferer;
  // Read at the first https hop: a plain http exchange has no use for it.
  std::optional<std::string> addedCaFile;
};

// The names of the settings, made once: GetProperty only reads the name it is given.
struct KeyNames {
  http::BstrHolder timeout{u"HTTPTIMEOUT"};
  http::BstrHolder verifyPeer{u"SSLVERIFYPEER"};
  http::BstrHolder allowInsecureTokenUrl{u"ALLOWINSECURETOKENURL"};
  http::BstrHolder user{u"USER"};
  http::BstrHolder password{u"PASSWORD"};
  http::BstrHolder tokenUrl{u"TOKENSERVICEURL"};
  http::BstrHolder referer{u"REFERER"};
  http::BstrHolder externalToken{u"externalToken"};
  http::BstrHolder externalReferer{u"externalReferer"};
  // The CA file trusted besides the others, as a text property or from the environment.
  http::BstrHolder addedCaFile{u"LTV_CA_FILE"};
  // From here on the names belong to the parts of a multipart request; BuildMultipart looks them
  // up in each part's own set, not in the requester's.
  http::BstrHolder partName{u"partName"};
  http::BstrHolder partValue{u"partValue"};
  http::BstrHolder contentType{u"contentType"};
  http::BstrHolder fileToPost{u"fileToPost"};
  http::BstrHolder fileToPostChunked{u"fileToPostChunked"};
  http::BstrHolder chunkFileName{u"chunkFileName"};
  http::BstrHolder fileByteOffset{u"fileByteOffset"};
  http::BstrHolder fileByteCount{u"fileByteCount"};
};

// One call before policies: method, URL with query, headers, body.
struct Call {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;
  // Not owned: the source is a local of the calling method and must live until the last attempt
  // has ended.
  BodySource* body = nullptr;
  // Set for multipart uploads and downloads, and handed to the time-out policy with the seconds of
  // the send.
  bool bulk = false;
  // Combined with FollowRedirects: a redirection is followed only when both are true.
  bool allowRedirects = true;
  std::string answeredUrl;  // set by the exchange: the URL that answered, after redirections
};

// A multipart body laid out over memory and file ranges.
struct MultipartBody {
  // The same text stands in the Content-Type header and in each delimiter of the body; if the two
  // differed, the server would find no parts.
  std::string boundary;
  SequenceSource source;
};

// A value object of GetValueObject.
class RequestValue final : public ComponentObject<RequestValue, IRequestValue> {
 public:
  // Begins as VT_EMPTY and is filled in directly by GetValueObject before the object is handed
  // out. The destructor clears it, which frees a BSTR it may hold.
  VARIANT value{};
  RequestValue() { VariantInit(&value); }
  ~RequestValue() override { VariantClear(&value); }
  HRESULT get_Value(VARIANT* outValue) override {
    if (!outValue) return E_POINTER;
    // VariantCopy first clears its destination. The caller's variable may hold anything, so it is
    // made a valid empty VARIANT before the copy.
    VariantInit(outValue);
    return VariantCopy(outValue, &value);
  }
};

}  // namespace

// Compares only the beginning, without regard to case, so parameters do not matter: "Text/XML;
// charset=utf-8" matches on its first 8 characters.
static bool IsXmlType(const std::string& contentType) {
  return strncasecmp(contentType.c_str(), "text/xml", 8) == 0 ||
         strncasecmp(contentType.c_str(), "application/soap+xml", 20) == 0;
}

// The content type of the catalog's SOAP messages.
static constexpr std::string_view kSoapContentType = "text/xml; charset=utf-8";

static bool IsPlainHttp(const std::string& url) {
  return strncasecmp(url.c_str(), "http:", 5) == 0;
}

// Made once and never destroyed: a requester held by an object of static duration may send
// while the others end.
static const KeyNames& Keys() {
  static const KeyNames* s_keys = new KeyNames;
  return *s_keys;
}

// The property `key` into `value`; false when it is missing or not of type `vt`.
static bool ReadProperty(IPropertySet* props, const BstrHolder& key, VARTYPE vt,
                         VariantHolder& value) {
  // The type must match exactly, and nothing is converted: a time-out stored as the text "30" or
  // as VT_I2 counts as missing when VT_I4 is asked for.
  return SUCCEEDED(props->GetProperty(key.Get(), value.Put())) && value.Get().vt == vt;
}

// On false, `out` keeps what it held. Callers rely on this to keep a default or an empty string
// when a property is missing.
static bool ReadText(IPropertySet* props, const BstrHolder& key, std::string* out) {
  VariantHolder value;
  if (!ReadProperty(props, key, VT_BSTR, value)) return false;
  *out = Utf8Of(value.Get().bstrVal);
  return true;
}

// Like ReadText, leaves `out` as it was on false, so the defaults in Settings survive a missing
// property.
static bool ReadBool(IPropertySet* props, const BstrHolder& key, bool* out) {
  VariantHolder value;
  if (!ReadProperty(props, key, VT_BOOL, value)) return false;
  *out = value.Get().boolVal != VARIANT_FALSE;
  return true;
}

// A PASSWORD held encrypted (an array of bytes made by Encrypt), decrypted in memory only.
static bool ReadEncryptedPassword(IPropertySet* props, std::string* out) {
  VariantHolder value;
  if (!ReadProperty(props, Keys().password, VT_ARRAY | VT_UI1, value)) return false;
  Encrypt encryptor;
  BSTR clear = nullptr;
  if (FAILED(encryptor.DecryptString(value.Get(), &clear)) || !clear) return false;
  *out = Utf8Of(clear);
  // The UTF-8 copy has been taken, so the decrypted BSTR is wiped before its memory goes back to
  // the allocator. The length is in bytes, two for each UTF-16 unit; a count of characters would
  // leave the second half in place.
  WipeBytes(clear, SysStringByteLen(clear));
  SysFreeString(clear);
  return true;
}

// PASSWORD as clear text or decrypted; read only when a token is to be asked for.
static SecretText ReadPassword(IPropertySet* props) {
  SecretText password;
  std::string secret;
  // Clear text is tried first. The encrypted form is an array of bytes, so ReadText turns it down
  // by its type and the second reader takes over. When neither is there, the password is empty and
  // the token request is sent with an empty field.
  if (ReadText(props, Keys().password, &secret) || ReadEncryptedPassword(props, &secret)) {
    password.Assign(secret);
  }
  // The plain string is only a way station to SecretText and is wiped whether or not a password
  // was found.
  WipeBytes(secret.data(), secret.size());
  return password;
}

// HTTPTIMEOUT when it is a positive number of seconds, else the default.
static LONG ReadTimeout(IPropertySet* props) {
  // Accepts a null set, because get_Timeout and GetValueObject call it before any properties may
  // have been put.
  VariantHolder timeout;
  if (props && ReadProperty(props, Keys().timeout, VT_I4, timeout) && timeout.Get().lVal > 0) {
    return timeout.Get().lVal;
  }
  return TimeoutPolicy::kDefaultSeconds;
}

// The settings of one send; a setting that the send will not use is not read.
static Settings ReadSettings(IPropertySet* props, LONG timeoutOverride) {
  Settings s;
  // An override above zero wins over HTTPTIMEOUT, and the property is then not read. With an
  // override of 20 and a property of 90 the send uses 20; with an override of 0 it uses 90.
  if (timeoutOverride > 0) s.timeout = timeoutOverride;
  if (!props) return s;
  const KeyNames& keys = Keys();
  if (timeoutOverride <= 0) s.timeout = ReadTimeout(props);
  ReadBool(props, keys.verifyPeer, &s.verifyPeer);
  std::string secret;
  if (ReadText(props, keys.externalToken, &secret)) s.externalToken.Assign(secret);
  WipeBytes(secret.data(), secret.size());
  // The two ways to a token exclude each other. An external token brings its own referer;
  // otherwise the token URL and the user are read in turn, stopping at the first that is missing
  // or empty. Whether a token may go over plain http matters only where there can be one.
  if (!s.externalToken.Empty()) {
    ReadText(props, keys.externalReferer, &s.externalReferer);
    ReadBool(props, keys.allowInsecureTokenUrl, &s.allowInsecureTokenUrl);
  } else if (ReadText(props, keys.tokenUrl, &s.tokenUrl) && !s.tokenUrl.empty() &&
             ReadText(props, keys.user, &s.user) && !s.user.empty()) {
    ReadBool(props, keys.allowInsecureTokenUrl, &s.allowInsecureTokenUrl);
  }
  ReadText(props, keys.referer, &s.referer);
  return s;
}

// The added CA file of the send: the set's LTV_CA_FILE, else the environment's.
static const std::string& AddedCaFile(Settings& s, IPropertySet* props) {
  // The optional records that the lookup was made, even when its result is empty, so later https
  // hops of the same send neither ask the set nor read the environment again.
  if (!s.addedCaFile) {
    std::string file;
    // A text property wins over the environment even when it is empty, so a set can switch the
    // environment's file off for its own sends.
    if (!props || !ReadText(props, Keys().addedCaFile, &file)) {
      if (const char* variable = std::getenv("LTV_CA_FILE")) file = variable;
    }
    s.addedCaFile = std::move(file);
  }
  return *s.addedCaFile;
}

static bool IsHttps(const std::string& url) { return strncasecmp(url.c_str(), "https:", 6) == 0; }

// Joins the fields in their order and encodes names and values alike, so "&" or "=" inside a value
// cannot be taken for a separator. The pairs ("f", "json") and ("id", "7") give "f=json&id=7"; no
// fields give an empty string.
static std::string EncodeFields(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    AppendPercentEncoded(out, name);
    out += '=';
    AppendPercentEncoded(out, value);
  }
  return out;
}

static std::string WithQuery(const std::string& url, const std::string& query) {
  if (query.empty()) return url;
  std::string out;
  out.reserve(url.size() + 1 + query.size());
  out = url;
  if (url.empty() || (url.back() != '?' && url.back() != '&'))
    out += url.find('?') == std::string::npos ? '?' : '&';
  out += query;
  return out;
}

static HRESULT ReadList(IRequestParameterList* list,
                        std::vector<std::pair<std::string, std::string>>* out) {
  // A null list means a request without fields, not an error.
  if (!list) return S_OK;
  // The component's own list gives its UTF-8 fields in one step. Another implementation is read
  // field by field through its interface, with a conversion from UTF-16 for each text. Since
  // nothing is appended on false, the loop cannot add fields twice.
  if (ReadParameterFields(list, out)) return S_OK;
  LONG count = 0;
  HRESULT hr = list->get_Count(&count);
  if (FAILED(hr)) return hr;
  for (LONG i = 0; i < count; ++i) {
    BstrHolder name, value;
    hr = list->GetField(i, name.Put(), value.Put());
    if (FAILED(hr)) return hr;
    out->emplace_back(Utf8Of(name.Get()), Utf8Of(value.Get()));
  }
  return S_OK;
}

// Keeps what follows the last slash, so that the local directories do not reach the server:
// "/tmp/a.zip" gives "a.zip". A path without a slash is returned whole, and one that ends in a
// slash gives an empty name.
static std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text is put between quotes in a Content-Disposition line. A quote would end the name early
// and a line break would end the header, so these three characters are percent-encoded: a"b
// becomes a%22b. All others, "%" included, pass unchanged.
static std::string QuotedFormName(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '"')
      out += "%22";
    else if (c == '\r')
      out += "%0D";
    else if (c == '\n')
      out += "%0A";
    else
      out += c;
  }
  return out;
}

namespace {

// The sending methods build a Call and pass it to RunJudged, which turns the answer into an
// HRESULT, or to RunWithToken, which leaves the status to its caller. Both use RunOnce, which
// reads the settings and gets a token, and RunOnce uses Exchange, which applies the policies and
// follows redirections hop by hop. m_sendMutex is taken before m_stateMutex, and m_stateMutex is
// never held while the transport sends, so properties can be read and changed during a long
// exchange.
class HttpRequester final
    : public ComponentObject<HttpRequester, IMessageChannel, IRestRequester, IRequestTimeout,
                             IHttpRequesterOptions, IHttpSender, IFileDownloader,
                             IRequestMessageChannel, IRestEventRequester, IDownloadLimit,
                             IRequestTimeoutOverride> {
 public:
  // IMessageChannel
  HRESULT get_Properties(IPropertySet** outProperties) override {
    if (!outProperties) return E_POINTER;
    std::lock_guard lock(m_stateMutex);
    return m_props.CopyTo(outProperties);
  }
  // RunOnce takes its own reference to the set when it starts, so a new set counts from the next
  // exchange and does not pull the old one from under a running one.
  HRESULT put_Properties(IPropertySet* properties) override {
    std::lock_guard lock(m_stateMutex);
    m_props = Ref<IPropertySet>(properties);
    return S_OK;
  }
  HRESULT SendMessage(BSTR url, BSTR contentType, BSTR message, BSTR* outAnswer) override try {
    if (!outAnswer) return E_POINTER;
    *outAnswer = nullptr;
    std::string answer;
    HRESULT hr = PostMessage(Utf8Of(url), Utf8Of(contentType), Utf8Of(message), answer);
    if (FAILED(hr)) return hr;
    return CopyOut(Utf8ToUtf16(answer), outAnswer);
  } catch (...) {
    return HresultFromException();
  }
  HRESULT GetValueObject(BSTR name, IUnknown** outValue) override try {
    if (!outValue) return E_POINTER;
    *outValue = nullptr;
    Ref<IRequestValue> object;
    HRESULT hr = CreateComponent<RequestValue>(IID_IRequestValue, object.PutVoid());
    if (FAILED(hr)) return hr;
    // The cast holds because CreateComponent has just made this very class; the interface itself
    // offers no way to set the value.
    VARIANT& value = static_cast<RequestValue*>(object.Get())->value;
    const std::u16string key = TextOf(name);
    std::lock_guard lock(m_stateMutex);
    // Names are compared without regard to case. Before the first answer the status is 0 and the
    // URL is empty. An unknown name gives E_INVALIDARG, and the caller's pointer stays null.
    if (WideCompareNoCase(key.c_str(), u"StatusCode") == 0) {
      value.vt = VT_I4;
      value.lVal = m_lastStatus;
    } else if (WideCompareNoCase(key.c_str(), u"Url") == 0) {
      value.vt = VT_BSTR;
      value.bstrVal = SysAllocString(Utf8ToUtf16(m_lastUrl).c_str());
      if (!value.bstrVal) return E_OUTOFMEMORY;
    } else if (WideCompareNoCase(key.c_str(), u"Timeout") == 0) {
      value.vt = VT_I4;
      // The same choice as in get_Timeout. It cannot call that method, because m_stateMutex is
      // already held here and is not recursive.
      value.lVal = m_timeoutOverride > 0 ? m_timeoutOverride : ReadTimeout(m_props.Get());
    } else {
      return E_INVALIDARG;
    }
    return object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(outValue));
  } catch (...) {
    return HresultFromException();
  }

  // IRequestMessageChannel
  HRESULT CreateRequestMessage(IRequestMessage** outMessage) override {
    if (!outMessage) return E_POINTER;
    *outMessage = nullptr;
    return CatalogRequestMessageFactory()->CreateInstance(nullptr, IID_IRequestMessage,
                                                          reinterpret_cast<void**>(outMessage));
  }
  HRESULT SendRequestMessage(BSTR url, IRequestMessage* message,
                             IResponseMessage** outAnswer) override try {
    if (!outAnswer) return E_POINTER;
    *outAnswer = nullptr;
    if (!message) return E_POINTER;
    // A message of the catalog's own kind is sent and its answer read as UTF-8, the same bytes
    // its UTF-16 text would give; any other message goes through that text.
    std::string text;
    HRESULT hr = CatalogMessageUtf8(message, text);
    // S_FALSE says that the message is not of the catalog's own kind. It counts as success for
    // FAILED, so it has to be tested by itself before the general check; otherwise an empty text
    // would be posted.
    if (hr == S_FALSE) {
      BstrHolder wide;
      hr = message->get_MessageText(wide.Put());
      if (SUCCEEDED(hr)) text = Utf8Of(wide.Get());
    }
    if (FAILED(hr)) return hr;
    std::string answer;
    hr = PostMessage(Utf8Of(url), std::string(kSoapContentType), std::move(text), answer);
    if (FAILED(hr)) return hr;
    hr = ReadResponseMessageUtf8(answer, outAnswer);
    if (hr == E_XML_SYNTAX_ERROR) {
      return Report(hr, u"The server's answer is not an XML message.", IID_IRequestMessageChannel);
    }
    if (FAILED(hr)) {
      return Report(hr, u"The server's answer is too large.", IID_IRequestMessageChannel);
    }
    return S_OK;
  } catch (...) {
    return HresultFromException();
  }

  // IRestRequester
  HRESULT Send(BSTR url, LONG readRequest, IRequestParameterList* parameters,
               IJsonObject** outJson) override try {
    if (outJson) *outJson = nullptr;
    MemorySink sink;
    HttpResponseHead head;
    AnswerVerdict verdict;
    HRESULT hr = SendFields(url, readRequest, parameters, sink, head, verdict);
    if (FAILED(hr)) return hr;
    // Detach passes the holder's reference to the caller. The pointer stays null when the answer
    // was accepted without a JSON object.
    if (outJson) *outJson = verdict.json.Detach();
    return S_OK;
  } catch (...) {
    return HresultFromException();
  }
  HRESULT SendRaw(BSTR url, LONG readRequest, IRequestParameterList* parameters,
                  IUnknown** outAnswer) override try {
    if (!outAnswer) return E_POINTER;
    *outAnswer = nullptr;
    MemorySink sink;
    HttpResponseHead head;
    AnswerVerdict verdict;
    HRESULT hr = SendFields(url, readRequest, parameters, sink, head, verdict);
    if (FAILED(hr)) return hr;
    // The answer takes one of three forms. A JSON object was already parsed while the answer was
    // judged; a 3xx answer gives success with a null pointer; anything else accepted is tried as a
    // JSON array, and reported as an unsupported endpoint if it does not parse.
    if (verdict.json)
      return verdict.json->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(outAnswer));
    if (head.status >= 300 && head.status < 400) return S_OK;
    Ref<IJsonArray> array;
    hr = BqCreateInstance(CLSID_JsonArray, nullptr, CLSCTX_INPROC_SERVER, IID_IJsonArray,
                          array.PutVoid());
    if (FAILED(hr)) return hr;
    BstrHolder text(Utf8ToUtf16(sink.Text()));
    hr = array->Parse(text.Get());
    if (FAILED(hr)) {
      return Report(E_HTTP_ENDPOINT_UNSUPPORTED, u"The server's answer is not JSON.",
                    IID_IRestRequester);
    }
    return array->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(outAnswer));
  } catch (...) {
    return HresultFromException();
  }
  // IRestEventRequester
  HRESULT SendToEvents(BSTR url, LONG readRequest, IRequestParameterList* parameters,
                       json::JsonEvents* events) override try {
    if (!events) return E_POINTER;
    MemorySink sink;
    HttpResponseHead head;
    AnswerVerdict verdict;
    // The result of RunJudged is passed on as it is, because its two success codes differ: S_OK
    // when the events received the object, S_FALSE when the answer was accepted but not delivered
    // to them.
    return SendFields(url, readRequest, parameters, sink, head, verdict, events);
  } catch (...) {
    return HresultFromException();
  }

  HRESULT SendMultipart(BSTR url, IPropertySetArray* parts, IJsonObject** outJson) override try {
    if (outJson) *outJson = nullptr;
    if (!parts) return E_POINTER;
    // The body owns the sources of all its parts, while the call only points to it, so it has to
    // be declared in this scope and outlive RunJudged.
    MultipartBody body;
    HRESULT hr = BuildMultipart(parts, &body);
    if (FAILED(hr)) return hr;
    Call call;
    call.method = "POST";
    call.url = Utf8Of(url);
    call.headers.push_back({"Content-Type", "multipart/form-data; boundary=" + body.boundary});
    call.body = &body.source;
    call.bulk = true;
    MemorySink sink;
    HttpResponseHead head;
    AnswerVerdict verdict;
    hr = RunJudged(call, sink, head, true, &verdict, IID_IRestRequester);
    if (FAILED(hr)) return hr;
    if (outJson) *outJson = verdict.json.Detach();
    return S_OK;
  } catch (...) {
    return HresultFromException();
  }

  // IRequestTimeout
  HRESULT put_Timeout(LONG seconds) override {
    std::lock_guard lock(m_stateMutex);
    // Any number is accepted. Zero or less means no override, so HTTPTIMEOUT or the default
    // applies again.
    m_timeoutOverride = seconds;
    return S_OK;
  }
  // Gives the seconds a send would use now: the override, else HTTPTIMEOUT, else the default.
  // get_TimeoutOverride reports the override alone, as 0 when there is none.
  HRESULT get_Timeout(LONG* outSeconds) override {
    if (!outSeconds) return E_POINTER;
    std::lock_guard lock(m_stateMutex);
    *outSeconds = m_timeoutOverride > 0 ? m_timeoutOverride : ReadTimeout(m_props.Get());
    return S_OK;
  }

  // IRequestTimeoutOverride
  HRESULT get_TimeoutOverride(LONG* outSeconds) override {
    if (!outSeconds) return E_POINTER;
    std::lock_guard lock(m_stateMutex);
    *outSeconds = m_timeoutOverride > 0 ? m_timeoutOverride : 0;
    return S_OK;
  }
  HRESULT ClearTimeoutOverride() override {
    std::lock_guard lock(m_stateMutex);
    m_timeoutOverride = 0;
    return S_OK;
  }

  // IDownloadLimit
  HRESULT put_DownloadLimit(LONG bytes) override {
    // A negative number is refused here because Download converts the limit to an unsigned 64-bit
    // number, where -1 would become 18446744073709551615. Only Download reads the limit;
    // DownloadToStream does not.
    if (bytes < 0) return E_INVALIDARG;
    std::lock_guard lock(m_stateMutex);
    m_downloadLimit = bytes;
    return S_OK;
  }
  HRESULT get_DownloadLimit(LONG* outBytes) override {
    if (!outBytes) return E_POINTER;
    std::lock_guard lock(m_stateMutex);
    *outBytes = m_downloadLimit;
    return S_OK;
  }

  // IHttpRequesterOptions
  HRESULT put_CaCertificateFile(BSTR path) override try {
    std::lock_guard lock(m_stateMutex);
    // Used from the next exchange on; RunOnce copies the path when it starts.
    m_caFile = Utf8Of(path);
    return S_OK;
  } catch (...) {
    return HresultFromException();
  }
  HRESULT get_CaCertificateFile(BSTR* outPath) override try {
    if (!outPath) return E_POINTER;
    std::lock_guard lock(m_stateMutex);
    return CopyOut(Utf8ToUtf16(m_caFile), outPath);
  } catch (...) {
    return HresultFromException();
  }
  HRESULT get_FollowRedirects(LONG* outFollow) override {
    if (!outFollow) return E_POINTER;
    *outFollow = m_follow ? 1 : 0;
    return S_OK;
  }
  HRESULT put_FollowRedirects(LONG follow) override {
    // The flag is atomic and so needs no lock. RunOnce reads it once for each exchange, so a
    // change does not affect redirections already being followed.
    m_follow = follow != 0;
    return S_OK;
  }
  HRESULT Cancel() override {
    // Takes neither mutex: the running exchange holds m_sendMutex until it ends, and waiting for
    // that would defeat the call. The transport sees the flag through request.cancel.
    m_cancel = true;
    return S_OK;
  }
  HRESULT get_RefusedCertificate(BSTR* outSha256) override try {
    if (!outSha256) return E_POINTER;
    // Holds the hash from the last certificate refusal. A later exchange that succeeds does not
    // clear it.
    std::lock_guard lock(m_stateMutex);
    return CopyOut(Utf8ToUtf16(m_refusedCertificate), outSha256);
  } catch (...) {
    return HresultFromException();
  }
  HRESULT get_OwningPortalUrl(BSTR* outUrl) override try {
    if (!outUrl) return E_POINTER;
    std::lock_guard lock(m_stateMutex);
    return CopyOut(Utf8ToUtf16(m_portalUrl), outUrl);
  } catch (...) {
    return HresultFromException();
  }
  HRESULT put_OwningPortalUrl(BSTR url) override try {
    std::lock_guard lock(m_stateMutex);
    // Serves as the Referer of requests with an external token when the property set has no
    // externalReferer.
    m_portalUrl = Utf8Of(url);
    return S_OK;
  } catch (...) {
    return HresultFromException();
  }

  // IHttpSender
  HRESULT Send(IHttpRequest* request, LONG option, IHttpResponse** outResponse) override try {
    if (!outResponse) return E_POINTER;
    *outResponse = nullptr;
    if (!request) return E_POINTER;
    // No option is defined, so any value but zero is refused before something is sent.
    if (option != 0) return E_INVALIDARG;
    BstrHolder url;
    LONG readRequest = 1;
    HRESULT hr = request->get_Url(url.Put());
    if (FAILED(hr)) return hr;
    hr = request->get_ReadRequest(&readRequest);
    if (FAILED(hr)) return hr;
    std::vector<std::pair<std::string, std::string>> fields;
    Ref<IHttpRequestParameters> parameters;
    if (SUCCEEDED(request->get_Parameters(parameters.Put())) && parameters) {
      LONG count = 0;
      parameters->get_Count(&count);
      for (LONG i = 0; i < count; ++i) {
        BstrHolder name, value;
        if (FAILED(hr = parameters->GetName(i, name.Put())) ||
            FAILED(hr = parameters->GetValue(i, value.Put()))) {
          return hr;
        }
        fields.emplace_back(Utf8Of(name.Get()), Utf8Of(value.Get()));
      }
    }
    // In a GET this source stays empty and unused. In a POST, FieldCall fills it and points the
    // call at it, so it must live as long as the call.
    MemorySource form("");
    Call call = FieldCall(Utf8Of(url.Get()), readRequest, fields, &form);
    // Extra headers are an additional interface of the request object. A request that does not
    // have it is sent with the headers of FieldCall alone.
    Ref<IPreparedRequest> prepared = Ref<IHttpRequest>(request).TryAs<IPreparedRequest>();
    if (prepared) {
      for (HttpHeader& header : prepared->ExtraHeaders()) call.headers.push_back(std::move(header));
    }
    MemorySink sink;
    HttpResponseHead head;
    // An HTTP error status is no failure here: the caller gets a 404 as a response object with its
    // body. A 407 is the exception and comes back as an error.
    hr = RunWithToken(call, sink, head, IID_IHttpSender);
    if (FAILED(hr)) return hr;
    return CreateHttpResponse(head.status, std::move(head.headers), sink.TakeText(),
                              LastUrlIsPlainHttp(), std::move(call.answeredUrl), outResponse);
  } catch (...) {
    return HresultFromException();
  }

  // IFileDownloader
  HRESULT Download(BSTR url, BSTR path) override try {
    const std::string target = Utf8Of(path);
    if (target.empty()) return E_INVALIDARG;
    LONG limit = 0;
    {
      std::lock_guard lock(m_stateMutex);
      // The limit is copied under the lock and the lock released before the transfer, so a change
      // during a download counts only for the next one.
      limit = m_downloadLimit;
    }
    FileSink sink(target, static_cast<std::uint64_t>(limit));
    // The error text is passed as a function because it does not exist yet: the sink collects it
    // during the exchange, and DownloadInto asks for it only after a status outside 2xx.
    HRESULT hr = DownloadInto(Utf8Of(url), sink, [&] { return sink.ErrorText(); });
    if (hr == E_HTTP_DOWNLOAD_TOO_LARGE)
      return Report(hr, HttpResultText(hr), IID_IFileDownloader);
    if (FAILED(hr)) return hr;
    // Reached only after a complete 2xx answer; a failed or refused download returns earlier and
    // is never committed.
    hr = sink.Commit();
    if (FAILED(hr))
      return Report(hr, u"The downloaded file could not be written.", IID_IFileDownloader);
    return S_OK;
  } catch (...) {
    return HresultFromException();
  }
  HRESULT DownloadToStream(BSTR url, IStream* stream) override try {
    if (!stream) return E_POINTER;
    // The sink keeps a plain pointer and takes no reference; the caller's reference covers the
    // whole call. There is no commit step as in Download: bytes reach the stream as they arrive.
    StreamSink sink(stream);
    return DownloadInto(Utf8Of(url), sink, [&] { return sink.errorText; });
  } catch (...) {
    return HresultFromException();
  }

 private:
  // The POST of SendMessage: the message's UTF-8 body to `url`; the answer's bytes on success.
  HRESULT PostMessage(std::string url, std::string contentType, std::string message,
                      std::string& outAnswer) {
    // The source is a local that the call points to, and RunJudged returns before it goes out of
    // scope, a second attempt included.
    MemorySource body(std::move(message));
    Call call;
    call.method = "POST";
    call.url = std::move(url);
    // SOAP 1.1 over HTTP needs the header; empty, it leaves the method to the body and URL.
    const bool soap = IsXmlType(contentType);
    call.headers.push_back({"Content-Type", std::move(contentType)});
    // The value is a pair of quotes with nothing between them, not a header without a value.
    if (soap) call.headers.push_back({"SOAPAction", "\"\""});
    call.body = &body;
    // A SOAP answer is limited to kMaxMessageBytes while it arrives; other content types use the
    // sink's own default.
    MemorySink sink = soap ? MemorySink(kMaxMessageBytes) : MemorySink();
    HttpResponseHead head;
    AnswerVerdict verdict;
    // No JSON is asked for. For a SOAP request an XML body with status 500 counts as the answer,
    // so the caller can read the fault instead of getting a bare error.
    HRESULT hr = RunJudged(call, sink, head, false, &verdict, IID_IMessageChannel, soap);
    if (FAILED(hr)) return hr;
    outAnswer = sink.TakeText();
    return S_OK;
  }

  // Writes a 2xx body into a stream; other bodies are kept (bounded) for the error text.
  class StreamSink final : public BodySink {
   public:
    explicit StreamSink(IStream* stream) : m_stream(stream) {}
    HRESULT Start(LONG status) override {
      // The status decides where the body goes before any of it arrives. Clearing the text keeps
      // the body of an earlier answer, such as one whose token was rejected, out of the error
      // message.
      m_toStream = status >= 200 && status < 300;
      errorText.clear();
      return S_OK;
    }
    HRESULT Write(const char* data, std::size_t size) override {
      if (!m_toStream) {
        // The length is tested before the append, so the text may pass 65536 bytes once but not
        // grow further: 65535 bytes held and a full append of 65536 give 131071. The rest is
        // dropped and S_OK returned, so the exchange still ends normally with its status.
        if (errorText.size() < 65536) errorText.append(data, std::min<std::size_t>(size, 65536));
        return S_OK;
      }
      while (size > 0) {
        // Each call offers at most 1 MiB, which fits a ULONG whatever the size. A block of 2.5 MiB
        // goes out as 1, 1 and 0.5 MiB if the stream takes all it is offered.
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 20));
        ULONG written = 0;
        const HRESULT hr = m_stream->Write(data, chunk, &written);
        if (FAILED(hr)) return hr;
        // A stream may take fewer bytes than offered, and the loop goes on with the rest. One that
        // reports success but takes nothing would keep it running forever, so that ends the
        // transfer.
        if (written == 0) return STG_E_READFAULT;
        data += written;
        size -= written;
      }
      return S_OK;
    }
    std::string errorText;

   private:
    IStream* m_stream;
    bool m_toStream = false;
  };

  // Shared by both downloads. Success means a 2xx status; any other status is judged from the kept
  // error body and reported with the URL that answered.
  template <class ErrorBody>
  HRESULT DownloadInto(const std::string& url, BodySink& sink, ErrorBody errorBody) {
    Call call;
    call.url = url;
    call.bulk = true;
    HttpResponseHead head;
    HRESULT hr = RunWithToken(call, sink, head, IID_IFileDownloader);
    if (FAILED(hr)) return hr;
    if (head.status >= 200 && head.status < 300) return S_OK;
    AnswerVerdict verdict;
    hr = JudgeAnswer(head.status, errorBody(), LastUrlIsPlainHttp(), false, &verdict);
    if (FAILED(hr)) return hr;
    // The judgement may find nothing wrong in a body whose status is outside 2xx, for instance a
    // 304. Nothing was downloaded in that case, so success is turned into a rejection.
    if (SUCCEEDED(verdict.hr)) verdict.hr = E_HTTP_REQUEST_REJECTED;
    return Report(verdict.hr, TextNamingUrl(verdict.hr, verdict.message, call.answeredUrl),
                  IID_IFileDownloader);
  }

  Call FieldCall(const std::string& url, LONG readRequest,
                 const std::vector<std::pair<std::string, std::string>>& fields,
                 MemorySource* form) {
    Call call;
    const std::string encoded = EncodeFields(fields);
    if (readRequest) {
      call.url = WithQuery(url, encoded);
    } else {
      call.method = "POST";
      call.url = url;
      *form = MemorySource(encoded);
      call.body = form;
      call.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    }
    return call;
  }

  HRESULT BuildMultipart(IPropertySetArray* parts, MultipartBody* out) {
    std::random_device device;
    std::mt19937_64 random(device());
    char boundary[40];
    // The fixed text has 19 characters and the number always 16, so with the closing zero 36 of
    // the 40 bytes are used. A fresh random number for each body makes it very unlikely that a
    // file contains the delimiter.
    std::snprintf(boundary, sizeof boundary, "----LtvFormBoundary%016llx",
                  static_cast<unsigned long long>(random()));
    out->boundary = boundary;
    LONG count = 0;
    HRESULT hr = parts->get_Count(&count);
    if (FAILED(hr)) return hr;
    for (LONG i = 0; i < count; ++i) {
      Ref<IPropertySet> part;
      hr = parts->get_Element(i, part.Put());
      if (FAILED(hr)) return hr;
      if (!part) return E_INVALIDARG;
      std::string name, value, file, contentType, chunked, chunkName;
      const KeyNames& keys = Keys();
      ReadText(part.Get(), keys.partName, &name);
      ReadText(part.Get(), keys.contentType, &contentType);
      std::string head = "--" + out->boundary + "\r\nContent-Disposition: form-data; name=\"" +
                         QuotedFormName(name) + "\"";
      std::unique_ptr<FileRangeSource> source;
      // A part is one of three kinds, tried in this order: a range of a file, a whole file, or a
      // plain value. A part that names both a range and a whole file is sent as the range.
      if (ReadText(part.Get(), keys.fileToPostChunked, &chunked)) {
        ReadText(part.Get(), keys.chunkFileName, &chunkName);
        VariantHolder offset, bytes;
        // Both numbers must be there with exactly these types. The count is checked for a negative
        // value before it is widened to an unsigned number, where it would turn into a huge
        // length. One range can hold at most 2147483647 bytes, while its offset can lie beyond
        // that.
        if (FAILED(part->GetProperty(keys.fileByteOffset.Get(), offset.Put())) ||
            offset.Get().vt != VT_UI8 ||
            FAILED(part->GetProperty(keys.fileByteCount.Get(), bytes.Put())) ||
            bytes.Get().vt != VT_I4 || bytes.Get().lVal < 0) {
          return Report(
              E_INVALIDARG,
              u"A file range part needs fileByteOffset (VT_UI8) and fileByteCount (VT_I4).",
              IID_IRestRequester);
        }
        hr = FileRangeSource::Open(chunked, offset.Get().ullVal,
                                   static_cast<std::uint64_t>(bytes.Get().lVal), &source);
        if (FAILED(hr)) {
          return Report(hr, u"A file range to upload cannot be read.", IID_IRestRequester);
        }
        head += "; filename=\"" +
                QuotedFormName(chunkName.empty() ? BaseName(chunked) : chunkName) + "\"";
      } else if (ReadText(part.Get(), keys.fileToPost, &file)) {
        hr = FileRangeSource::OpenWhole(file, &source);
        if (FAILED(hr)) return Report(hr, u"A file to upload cannot be read.", IID_IRestRequester);
        head += "; filename=\"" + QuotedFormName(BaseName(file)) + "\"";
      } else {
        ReadText(part.Get(), keys.partValue, &value);
      }
      head += "\r\n";
      // Only file parts get a Content-Type line, with application/octet-stream when none is given.
      // A contentType set on a plain value is not sent.
      if (source) {
        head += "Content-Type: " +
                (contentType.empty() ? std::string("application/octet-stream") : contentType) +
                "\r\n";
      }
      // The empty line ends the part's headers. A plain value is joined to them in one memory
      // source, while a file follows as a source of its own, so its bytes need not be loaded into
      // a string here.
      head += "\r\n";
      out->source.Append(std::make_unique<MemorySource>(head + (source ? "" : value)));
      if (source) out->source.Append(std::move(source));
      // This line break belongs to the next delimiter, not to the part's data, and is needed after
      // every part.
      out->source.Append(std::make_unique<MemorySource>("\r\n"));
    }
    // The two extra dashes at the end mark the last delimiter. With no parts at all, the body
    // consists of this line alone.
    out->source.Append(std::make_unique<MemorySource>("--" + out->boundary + "--\r\n"));
    return S_OK;
  }

  bool LastUrlIsPlainHttp() {
    std::lock_guard lock(m_stateMutex);
    return IsPlainHttp(m_lastUrl);
  }

  HRESULT Report(HRESULT hr, const std::u16string& message, REFIID iid) {
    return ReportComponentError(hr, iid, u"HttpRequester", message.c_str());
  }

  // Sends the fields of `parameters` to `url` and judges the answer, for Send and SendRaw.
  HRESULT SendFields(BSTR url, LONG readRequest, IRequestParameterList* parameters,
                     MemorySink& sink, HttpResponseHead& head, AnswerVerdict& verdict,
                     json::JsonEvents* events = nullptr) {
    // The list is read completely before anything is sent, so a field that cannot be read ends the
    // call without a request.
    std::vector<std::pair<std::string, std::string>> fields;
    const HRESULT hr = ReadList(parameters, &fields);
    if (FAILED(hr)) return hr;
    MemorySource form("");
    Call call = FieldCall(Utf8Of(url), readRequest, fields, &form);
    return RunJudged(call, sink, head, true, &verdict, IID_IRestRequester, false, events);
  }

  // An exchange with the answer judged by the result table; a rejected token is renewed once.
  // With `faultIsAnswer`, a 500 answer with an XML body (a SOAP fault) is an answer. With
  // `events`, an answer that would succeed as a JSON object goes to them instead of a tree
  // (S_OK), and its bytes are dropped; any other successful answer gives S_FALSE.
  HRESULT RunJudged(Call& call, MemorySink& sink, HttpResponseHead& head, bool wantJson,
                    AnswerVerdict* verdict, REFIID iid, bool faultIsAnswer = false,
                    json::JsonEvents* events = nullptr) {
    // At most two rounds: the retry needs attempt 0. RunOnce copies the call into a new request
    // each time, so the second round starts without the rejected token's header.
    for (int attempt = 0;; ++attempt) {
      bool acquired = false;
      HRESULT hr = RunOnce(call, sink, head, iid, &acquired);
      if (FAILED(hr)) return hr;
      // Tested before the judgement, which would otherwise have the say over the status. Without
      // an XML content type a 500 goes on to it like any other answer.
      if (faultIsAnswer && head.status == 500) {
        const HttpHeader* type = FindHeader(head.headers, "Content-Type");
        if (type && IsXmlType(type->value)) return S_OK;
      }
      if (events) {
        // S_OK means that the events have received the whole object. Any other success leaves the
        // bytes in the sink for the ordinary judgement below, which handles errors and rejected
        // tokens.
        hr = ReadAnswerEvents(head.status, sink.Text(), *events);
        if (FAILED(hr)) return hr;
        if (hr == S_OK) {
          sink.TakeText();
          return S_OK;
        }
      }
      hr = JudgeAnswer(head.status, sink.Text(), LastUrlIsPlainHttp(), wantJson, verdict);
      if (FAILED(hr)) return hr;
      // Only a token this class obtained can be renewed. A rejected external token is reported at
      // once, since asking again would send the same one.
      if (verdict->tokenRejected && acquired && attempt == 0) {
        DropToken();
        continue;
      }
      if (FAILED(verdict->hr)) {
        return Report(verdict->hr, TextNamingUrl(verdict->hr, verdict->message, call.answeredUrl),
                      iid);
      }
      return events ? S_FALSE : S_OK;
    }
  }

  // An exchange whose answer the caller reads as it is (401 renews an acquired token once).
  HRESULT RunWithToken(Call& call, BodySink& sink, HttpResponseHead& head, REFIID iid) {
    for (int attempt = 0;; ++attempt) {
      bool acquired = false;
      HRESULT hr = RunOnce(call, sink, head, iid, &acquired);
      if (FAILED(hr)) return hr;
      // A second 401 is not retried; it is returned with S_OK for the caller to interpret from the
      // status.
      if (head.status == 401 && acquired && attempt == 0) {
        DropToken();
        continue;
      }
      // A proxy's refusal can arrive as a status, as here, or as a failure of the transport, which
      // Exchange handles. Both note it with the credentials and report the same error.
      if (head.status == 407) {
        ProxyCredentials::Instance().NoteRefused();
        return Report(E_HTTP_PROXY_AUTHENTICATION_REQUIRED,
                      HttpResultText(E_HTTP_PROXY_AUTHENTICATION_REQUIRED), iid);
      }
      return S_OK;
    }
  }

  // One exchange with the settings of this moment: token, policies, redirects.
  HRESULT RunOnce(Call& call, BodySink& sink, HttpResponseHead& head, REFIID iid,
                  bool* outAcquiredToken) {
    // Held for the whole exchange, including a token request made on the way, because both use the
    // one transport. Concurrent sends on this object therefore wait for each other.
    std::lock_guard sending(m_sendMutex);
    // Lowered only once this send has its turn, so a Cancel meant for an earlier exchange does not
    // stop this one.
    m_cancel = false;
    Ref<IPropertySet> props;
    LONG timeoutOverride;
    std::string caFile;
    {
      // A snapshot of the state: after this block the exchange works with its own copies, and
      // setters called meanwhile affect only later exchanges.
      std::lock_guard lock(m_stateMutex);
      props = m_props;
      timeoutOverride = m_timeoutOverride;
      caFile = m_caFile;
    }
    Settings settings = ReadSettings(props.Get(), timeoutOverride);
    HttpRequest request;
    request.method = call.method;
    request.url = call.url;
    // Leaves room for the headers that may be added below: Authorization, Referer and User-Agent.
    request.headers.reserve(call.headers.size() + 3);
    request.headers = call.headers;
    request.body = call.body;
    *outAcquiredToken = false;
    if (!settings.externalToken.Empty()) {
      AddToken(call.url, settings.externalToken.View(), settings.allowInsecureTokenUrl,
               request.headers);
    } else if (!settings.tokenUrl.empty() && !settings.user.empty()) {
      SecretText token;
      // Must come before the referer is moved out of the settings below, because the token request
      // sends the same referer.
      HRESULT hr = EnsureToken(settings, props.Get(), caFile, iid, &token);
      if (FAILED(hr)) return hr;
      AddToken(call.url, token.View(), settings.allowInsecureTokenUrl, request.headers);
      *outAcquiredToken = true;
    }
    std::string referer = std::move(settings.referer);
    // An external token belongs with the referer it was issued for, so externalReferer comes
    // first, then the owning portal's URL. REFERER stays in use only when both are empty.
    if (!settings.externalToken.Empty()) {
      std::lock_guard lock(m_stateMutex);
      if (!settings.externalReferer.empty())
        referer = settings.externalReferer;
      else if (!m_portalUrl.empty())
        referer = m_portalUrl;
    }
    if (!referer.empty()) request.headers.push_back({"Referer", std::move(referer)});
    request.headers.push_back({"User-Agent", "LTVClient/1.0"});
    const HRESULT hr = Exchange(request, call.bulk, settings, props.Get(), caFile,
                                m_follow && call.allowRedirects, sink, head, iid);
    // Redirections change request.url, so this is the last URL tried. It is set after a failure
    // too, since the callers name it in their error texts.
    call.answeredUrl = std::move(request.url);
    return hr;
  }

  // Tokens go in a request header, never into a URL; not over plain http unless allowed.
  static void AddToken(const std::string& url, std::string_view token, bool allowInsecure,
                       std::vector<HttpHeader>& headers) {
    // The request is still sent, only without the token, when plain http is not allowed; the
    // server then decides whether it answers.
    if (token.empty() || (IsPlainHttp(url) && !allowInsecure)) return;
    headers.push_back({"Authorization", "Bearer " + std::string(token)});
  }

  HRESULT Exchange(HttpRequest& request, bool bulk, Settings& settings, IPropertySet* props,
                   const std::string& caFile, bool follow, BodySink& sink, HttpResponseHead& head,
                   REFIID iid) {
    request.cancel = &m_cancel;
    // Applied once for the exchange, while the proxy, header and certificate steps are repeated
    // for each hop, because a redirection may lead to another host or scheme.
    TimeoutPolicy::Apply(settings.timeout, bulk, request);
    RedirectPolicy redirects(follow, request.url);
    for (;;) {
      ProxyPolicy::Apply(request);
      // No header is built from a text (the caller's, a server's, the proxy store's) that could
      // end it and start another.
      if (HoldsUnsafeHeader(request)) {
        return Report(E_HTTP_BAD_HEADER_VALUE, HttpResultText(E_HTTP_BAD_HEADER_VALUE), iid);
      }
      CertificatePolicy::Apply(props, settings.verifyPeer, caFile, request);
      // The transport trusts an added CA file for https only.
      if (IsHttps(request.url))
        request.tls.addedCaFile = AddedCaFile(settings, props);
      else
        request.tls.addedCaFile.clear();
      const HRESULT hr = m_transport->Send(request, sink, head);
      // Only failures of the exchange itself end here; an HTTP error status counts as success at
      // this level. A refused certificate's hash is kept so that get_RefusedCertificate can show
      // it to the user.
      if (FAILED(hr)) {
        if (hr == E_HTTP_CERTIFICATE_ERROR || hr == E_HTTP_CERTIFICATE_ERROR2) {
          CertificatePolicy::NoteRefused(request.url, head.refusedCertificateSha256);
          std::lock_guard lock(m_stateMutex);
          m_refusedCertificate = head.refusedCertificateSha256;
        }
        if (hr == E_HTTP_PROXY_AUTHENTICATION_REQUIRED) ProxyCredentials::Instance().NoteRefused();
        return Report(hr, TextNamingUrl(hr, HttpResultText(hr), request.url, request.proxy.url),
                      iid);
      }
      {
        // Recorded for every hop, so after redirections the values are those of the final answer.
        // The judgement reads the URL's scheme from here.
        std::lock_guard lock(m_stateMutex);
        m_lastStatus = head.status;
        m_lastUrl = request.url;
      }
      bool bodyDropped = false;
      const HRESULT next = redirects.Next(head, request, &bodyDropped);
      if (FAILED(next)) return Report(next, HttpResultText(next), iid);
      // S_FALSE means there is no redirection to follow and the answer stands. Any other success
      // sends the changed request again from the top of the loop.
      if (next == S_FALSE) return S_OK;
    }
  }

  // Covers names as well as values, and the proxy's user and password, since these too end up in a
  // header. One hit is enough to stop the request before it is sent.
  static bool HoldsUnsafeHeader(const HttpRequest& request) {
    for (const HttpHeader& header : request.headers) {
      if (HoldsControlCharacter(header.name) || HoldsControlCharacter(header.value)) return true;
    }
    return HoldsControlCharacter(request.proxy.user) ||
           HoldsControlCharacter(request.proxy.password.View());
  }

  void DropToken() {
    std::lock_guard lock(m_stateMutex);
    // With the token and its key both gone, the next EnsureToken finds nothing to reuse and asks
    // the service again.
    m_token.Clear();
    m_tokenKey.clear();
  }

  // The token for the set's token service and user: the one held while it is valid, else a
  // new one. See "Token acquisition" in the README.
  HRESULT EnsureToken(Settings& settings, IPropertySet* props, const std::string& caFile,
                      REFIID iid, SecretText* outToken) {
    // The line break keeps the two parts apart: joined directly, "ab" with "c" and "a" with "bc"
    // would give the same key and share a token. A change of user or service thus never finds the
    // old token.
    const std::string key = settings.tokenUrl + "\n" + settings.user;
    {
      // The lock ends with this block. Exchange takes m_stateMutex itself, so holding it across
      // the token request would deadlock.
      std::lock_guard lock(m_stateMutex);
      if (m_tokenKey == key && !m_token.Empty() &&
          std::chrono::steady_clock::now() + std::chrono::seconds(30) < m_tokenExpiry) {
        *outToken = m_token;
        return S_OK;
      }
    }
    if (IsPlainHttp(settings.tokenUrl) && !settings.allowInsecureTokenUrl) {
      return Report(E_HTTP_HTTPS_REQUIRED,
                    u"Credentials are not sent to a token service over plain http.", iid);
    }
    const SecretText password = ReadPassword(props);
    // The token is tied to the referer when there is one, and to the address the request comes
    // from otherwise. With a referer the same text goes into the form and into the header.
    std::string client = settings.referer.empty() ? "requestip" : "referer";
    std::string form = "username=" + PercentEncode(settings.user) +
                       "&password=" + PercentEncode(password.View()) +
                       "&client=" + client + "&expiration=60&f=json";
    if (!settings.referer.empty()) form += "&referer=" + PercentEncode(settings.referer);
    MemorySource body(form);
    // The body has to be made before this: `form` holds the password, and wiping it first would
    // post an overwritten text.
    WipeBytes(form.data(), form.size());
    HttpRequest request;
    request.method = "POST";
    request.url = settings.tokenUrl;
    request.body = &body;
    request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    request.headers.push_back({"User-Agent", "LTVClient/1.0"});
    if (!settings.referer.empty()) request.headers.push_back({"Referer", settings.referer});
    // An answer longer than any token answer is cut off as it arrives, not read whole first.
    MemorySink sink(kMaxTokenAnswerBytes);
    HttpResponseHead head;
    // Credentials never follow a redirection.
    HRESULT hr = Exchange(request, false, settings, props, caFile, false, sink, head, iid);
    // A cut-off answer reaches this point as a failure of the transfer, so the sink is asked
    // first; the caller then learns that the token was too large and not merely that the exchange
    // failed.
    if (FAILED(hr) && sink.PassedLimit()) {
      return Report(E_HTTP_BAD_TOKEN,
                    u"The token service answered with a token that is too large.", iid);
    }
    if (FAILED(hr)) return hr;
    AnswerVerdict verdict;
    hr = JudgeAnswer(head.status, sink.Text(), IsPlainHttp(settings.tokenUrl), true, &verdict);
    if (FAILED(hr)) return hr;
    // Redirections are not followed here, so a 3xx answer arrives as it is and counts as a
    // refusal. The service's own message is preferred to the general text.
    if (FAILED(verdict.hr) || !verdict.json || head.status >= 300) {
      return Report(E_UNAUTHORIZED,
                    verdict.message.empty() ? HttpResultText(E_UNAUTHORIZED) : verdict.message,
                    iid);
    }
    BstrHolder tokenName(u"token"), token;
    VARIANT_BOOL found = VARIANT_FALSE;
    verdict.json->GetString(tokenName.Get(), token.Put(), &found);
    if (!found || token.Text().empty()) {
      return Report(E_UNAUTHORIZED, u"The token service answered without a token.", iid);
    }
    // The token goes into a header of every later request: it may neither end that header nor
    // outgrow what a server takes as one.
    const std::u16string_view tokenText(token.Get(), SysStringLen(token.Get()));
    // Measured before the characters are looked at, and in UTF-16 units: 65536 are accepted, one
    // more is refused.
    if (tokenText.size() > kMaxTokenLength) {
      return Report(E_HTTP_BAD_TOKEN,
                    u"The token service answered with a token that is too large.", iid);
    }
    for (const char16_t c : tokenText) {
      if (c < 0x20 || c == 0x7f) return Report(E_HTTP_BAD_TOKEN, HttpResultText(E_HTTP_BAD_TOKEN), iid);
    }
    BstrHolder expiresName(u"expires");
    DOUBLE expires = 0;
    found = VARIANT_FALSE;
    verdict.json->GetDouble(expiresName.Get(), &expires, &found);
    // Used when the answer has no "expires" member.
    auto lifetime = std::chrono::minutes(60);
    if (found) {
      const double nowMs =
          static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count());
      // Whatever the answer names, the lifetime stays between none and a year, so the
      // expiry time never overflows the clock.
      constexpr double kLongestMinutes = 366.0 * 24 * 60;
      // The answer gives a point in wall-clock time in milliseconds. With 90000 ms left this is
      // 1.5, cut to 1 minute, so rounding never lengthens a token's life. A time already past
      // gives 0: the token serves this request, but the next one asks for another.
      const double minutes = (expires - nowMs) / 60000.0;
      lifetime = std::chrono::minutes(
          static_cast<long long>(minutes > 0 ? std::min(minutes, kLongestMinutes) : 0.0));
    }
    std::lock_guard lock(m_stateMutex);
    m_token.Assign(token.Utf8());
    m_tokenKey = key;
    // Only the remaining time is taken from the wall clock. The expiry is kept on the steady
    // clock, so a later change of the system time does not stretch or shorten it.
    m_tokenExpiry = std::chrono::steady_clock::now() + lifetime;
    *outToken = m_token;
    return S_OK;
  }

  // Longer than any token a token service hands out, and within what a server takes as the
  // value of one header.
  static constexpr std::size_t kMaxTokenLength = 64 * 1024;
  // Room for a token of the longest length with the answer's other members around it.
  static constexpr std::size_t kMaxTokenAnswerBytes = 1024 * 1024;

  std::mutex m_sendMutex;   // one exchange at a time over the one transport
  std::mutex m_stateMutex;  // the fields below
  Ref<IPropertySet> m_props;
  LONG m_timeoutOverride = 0;
  LONG m_downloadLimit = 0;
  std::string m_caFile;
  // This flag and the next are atomic and are used without m_stateMutex; the transport reads
  // m_cancel through a pointer while an exchange runs.
  std::atomic<bool> m_follow{true};
  std::atomic<bool> m_cancel{false};
  std::string m_refusedCertificate;
  std::string m_portalUrl;
  LONG m_lastStatus = 0;
  std::string m_lastUrl;
  SecretText m_token;
  // Token service URL and user that m_token was issued for; the token is used again only when they
  // are the same.
  std::string m_tokenKey;
  std::chrono::steady_clock::time_point m_tokenExpiry;
  // One transport serves all exchanges of this object, the token requests included, so its
  // connection can be used again. It is used only under m_sendMutex.
  std::unique_ptr<HttpTransport> m_transport = MakeTransport();
};

}  // namespace

IClassFactory* HttpRequesterFactory() { return ComponentFactory<HttpRequester>::Get(); }

}  // namespace ltv::platform
