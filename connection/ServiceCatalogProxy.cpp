// ServiceCatalogProxy: the seven catalog questions, their messages and what the answers mean.
#include "connection/ServiceCatalogProxy.h"

#include <optional>

#include "LTVClient/ResultCodes.h"
#include "frame/Result.h"
#include "frame/StringIds.h"
#include "frame/Variant.h"
#include "frame/XmlTypeTable.h"
#include "platform/com/ComApi.h"
#include "platform/http/IRequestMessageChannel.h"
#include "platform/xml/XmlNamespaceUtil.h"

namespace ltv {

using platform::c_xml_ns_quor_90;
using platform::WideCompareNoCase;

// The enumeration name a catalog newer than every known version puts in its version text.
static constexpr std::u16string_view kVersionEnumName = u"quorLintraVersion";
// ReadVersion answers with this number when a version text carries the enumeration name but has no
// mapping of its own, so a newer catalog is treated as one of version 8.
static constexpr LONG kNewestMessageVersion = 8;

// Tries each start at which `what` still fits and compares that many characters there, ignoring
// case. The copies give the comparison NUL-terminated text, which a view does not promise.
static bool ContainsNoCase(std::u16string_view text, std::u16string_view what) {
  const std::u16string haystack(text);
  const std::u16string needle(what);
  // The length is added on the left because subtracting it on the right would wrap around in
  // unsigned arithmetic: for a text of 3 characters and a name of 17, 0 + 17 <= 3 fails at once
  // and the answer is false.
  for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    if (platform::WideCompareNoCaseN(haystack.c_str() + i, needle.c_str(), needle.size()) == 0) {
      return true;
    }
  }
  return false;
}

// Starts with the default namespace but with an empty URL and no channel, so each question fails
// in CheckReady until put_URL and put_Channel have both been called.
ServiceCatalogProxy::ServiceCatalogProxy(IUnknown* outer)
    : ComObject(outer), m_namespace(platform::c_xml_ns_quor) {}

HRESULT ServiceCatalogProxy::get_Channel(IMessageChannel** outChannel) {
  RETURN_IF_NULL_ARG(outChannel);
  return m_channel.CopyTo(outChannel);
}

// Takes NULL too, which makes CheckReady refuse the questions again. Whether the channel can carry
// request messages is not tested here but on use, where MakeRequest and Send answer E_NOINTERFACE.
HRESULT ServiceCatalogProxy::put_Channel(IMessageChannel* channel) {
  m_channel = ComPtr<IMessageChannel>(channel);
  return S_OK;
}

HRESULT ServiceCatalogProxy::get_URL(BSTR* outUrl) { return m_url.CopyTo(outUrl); }

// NULL is refused, while an empty text is stored and later turned down by CheckReady.
HRESULT ServiceCatalogProxy::put_URL(BSTR url) try {
  RETURN_IF_NULL_ARG(url);
  m_url = Bstr(std::u16string_view(url, SysStringLen(url)));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT ServiceCatalogProxy::put_Namespace(BSTR messageNamespace) try {
  // A NULL BSTR counts as an empty text, for which SysStringLen gives 0. It stores an empty
  // namespace and does not bring back the constructor's default.
  m_namespace = Bstr(std::u16string_view(messageNamespace ? messageNamespace : u"",
                                         SysStringLen(messageNamespace)));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// The conditional binds looser than ||, so either missing part gives E_UNEXPECTED. The questions
// call this first, and GetTokenServiceURL relies on it when it uses m_channel without a check of
// its own.
HRESULT ServiceCatalogProxy::CheckReady() const {
  return m_url.Empty() || !m_channel ? E_UNEXPECTED : S_OK;
}

// Gets an empty message from one of two sources, then names its method and namespace. Parameters
// are left to the caller, who must write them between this call and Send.
HRESULT ServiceCatalogProxy::MakeRequest(Maker maker, const OLECHAR* method,
                                         BSTR messageNamespace,
                                         ComPtr<IRequestMessage>& outMessage) const {
  if (maker == Maker::Channel) {
    ComPtr<IRequestMessageChannel> channel = m_channel.TryAs<IRequestMessageChannel>();
    RETURN_HR_IF(E_NOINTERFACE, !channel);
    RETURN_IF_FAILED(channel->CreateRequestMessage(outMessage.Put()));
  } else {
    RETURN_IF_FAILED(BqCreateInstance(CLSID_CatalogRequestMessage, outMessage.Put()));
  }
  // A maker may report success and still hand out nothing; without this check the next line would
  // call through a null pointer.
  RETURN_HR_IF(E_FAIL, !outMessage);
  RETURN_IF_FAILED(outMessage->put_MethodName(InlineBstr(method).Get()));
  return outMessage->put_Namespace(messageNamespace);
}

// The returned code tells only how the sending went. A fault reported by the catalog lies inside
// the answer, where get_Result has to be asked for it.
HRESULT ServiceCatalogProxy::Send(IRequestMessage* message,
                                  ComPtr<IResponseMessage>& outAnswer) const {
  ComPtr<IRequestMessageChannel> channel = m_channel.TryAs<IRequestMessageChannel>();
  RETURN_HR_IF(E_NOINTERFACE, !channel);
  return channel->SendRequestMessage(m_url.Get(), message, outAnswer.Put());
}

HRESULT ServiceCatalogProxy::Ask(Maker maker, const OLECHAR* method, BSTR messageNamespace,
                                 ComPtr<IResponseMessage>& outAnswer) const {
  ComPtr<IRequestMessage> message;
  RETURN_IF_FAILED(MakeRequest(maker, method, messageNamespace, message));
  return Send(message.Get(), outAnswer);
}

// The answer's parameters after its result: a fault's error object becomes the thread's.
static HRESULT AnswerParameters(IResponseMessage* answer, ComPtr<IXMLSerializeData>& outData) {
  // Two results are at play: that of the get_Result call itself and the one it delivers, which is
  // the catalog's own verdict on the question.
  HRESULT result = S_OK;
  RETURN_IF_FAILED(answer->get_Result(&result));
  if (FAILED(result)) {
    // If the answer has no error object, the pointer stays null and SetErrorInfo clears the
    // thread's one, so an older error is not taken for this fault's.
    ComPtr<IErrorInfo> error;
    answer->get_ErrorInfo(error.Put());
    SetErrorInfo(0, error.Get());
    return result;
  }
  ComPtr<IXmlTypeResolver> types;
  RETURN_IF_FAILED(CreateLibraryXmlTypes(types.Put()));
  return answer->GetParameters(types.Get(), outData.Put());
}

// The index of answer element `name`: S_FALSE when the answer has none.
static HRESULT FindElement(IResponseMessage* answer, const OLECHAR* name,
                           ComPtr<IXMLSerializeData>& outData, LONG& outIndex) {
  // `outIndex` means something only when S_OK comes back, so callers compare with S_OK instead of
  // testing for failure.
  RETURN_IF_FAILED(AnswerParameters(answer, outData));
  return outData->Find(InlineBstr(name).Get(), &outIndex);
}

static HRESULT ReadAnswerText(IResponseMessage* answer, const OLECHAR* name, Bstr& outText) {
  ComPtr<IXMLSerializeData> data;
  LONG index = -1;
  const HRESULT found = FindElement(answer, name, data, index);
  // S_FALSE is a success code and would slip through RETURN_IF_FAILED, after which GetString would
  // be asked for index -1.
  if (found != S_OK) return found;
  return data->GetString(index, outText.Put());
}

HRESULT detail::ReadCatalogObject(IResponseMessage* answer, const OLECHAR* name,
                                  const OLECHAR* typeName, REFIID iid, void** outObject) {
  RETURN_IF_NULL_ARG(outObject);
  *outObject = nullptr;
  ComPtr<IXMLSerializeData> data;
  LONG index = -1;
  const HRESULT found = FindElement(answer, name, data, index);
  if (found != S_OK) return found;
  ComPtr<IUnknown> object;
  RETURN_IF_FAILED(
      data->GetObject(index, platform::c_bstr_xml_ns_quor, Bstr(typeName).Get(), object.Put()));
  RETURN_HR_IF(E_FAIL, !object);
  // Whatever code the interface query fails with, the caller sees E_FAIL.
  return SUCCEEDED(object->QueryInterface(iid, outObject)) ? S_OK : E_FAIL;
}

static HRESULT ReadDescriptions(IResponseMessage* answer,
                                IServiceDescriptionArray** outDescriptions) {
  return detail::ReadCatalogObject(answer, u"ServiceDescriptions", u"ArrayOfServiceDescription",
                                   IID_IServiceDescriptionArray,
                                   reinterpret_cast<void**>(outDescriptions));
}

HRESULT ServiceCatalogProxy::GetServiceDescriptions(IServiceDescriptionArray** outDescriptions) {
  RETURN_IF_NULL_ARG(outDescriptions);
  *outDescriptions = nullptr;
  RETURN_IF_FAILED(CheckReady());
  ComPtr<IResponseMessage> answer;
  RETURN_IF_FAILED(Ask(Maker::Channel, u"GetServiceDescriptions", m_namespace.Get(), answer));
  return ReadDescriptions(answer.Get(), outDescriptions);
}

// Both number questions go out in the 9.0 namespace whatever put_Namespace has set. `outValue` is
// written only on S_OK; with S_FALSE, for an answer without the element, it keeps what the caller
// had in it.
HRESULT ServiceCatalogProxy::AskNumber(const OLECHAR* method, const OLECHAR* element,
                                       NumberReading reading, LONG* outValue) const try {
  RETURN_IF_NULL_ARG(outValue);
  RETURN_IF_FAILED(CheckReady());
  ComPtr<IResponseMessage> answer;
  const InlineBstr oldestNamespace(c_xml_ns_quor_90);
  const HRESULT sent = Ask(Maker::CatalogMessage, method, oldestNamespace.Get(), answer);
  // This case has to come before the general failure check, which would otherwise return the
  // syntax error. The thread's error object is cleared because the question now counts as
  // answered.
  if (sent == E_XML_SYNTAX_ERROR) {
    // An endpoint that does not speak XML messages is a catalog of the oldest kind: version 1,
    // and SOAP (1) as its format.
    SetErrorInfo(0, nullptr);
    *outValue = 1;
    return S_OK;
  }
  RETURN_IF_FAILED(sent);
  Bstr text;
  const HRESULT read = ReadAnswerText(answer.Get(), element, text);
  if (read != S_OK) return read;
  // The reading works on a local value because ReadVersion may leave E_FAIL in its output when it
  // fails; the caller's variable is spared that.
  LONG value = 0;
  RETURN_IF_FAILED(reading(text.ToString(), value));
  *outValue = value;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// The mapping reports an unknown text through its return value, E_FAIL, so the number itself is
// compared. An unmapped text containing the enumeration name in any letter case becomes 8; any
// other unmapped text fails the question.
static HRESULT ReadVersion(const platform::String& text, LONG& outVersion) {
  outVersion = platform::XmlNamespaceUtil::MapStringToServerVersion(text.c_str());
  if (outVersion == E_FAIL) {
    RETURN_HR_IF(E_FAIL, !ContainsNoCase(text, kVersionEnumName));
    outVersion = kNewestMessageVersion;
  }
  return S_OK;
}

// A text that names no format leaves the choice to the connection: E_FAIL as the value.
static HRESULT ReadFormats(const platform::String& text, LONG& outFormats) {
  static constexpr struct {
    const OLECHAR* text;
    LONG format;
  } kFormats[] = {
      {u"quorServiceCatalogMessageFormatSoap", quorServiceCatalogMessageFormatSoap},
      {u"quorServiceCatalogMessageFormatBin", quorServiceCatalogMessageFormatBin},
      {u"quorServiceCatalogMessageFormatSoapOrBin", quorServiceCatalogMessageFormatSoapOrBin},
  };
  // Stays in place when no name matches, while the function still returns S_OK. Callers of
  // GetMessageFormats therefore have to look at the value as well as the result.
  outFormats = E_FAIL;
  // The names differ in more than letter case, so at most one matches.
  for (const auto& known : kFormats) {
    // The whole text is compared, since the Soap name is also the beginning of the SoapOrBin name:
    // a prefix search would stop at the first row for both.
    if (WideCompareNoCase(text.c_str(), known.text) == 0) {
      outFormats = known.format;
      break;
    }
  }
  return S_OK;
}

HRESULT ServiceCatalogProxy::GetMessageVersion(LONG* outVersion) {
  return AskNumber(u"GetMessageVersion", u"MessageVersion", &ReadVersion, outVersion);
}

HRESULT ServiceCatalogProxy::GetMessageFormats(LONG* outFormats) {
  return AskNumber(u"GetMessageFormats", u"MessageFormats", &ReadFormats, outFormats);
}

HRESULT ServiceCatalogProxy::GetServiceDescriptionsEx(BSTR folderName,
                                                      IServiceDescriptionArray** outDescriptions) {
  RETURN_IF_NULL_ARG(outDescriptions);
  *outDescriptions = nullptr;
  RETURN_IF_FAILED(CheckReady());
  // A 9.0 catalog has no folders: its root is asked.
  const bool oldest = WideCompareNoCase(m_namespace.Get() ? m_namespace.Get() : u"",
                                        c_xml_ns_quor_90) == 0;
  ComPtr<IRequestMessage> message;
  RETURN_IF_FAILED(MakeRequest(
      Maker::Channel, oldest ? u"GetServiceDescriptions" : u"GetServiceDescriptionsEx",
      m_namespace.Get(), message));
  // The folder parameter belongs to the Ex question alone; the root question sent to the oldest
  // catalogs goes out without parameters.
  if (!oldest) {
    ComPtr<IXMLSerializeData> parameters;
    RETURN_IF_FAILED(message->get_Parameters(parameters.Put()));
    RETURN_IF_FAILED(parameters->WriteString(Bstr(u"FolderName").Get(), folderName));
  }
  ComPtr<IResponseMessage> answer;
  RETURN_IF_FAILED(Send(message.Get(), answer));
  // The result is read here, ahead of ReadDescriptions, because a fault leads to a second question
  // instead of ending the call. A failed send has already returned above, so only a catalog that
  // answered is asked again.
  HRESULT result = S_OK;
  RETURN_IF_FAILED(answer->get_Result(&result));
  if (FAILED(result)) {
    // A catalog that refuses the folder question still answers for its root.
    RETURN_IF_FAILED(Ask(Maker::Channel, u"GetServiceDescriptions", m_namespace.Get(), answer));
  }
  // Reads whichever answer came last. If the root question was refused too, its fault and error
  // object are what the caller gets.
  return ReadDescriptions(answer.Get(), outDescriptions);
}

// The folder argument is not used: the question is sent without parameters.
HRESULT ServiceCatalogProxy::GetFolders(BSTR, IStringList** outFolders) {
  RETURN_IF_NULL_ARG(outFolders);
  *outFolders = nullptr;
  RETURN_IF_FAILED(CheckReady());
  ComPtr<IResponseMessage> answer;
  RETURN_IF_FAILED(Ask(Maker::Channel, u"GetFolders", m_namespace.Get(), answer));
  return detail::ReadCatalogObject(answer.Get(), u"FolderNames", u"ArrayOfString",
                                   IID_IStringList, reinterpret_cast<void**>(outFolders));
}

HRESULT ServiceCatalogProxy::RequiresTokens(VARIANT_BOOL* outRequires) {
  RETURN_IF_NULL_ARG(outRequires);
  RETURN_IF_FAILED(CheckReady());
  ComPtr<IResponseMessage> answer;
  RETURN_IF_FAILED(Ask(Maker::CatalogMessage, u"RequiresTokens", m_namespace.Get(), answer));
  ComPtr<IXMLSerializeData> data;
  LONG index = -1;
  const HRESULT found = FindElement(answer.Get(), u"Result", data, index);
  if (found != S_OK) return found;
  // Any nonzero value read here is handed out as VARIANT_TRUE, so a 1 becomes -1 and callers may
  // compare with the constant.
  VARIANT_BOOL required = VARIANT_FALSE;
  RETURN_IF_FAILED(data->GetBoolean(index, &required));
  *outRequires = required ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// The property `name` of the channel's set as a VT_BOOL: nullopt when missing or of another type.
static std::optional<bool> ReadFlag(IPropertySet* props, const OLECHAR* name) {
  // The type is matched strictly: a number 1 stored under the name counts as missing. The optional
  // keeps a missing flag apart from one set to false, a difference GetTokenServiceURL uses for
  // ANONYMOUS.
  Variant value;
  if (!props || FAILED(props->GetProperty(InlineBstr(name).Get(), value.Put())) ||
      value.vt != VT_BOOL) {
    return std::nullopt;
  }
  return value.boolVal != VARIANT_FALSE;
}

HRESULT ServiceCatalogProxy::GetTokenServiceURL(BSTR* outUrl) try {
  RETURN_IF_NULL_ARG(outUrl);
  RETURN_IF_FAILED(CheckReady());
  ComPtr<IRequestMessage> message;
  RETURN_IF_FAILED(
      MakeRequest(Maker::CatalogMessage, u"GetTokenServiceURL", m_namespace.Get(), message));
  ComPtr<IResponseMessage> answer;
  // The send's own result is not looked at: without an answer there is no URL.
  Send(message.Get(), answer);
  // A failed send thus ends as S_FALSE with `outUrl` untouched, not as an error.
  if (!answer) return S_FALSE;
  Bstr url;
  const HRESULT read = ReadAnswerText(answer.Get(), u"TokenServiceURL", url);
  if (read != S_OK) return read;
  std::u16string text(url.View());
  // An empty URL element skips the checks and the slash and is returned as an empty text with
  // S_OK.
  if (!text.empty()) {
    ComPtr<IPropertySet> props;
    // The result may be ignored because ReadFlag takes a null property set and reports its flags
    // as missing.
    m_channel->get_Properties(props.Put());
    // Credentials never go to a plain-http token service unless the caller allowed it; a
    // public key found over plain http waives nothing, as credentials are never encrypted.
    const bool secure = WideCompareNoCase(text.substr(0, 8).c_str(), u"https://") == 0;
    if (!secure) {
      const bool allowInsecure = ReadFlag(props.Get(), u"ALLOWINSECURETOKENURL").value_or(false);
      const std::optional<bool> anonymous = ReadFlag(props.Get(), u"ANONYMOUS");
      if (!allowInsecure && anonymous.has_value() && !*anonymous) {
        return ReportErrorFromResource(E_LTV_INSECURE_TOKENSERVICE_URL, kStringInsecureTokenUrl, 0,
                                       IID_IServiceCatalog3);
      }
    }
    if (text.size() >= 2 && text.back() != u'/') text += u'/';
  }
  *outUrl = Bstr(text).Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
