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
#include <string>
#include <string_view>

#include "fuzz/ScriptedAnswers.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpHolders.h"
#include "platform/http/IHttpRequesterOptions.h"
#include "platform/http/IMessageChannel.h"
#include "platform/http/IRestRequester.h"

namespace lp = ltv::platform;
using lp::http::BstrHolder;
using lp::http::Ref;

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
  ltv::fuzz::UseScriptedTransport();
  const std::uint8_t flags = data[0];
  ltv::fuzz::SetScriptedAnswers(
      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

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
