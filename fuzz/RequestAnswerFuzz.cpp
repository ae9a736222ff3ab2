// Fuzz target of the request component's handling of answers: a transport that answers from the
// bytes instead of a network feeds status lines, headers and bodies (token answers, redirections
// with their Location) through the component's JSON, raw and message calls.
//
// Input: a flag byte, then the answers in the order the component asks for them, separated by
// a line "#next"; each is a head as a server sends it ("HTTP/1.1 200 OK", header lines, an empty
// line) followed by the body. Flags: 1 a token service and credentials, 2 an external token,
// 4 plain http allowed for tokens, 8 redirections not followed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/ComApi.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpHolders.h"
#include "platform/http/HttpResults.h"
#include "platform/http/HttpTransport.h"
#include "platform/http/IHttpRequesterOptions.h"
#include "platform/http/IMessageChannel.h"
#include "platform/http/IRestRequester.h"

namespace lp = ltv::platform;
using lp::http::BstrHolder;
using lp::http::Ref;

static std::deque<std::string_view> s_answers;

namespace {

// Answers each exchange with the next answer of the input, line by line as a server would.
class ScriptedTransport final : public lp::HttpTransport {
 public:
  HRESULT Send(const lp::HttpRequest& request, lp::BodySink& sink,
               lp::HttpResponseHead& outHead) override {
    if (request.body) {
      char buffer[512];
      std::size_t got = 0;
      while (SUCCEEDED(request.body->Read(buffer, sizeof buffer, &got)) && got) {
      }
    }
    outHead = lp::HttpResponseHead();
    if (s_answers.empty()) return lp::E_HTTP_CONNECTION_LOST;
    std::string_view answer = s_answers.front();
    s_answers.pop_front();
    // Head lines up to an empty line; an interim (1xx) head is followed by another one.
    for (;;) {
      const std::size_t end = answer.find('\n');
      if (end == std::string_view::npos) return lp::E_HTTP_BAD_ANSWER;
      const std::string_view line = answer.substr(0, end + 1);
      answer.remove_prefix(end + 1);
      if (const HRESULT hr = lp::ReadAnswerHeadLine(line, outHead, sink); FAILED(hr)) return hr;
      const bool headEnded = line == "\n" || line == "\r\n";
      if (headEnded && (outHead.status < 100 || outHead.status >= 200)) break;
    }
    if (!answer.empty()) return sink.Write(answer.data(), answer.size());
    return S_OK;
  }
};

}  // namespace

static std::unique_ptr<lp::HttpTransport> MakeScripted() {
  return std::make_unique<ScriptedTransport>();
}

static void SetText(IPropertySet* set, const char16_t* name, const char16_t* text) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(text);
  set->SetProperty(BstrHolder(name).Get(), value);
  VariantClear(&value);
}

static void SetBool(IPropertySet* set, const char16_t* name, bool on) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BOOL;
  value.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
  set->SetProperty(BstrHolder(name).Get(), value);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  static const bool s_scripted = [] {
    lp::SetTransportMaker(&MakeScripted);
    return true;
  }();
  static_cast<void>(s_scripted);
  const std::uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  s_answers.clear();
  for (;;) {
    const std::size_t separator = rest.find("\n#next\n");
    s_answers.push_back(
        rest.substr(0, separator == std::string_view::npos ? rest.size() : separator + 1));
    if (separator == std::string_view::npos) break;
    rest.remove_prefix(separator + 7);
  }

  Ref<IMessageChannel> channel;
  Ref<IPropertySet> props;
  if (FAILED(CoCreateInstance(CLSID_HttpRequester, nullptr, CLSCTX_ALL, IID_IMessageChannel,
                              channel.PutVoid())) ||
      FAILED(CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_ALL, IID_IPropertySet,
                              props.PutVoid()))) {
    std::abort();
  }
  if (flags & 1) {
    SetText(props.Get(), u"TOKENSERVICEURL", u"https://gis.example/tokens/generateToken");
    SetText(props.Get(), u"USER", u"alice");
    SetText(props.Get(), u"PASSWORD", u"secret");
  }
  if (flags & 2) SetText(props.Get(), u"externalToken", u"tok3n");
  SetBool(props.Get(), u"ALLOWINSECURETOKENURL", (flags & 4) != 0);
  channel->put_Properties(props.Get());
  Ref<IRestRequester> rest_;
  if (FAILED(channel->QueryInterface(IID_IRestRequester, rest_.PutVoid()))) std::abort();
  if (flags & 8) {
    Ref<IHttpRequesterOptions> options;
    if (SUCCEEDED(channel->QueryInterface(IID_IHttpRequesterOptions, options.PutVoid()))) {
      options->put_FollowRedirects(0);
    }
  }

  const BstrHolder url(u"https://gis.example/arcgis/rest/services");
  Ref<IJsonObject> json;
  rest_->Send(url.Get(), 1, nullptr, json.Put());
  Ref<IUnknown> raw;
  rest_->SendRaw(url.Get(), 0, nullptr, raw.Put());
  BstrHolder answer;
  channel->SendMessage(BstrHolder(u"http://gis.example/arcgis/services").Get(),
                       BstrHolder(u"text/xml").Get(), BstrHolder(u"<m/>").Get(), answer.Put());
  for (const char16_t* name : {u"StatusCode", u"Url"}) {
    Ref<IUnknown> value;
    channel->GetValueObject(BstrHolder(name).Get(), value.Put());
  }
  IErrorInfo* error = nullptr;
  if (GetErrorInfo(0, &error) == S_OK && error) error->Release();
  return 0;
}
