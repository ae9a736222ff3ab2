// XmlReader: attaching to a stream and moving through the element tree.
#include "platform/xml/XmlReader.h"

#include <limits>
#include <new>

#include "platform/com/ComApi.h"
#include "platform/data/IStream.h"
#include "platform/data/PersistHolders.h"
#include "platform/xml/XmlStream.h"

namespace ltv::platform::xml {

// Reads a parsed element tree through a cursor, a path of steps that each hold a parent node and a
// child index; the bottom step has a null parent and stands for the document element. SetInput
// obtains the tree and resets the path, and with an empty path the moves and getters return
// E_UNEXPECTED. Entering pushes a step, leaving pops one and moving to a sibling advances the last
// index, while the getters resolve the path through CurrentNode. Steps are raw pointers into the
// tree, valid only while m_document keeps it alive.
HRESULT CopyToBstr(std::u16string_view text, BSTR* outText) {
  *outText = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  // Empty text still yields a non-null, zero-length BSTR, so null here means the allocation
  // failed.
  return *outText ? S_OK : E_OUTOFMEMORY;
}

XmlReader* XmlReader::FromUnknown(IUnknown* unknown) {
  if (!unknown) return nullptr;
  IXmlReader* self = nullptr;
  // QueryExtraInterface answers this IID with the object's own IXmlReader pointer, which the
  // downcast below relies on.
  if (FAILED(unknown->QueryInterface(kIidXmlReaderObject, reinterpret_cast<void**>(&self)))) {
    return nullptr;
  }
  self->Release();  // the caller keeps its own reference
  return static_cast<XmlReader*>(self);
}

bool XmlReader::QueryExtraInterface(REFIID iid, void** outObject) {
  if (iid != kIidXmlReaderObject) return false;
  *outObject = static_cast<IXmlReader*>(this);
  return true;
}

// Reads a foreign stream from its seek pointer to its end.
static HRESULT ReadAll(IStream* stream, std::string& outBytes) {
  char buffer[65536];
  for (;;) {
    ULONG read = 0;
    const HRESULT hr = stream->Read(buffer, sizeof buffer, &read);
    if (FAILED(hr)) return hr;
    // Checked before appending, so the gathered text never passes the limit; exactly
    // kMaxDocumentBytes is still accepted.
    if (outBytes.size() + read > kMaxDocumentBytes) return E_INVALIDARG;
    outBytes.append(buffer, read);
    // Only a read of zero bytes ends the loop; a short read just leads to another.
    if (read == 0) return S_OK;
  }
}

HRESULT XmlReader::SetInput(IUnknown* stream) try {
  if (!stream) return E_POINTER;
  std::shared_ptr<const XmlNode> document;
  if (XmlStream* xmlStream = XmlStream::FromUnknown(stream)) {
    if (const HRESULT hr = xmlStream->Document(document); FAILED(hr)) return hr;
  } else {
    persist::Ref<IStream> bytes;
    if (FAILED(stream->QueryInterface(IID_IStream, bytes.PutVoid()))) return E_NOINTERFACE;
    std::string text;
    if (const HRESULT hr = ReadAll(bytes.Get(), text); FAILED(hr)) return hr;
    if (const HRESULT hr = ParseDocument(text, document); FAILED(hr)) return hr;
  }
  // Failures above return before this point and leave the previous document and position intact.
  // The path is reset with the tree because its old steps point into the old one.
  m_document = std::move(document);
  m_path.assign(1, Step{nullptr, 0});
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

const XmlNode* XmlReader::CurrentNode() const {
  if (m_path.empty()) return nullptr;
  const Step& step = m_path.back();
  // After entering the document element and moving on once, the last step is {document element,
  // 1}, which gives its children[1].
  return step.parent ? &step.parent->children[step.index] : m_document.get();
}

HRESULT XmlReader::EnterElement() try {
  const XmlNode* node = CurrentNode();
  if (!node) return E_UNEXPECTED;
  // Refusing a childless element keeps index 0 of the new step valid for CurrentNode.
  if (node->children.empty()) return E_FAIL;
  m_path.push_back(Step{node, 0});
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlReader::LeaveElement() {
  if (m_path.empty()) return E_UNEXPECTED;
  if (m_path.size() == 1) return E_FAIL;
  m_path.pop_back();
  return S_OK;
}

HRESULT XmlReader::GetName(BSTR* outName) {
  if (!outName) return E_POINTER;
  *outName = nullptr;
  const XmlNode* node = CurrentNode();
  if (!node) return E_UNEXPECTED;
  return CopyToBstr(node->name, outName);
}

HRESULT XmlReader::MoveToNextSibling() {
  if (m_path.empty()) return E_UNEXPECTED;
  Step& step = m_path.back();
  // With three children, index 2 gives 3 >= 3, so the cursor stays on the last one. S_FALSE passes
  // SUCCEEDED, so loops must compare with S_OK.
  if (!step.parent || step.index + 1 >= step.parent->children.size()) return S_FALSE;
  ++step.index;
  return S_OK;
}

HRESULT XmlReader::HasChildElements(VARIANT_BOOL* outHasChildren) {
  if (!outHasChildren) return E_POINTER;
  *outHasChildren = VARIANT_FALSE;
  const XmlNode* node = CurrentNode();
  if (!node) return E_UNEXPECTED;
  *outHasChildren = node->children.empty() ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

HRESULT XmlReader::GetText(BSTR* outText) {
  if (!outText) return E_POINTER;
  *outText = nullptr;
  const XmlNode* node = CurrentNode();
  if (!node) return E_UNEXPECTED;
  return CopyToBstr(node->text, outText);
}

HRESULT XmlReader::GetInteger(LONG* outValue) {
  if (!outValue) return E_POINTER;
  *outValue = 0;
  const XmlNode* node = CurrentNode();
  if (!node) return E_UNEXPECTED;
  const auto value = ParseInt64(node->text);
  if (!value) return DISP_E_TYPEMISMATCH;
  // With a 32-bit LONG, 2147483648 parses but is reported as overflow, and the output stays 0.
  if (*value < std::numeric_limits<LONG>::min() || *value > std::numeric_limits<LONG>::max()) {
    return DISP_E_OVERFLOW;
  }
  *outValue = static_cast<LONG>(*value);
  return S_OK;
}

HRESULT XmlReader::GetDouble(double* outValue) {
  if (!outValue) return E_POINTER;
  *outValue = 0;
  const XmlNode* node = CurrentNode();
  if (!node) return E_UNEXPECTED;
  const auto value = ParseDouble(node->text);
  if (!value) return DISP_E_TYPEMISMATCH;
  *outValue = *value;
  return S_OK;
}

HRESULT XmlReader::GetAttribute(BSTR name, BSTR* outValue) {
  if (!outValue || !name) return E_POINTER;
  *outValue = nullptr;
  const XmlNode* node = CurrentNode();
  if (!node) return E_UNEXPECTED;
  const std::u16string* value = node->Attribute(name);
  // A missing attribute gives S_FALSE and null, an empty one S_OK and an empty BSTR.
  return value ? CopyToBstr(*value, outValue) : S_FALSE;
}

HRESULT XmlReader::Current(std::shared_ptr<const XmlNode>& outDocument,
                           const XmlNode*& outNode) const {
  outNode = CurrentNode();
  if (!outNode) return E_UNEXPECTED;
  // Sharing ownership keeps outNode valid even after this reader is given another input.
  outDocument = m_document;
  return S_OK;
}

}  // namespace ltv::platform::xml
