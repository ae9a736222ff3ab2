// CatalogRequestMessage and the answer messages: SOAP 1.1 envelopes written and read.
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/core/String.h"
#include "platform/data/PersistHolders.h"
#include "platform/xml/CatalogMessages.h"
#include "platform/xml/IRequestMessage.h"
#include "platform/xml/XmlComponents.h"
#include "platform/xml/XmlNode.h"
#include "platform/xml/XmlReader.h"
#include "platform/xml/XmlSerializeData.h"

namespace ltv::platform {

using xml::XmlNode;

// Builds SOAP request envelopes and turns answer envelopes into message objects. A request
// collects a method name, a namespace and a parameter tree, and is serialized only when its text
// is asked for. Both entry points for answers, UTF-16 and UTF-8, end in ReadResponseDocument,
// which checks the envelope and takes the first element of its body either as a fault or as the
// response whose parameters can then be read. Serialization works in UTF-8; the BSTR forms are
// conversions around it. Failed allocations come back as E_OUTOFMEMORY at the interface.
static constexpr std::u16string_view kSoapNamespace = u"http://schemas.xmlsoap.org/soap/envelope/";
// Leaves Envelope and Body open; kEnvelopeTail closes them in reverse order with the same soap
// prefix, so the two strings must be changed together.
static constexpr const char* kEnvelopeHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>";
static constexpr const char* kEnvelopeTail = "</soap:Body></soap:Envelope>";
// The simple types of XML Schema that an answer may name on a value element (xsi:type).
static constexpr std::u16string_view kSimpleTypes[] = {
    u"string", u"boolean", u"int",   u"long",     u"short", u"byte",
    u"double", u"float",   u"dateTime", u"decimal", u"unsignedInt", u"base64Binary"};

// Takes the length from the BSTR, not from a terminator, and treats NULL as empty. The view
// borrows the string and must not outlive it.
static std::u16string_view View(BSTR text) {
  return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

// One element and its children as UTF-8, names as written (they are XML names), texts escaped.
static void AppendElement(std::string& out, const XmlNode& element) {
  const std::string name = Utf16ToUtf8(element.name);
  out += '<';
  out += name;
  for (const auto& [key, value] : element.attributes) {
    out += ' ';
    out += Utf16ToUtf8(key);
    out += "=\"";
    // The flag is true for attribute values, which stand inside double quotes, and false for
    // element text.
    xml::AppendEscaped(out, value, true);
    out += '"';
  }
  out += '>';
  // Text is written for elements without children only; an element that has children loses its own
  // text.
  if (element.children.empty()) {
    xml::AppendEscaped(out, element.text, false);
  } else {
    for (const XmlNode& child : element.children) AppendElement(out, child);
  }
  out += "</";
  out += name;
  out += '>';
}

namespace {

// A request: the method element in its namespace, with the parameters as its children.
class CatalogRequestMessage final : public ComponentObject<CatalogRequestMessage, IRequestMessage> {
 public:
  CatalogRequestMessage()
      : m_parameters(new xml::XmlSerializeData(std::make_shared<xml::SerializeContext>())) {}

  // Stores the name unchecked; MessageUtf8 validates it when the envelope is built. NULL clears
  // it.
  HRESULT put_MethodName(BSTR methodName) override try {
    m_method.assign(View(methodName));
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  HRESULT put_Namespace(BSTR messageNamespace) override try {
    m_namespace.assign(View(messageNamespace));
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  HRESULT get_Parameters(IXMLSerializeData** outParameters) override {
    if (!outParameters) return E_POINTER;
    // The caller gets its own reference to the one parameter object of this request. Values
    // written through it later still reach the message, because the tree is read when the text is
    // built.
    m_parameters->AddRef();
    *outParameters = m_parameters;
    return S_OK;
  }
  HRESULT get_MessageText(BSTR* outText) override try {
    if (!outText) return E_POINTER;
    *outText = nullptr;
    std::string text;
    if (const HRESULT hr = MessageUtf8(text); FAILED(hr)) return hr;
    return xml::CopyToBstr(Utf8ToUtf16(text), outText);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  // The envelope as UTF-8: the method element (its parameters' attributes and text replaced by
  // the namespace declaration) inside the SOAP body.
  HRESULT MessageUtf8(std::string& outText) const {
    // The method name goes into the markup unescaped, so it must be a valid XML name. The
    // namespace is escaped, but may hold only characters that XML text allows.
    if (!xml::IsXmlName(m_method) || !xml::IsXmlText(m_namespace)) return E_INVALIDARG;
    const XmlNode& parameters = m_parameters->Written();
    // Method "GetItem" with namespace "urn:x" gives <m:GetItem xmlns:m="urn:x">, and without a
    // namespace plain <GetItem>. The declaration binds a prefix rather than the default namespace,
    // so unprefixed parameter elements do not inherit it.
    const std::string name = Utf16ToUtf8(m_namespace.empty() ? m_method : u"m:" + m_method);
    outText = kEnvelopeHead;
    outText += '<';
    outText += name;
    if (!m_namespace.empty()) {
      outText += " xmlns:m=\"";
      xml::AppendEscaped(outText, m_namespace, true);
      outText += '"';
    }
    outText += '>';
    for (const XmlNode& child : parameters.children) AppendElement(outText, child);
    outText += "</";
    outText += name;
    outText += '>';
    outText += kEnvelopeTail;
    return S_OK;
  }

  // Answers a private id by which CatalogMessageUtf8 recognises this class among implementations
  // of IRequestMessage. The pointer stored must be an IRequestMessage*, since that is what the
  // caller casts down from.
  bool QueryExtraInterface(REFIID iid, void** outObject) {
    if (iid != kIidCatalogRequestMessageObject) return false;
    *outObject = static_cast<IRequestMessage*>(this);
    return true;
  }

 private:
  friend class ComponentObject<CatalogRequestMessage, IRequestMessage>;
  ~CatalogRequestMessage() override { m_parameters->Release(); }

  std::u16string m_method;
  std::u16string m_namespace;
  xml::XmlSerializeData* m_parameters;  // owned: one reference
};

// An answer or a fault read from an envelope.
class ResponseMessage final : public ComponentObject<ResponseMessage, IResponseMessage> {
 public:
  HRESULT m_result = S_OK;
  std::u16string m_faultText;
  // Must be set before the object is handed out, because GetParameters dereferences it.
  // ReadResponseDocument gives faults an empty element for this reason.
  std::shared_ptr<const XmlNode> m_response;  // the body's response element

  HRESULT get_Result(HRESULT* outResult) override {
    if (!outResult) return E_POINTER;
    *outResult = m_result;
    return S_OK;
  }
  HRESULT get_ErrorInfo(IErrorInfo** outError) override {
    if (!outError) return E_POINTER;
    *outError = nullptr;
    // A successful answer has no error object: the call returns S_OK and leaves the output NULL.
    if (SUCCEEDED(m_result)) return S_OK;
    persist::Ref<ICreateErrorInfo> creator;
    HRESULT hr = CreateErrorInfo(creator.Put());
    if (FAILED(hr)) return hr;
    creator->SetGUID(IID_IResponseMessage);
    creator->SetSource(const_cast<LPOLESTR>(u"HttpRequester"));
    creator->SetDescription(const_cast<LPOLESTR>(m_faultText.c_str()));
    return creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(outError));
  }
  HRESULT GetParameters(IXmlTypeResolver* types, IXMLSerializeData** outParameters) override try {
    if (!outParameters) return E_POINTER;
    *outParameters = nullptr;
    // Each call makes a new context and a new reader over the same shared tree, so one caller's
    // resolver does not affect another's.
    auto context = std::make_shared<xml::SerializeContext>();
    context->resolver = persist::Ref<IXmlTypeResolver>(types);
    context->documentNamespace = m_response->Namespace();
    *outParameters = new xml::XmlSerializeData(context, m_response, m_response.get());
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

 private:
  friend class ComponentObject<ResponseMessage, IResponseMessage>;
  ~ResponseMessage() override = default;
};

}  // namespace

// Matches name and namespace together, so a Body element from another namespace is not taken. The
// result points into `parent` and is valid only while its children stay unchanged.
static XmlNode* SoapChild(XmlNode& parent, std::u16string_view name) {
  for (XmlNode& child : parent.children) {
    if (child.name == name && child.Namespace() == kSoapNamespace) return &child;
  }
  return nullptr;
}

// The answer's own type marks: xsi:type keeps its local name for objects and goes for values.
static void NormalizeTypes(XmlNode& element) {
  for (auto it = element.attributes.begin(); it != element.attributes.end(); ++it) {
    if (it->first != xml::kTypeAttribute) continue;
    const std::size_t colon = it->second.rfind(u':');
    // Cuts the prefix: "xsd:int" becomes "int", which is a simple type, so the attribute is
    // removed; "ns1:Item" becomes "Item" and stays as the object's type name.
    if (colon != std::u16string::npos) it->second.erase(0, colon + 1);
    for (std::u16string_view simple : kSimpleTypes) {
      if (it->second == simple) {
        // Erasing invalidates the iterator. The break here and the one after the inner loop leave
        // before it is used again.
        element.attributes.erase(it);
        break;
      }
    }
    break;
  }
  for (XmlNode& child : element.children) NormalizeTypes(child);
}

// Returns S_FALSE and writes nothing when the message is NULL or of another class. S_FALSE passes
// SUCCEEDED, so callers have to compare for it explicitly.
HRESULT CatalogMessageUtf8(IRequestMessage* message, std::string& outText) try {
  IRequestMessage* own = nullptr;
  if (!message ||
      FAILED(message->QueryInterface(kIidCatalogRequestMessageObject,
                                     reinterpret_cast<void**>(&own)))) {
    return S_FALSE;
  }
  own->Release();  // the caller keeps its own reference
  // The downcast relies on the private id having been answered by CatalogRequestMessage.
  return static_cast<CatalogRequestMessage*>(own)->MessageUtf8(outText);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// Reads the UTF-8 document of an answer whose text is `units` UTF-16 units long.
static HRESULT ReadResponseDocument(std::string_view bytes, std::size_t units,
                                    IResponseMessage** outAnswer) {
  if (!outAnswer) return E_POINTER;
  *outAnswer = nullptr;
  // The limit is in bytes of UTF-16, two per unit: a limit of 1000 bytes would admit 500 units.
  // The count comes in separately because the UTF-8 length differs; "é" is one unit but two bytes.
  if (units > kMaxMessageBytes / 2) return E_INVALIDARG;
  std::shared_ptr<XmlNode> document;
  if (FAILED(xml::ParseDocument(bytes, document))) return E_XML_SYNTAX_ERROR;
  if (document->name != u"Envelope" || document->Namespace() != kSoapNamespace) {
    return E_XML_SYNTAX_ERROR;
  }
  XmlNode* body = SoapChild(*document, u"Body");
  // Only the first child of the body is read, so there must be at least one; any further ones are
  // ignored.
  if (!body || body->children.empty()) return E_XML_SYNTAX_ERROR;
  // The document is this reader's own: the answer keeps it and points at its response element.
  XmlNode& first = body->children.front();
  persist::Ref<IResponseMessage> answer;
  HRESULT hr = CreateComponent<ResponseMessage>(IID_IResponseMessage, answer.PutVoid());
  if (FAILED(hr)) return hr;
  auto* message = static_cast<ResponseMessage*>(answer.Get());
  if (first.name == u"Fault" && first.Namespace() == kSoapNamespace) {
    message->m_result = E_FAIL;
    // faultstring is matched by name alone, and if it occurs more than once the last one counts.
    for (const XmlNode& child : first.children) {
      if (child.name == u"faultstring") message->m_faultText = child.text;
    }
    // Ensures that the error object made by get_ErrorInfo has a description.
    if (message->m_faultText.empty()) message->m_faultText = u"The server answered with a fault.";
    message->m_response = std::make_shared<XmlNode>();
  } else {
    NormalizeTypes(first);
    // The pointer shares ownership of the whole document but points at the response element inside
    // it. Moving `document` transfers ownership without moving the nodes, so `first` stays valid.
    message->m_response = std::shared_ptr<const XmlNode>(std::move(document), &first);
  }
  *outAnswer = answer.Detach();
  return S_OK;
}

HRESULT ReadResponseMessage(BSTR text, IResponseMessage** outAnswer) try {
  if (!outAnswer) return E_POINTER;
  *outAnswer = nullptr;
  // Checked before the conversion, so an oversized text is refused without being copied.
  if (SysStringLen(text) > kMaxMessageBytes / 2) return E_INVALIDARG;
  return ReadResponseDocument(Utf16ToUtf8(View(text)), SysStringLen(text), outAnswer);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT ReadResponseMessageUtf8(std::string_view bytes, IResponseMessage** outAnswer) try {
  if (!outAnswer) return E_POINTER;
  *outAnswer = nullptr;
  // The same document the UTF-16 form of the bytes would give: well-formed UTF-8 as it is,
  // anything else with its broken sequences replaced.
  if (const std::optional<std::size_t> units = Utf16LengthOfUtf8(bytes)) {
    return ReadResponseDocument(bytes, *units, outAnswer);
  }
  // Decoding and encoding again yields well-formed UTF-8 for the parser. The size check between
  // the two steps spares the second conversion for a text that is too long.
  const std::u16string text = Utf8ToUtf16(bytes);
  if (text.size() > kMaxMessageBytes / 2) return E_INVALIDARG;
  return ReadResponseDocument(Utf16ToUtf8(text), text.size(), outAnswer);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

IClassFactory* CatalogRequestMessageFactory() {
  return ComponentFactory<CatalogRequestMessage>::Get();
}

}  // namespace ltv::platform
