// XmlStream: an XML document in memory, its UTF-8 bytes also reachable through IStream.
#pragma once

#include <memory>
#include <string>

#include "platform/com/ComponentObject.h"
#include "platform/data/IStream.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/XmlNode.h"

namespace ltv::platform::xml {

// Answered only by XmlStream: the reader and writer of this folder reach the object through it.
inline constexpr IID kIidXmlStreamObject = {
    0x3E0F4C51, 0x9B2D, 0x4B8E, {0x8F, 0x1A, 0x52, 0x6D, 0x0B, 0x7C, 0x33, 0x91}};

// The document's bytes and, once parsed, its element tree; one seek pointer for IStream.
class XmlStream final : public ComponentObject<XmlStream, IXmlStream, IStream> {
 public:
  XmlStream() = default;
  // The stream behind `unknown` when it is an XmlStream (borrowed), else NULL.
  static XmlStream* FromUnknown(IUnknown* unknown);
  bool QueryExtraInterface(REFIID iid, void** outObject);

  // IXmlStream
  HRESULT LoadFromText(BSTR xml) override;
  HRESULT LoadFromFile(BSTR path) override;
  HRESULT SaveToText(BSTR* outXml) override;
  HRESULT Reset() override;
  HRESULT SaveToFile(BSTR path) override;

  // IStream
  HRESULT Read(void* buffer, ULONG byteCount, ULONG* outRead) override;
  HRESULT Write(const void* data, ULONG byteCount, ULONG* outWritten) override;
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* outPosition) override;
  HRESULT SetSize(ULARGE_INTEGER newSize) override;
  HRESULT CopyTo(IStream* target, ULARGE_INTEGER byteCount, ULARGE_INTEGER* outRead,
                 ULARGE_INTEGER* outWritten) override;
  HRESULT Commit(DWORD flags) override;
  HRESULT Revert() override;
  HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER byteCount, DWORD lockType) override;
  HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER byteCount, DWORD lockType) override;
  HRESULT Stat(STATSTG* outStat, DWORD flags) override;
  HRESULT Clone(IStream** outCopy) override;

  // For the writer: empties the document, then appends text.
  void Clear();
  void Append(const std::string& utf8);
  // For the reader: the parsed document (parsing the bytes when they changed).
  HRESULT Document(std::shared_ptr<const XmlNode>& outRoot);

 private:
  friend class ComponentObject<XmlStream, IXmlStream, IStream>;
  ~XmlStream() override = default;
  HRESULT LoadBytes(std::string bytes);

  std::string m_bytes;
  std::shared_ptr<const XmlNode> m_tree;  // NULL when the bytes changed since the last parse
  ULONGLONG m_position = 0;
};

}  // namespace ltv::platform::xml
