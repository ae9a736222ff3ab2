// RestServiceList: list entries made from the kept texts of a REST listing.
#include "connection/RestServiceList.h"

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationInfoImpl.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfigurationInfo.h"
#include "connection/RestServerInfo.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"

namespace ltv {

// A record is its texts in order: the name, the type (empty: the type of the record before, as
// a listing names few types), the URL (as the number of its leading bytes that it shares with
// the URL of the record before, then the rest: the URLs of a listing differ in their ends) and
// the capabilities. A number or the length of a text is written seven bits a byte, the high bit
// set on all but the last.
static void AppendNumber(std::string& bytes, std::size_t number) {
  while (number >= 0x80) {
    bytes += static_cast<char>(0x80 | (number & 0x7F));
    number >>= 7;
  }
  bytes += static_cast<char>(number);
}

static void AppendText(std::string& bytes, std::string_view text) {
  AppendNumber(bytes, text.size());
  bytes.append(text);
}

// The number at `offset` of `bytes`, moving `offset` past it; false past the end.
static bool ReadNumber(const std::string& bytes, std::size_t& offset, std::size_t& outNumber) {
  outNumber = 0;
  for (unsigned shift = 0;; shift += 7) {
    if (offset >= bytes.size() || shift > 35) return false;
    const auto byte = static_cast<unsigned char>(bytes[offset++]);
    outNumber |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return true;
  }
}

static bool ReadText(const std::string& bytes, std::size_t& offset, std::string_view& outText) {
  std::size_t length = 0;
  if (!ReadNumber(bytes, offset, length) || length > bytes.size() - offset) return false;
  outText = std::string_view(bytes).substr(offset, length);
  offset += length;
  return true;
}

void RestServiceList::Records::Append(std::string_view name, std::string_view type,
                                      std::string_view url, std::string_view capabilities) {
  AppendText(m_bytes, name);
  if (m_count > 0 && type == m_lastType) {
    AppendText(m_bytes, {});
  } else {
    AppendText(m_bytes, type);
    m_lastType.assign(type);
  }
  std::size_t shared = 0;
  while (shared < url.size() && shared < m_lastUrl.size() && url[shared] == m_lastUrl[shared]) {
    ++shared;
  }
  AppendNumber(m_bytes, shared);
  AppendText(m_bytes, url.substr(shared));
  m_lastUrl.assign(url);
  AppendText(m_bytes, capabilities);
  ++m_count;
}

void RestServiceList::Records::Clear() {
  std::string().swap(m_bytes);
  m_lastType.clear();
  m_lastUrl.clear();
  m_count = 0;
}

HRESULT RestServiceList::ReadRecord(Cursor& cursor, Bstr& name, Bstr& type, Bstr& url,
                                    Bstr& capabilities) const {
  const std::string& bytes = m_records.m_bytes;
  std::size_t offset = cursor.offset;
  std::string_view nameText, typeText, urlEnd, capabilitiesText;
  std::size_t shared = 0;
  RETURN_HR_IF(E_FAIL, !ReadText(bytes, offset, nameText) ||
                           !ReadText(bytes, offset, typeText) ||
                           !ReadNumber(bytes, offset, shared) || shared > cursor.url.size() ||
                           !ReadText(bytes, offset, urlEnd) ||
                           !ReadText(bytes, offset, capabilitiesText));
  cursor.url.resize(shared);
  cursor.url.append(urlEnd);
  name = Bstr::FromUtf8(nameText);
  if (!typeText.empty()) cursor.type = Bstr::FromUtf8(typeText);
  type = cursor.type;
  url = Bstr::FromUtf8(cursor.url);
  capabilities = Bstr::FromUtf8(capabilitiesText);
  RETURN_HR_IF(E_OUTOFMEMORY, !name.Get() || !type.Get() || !url.Get() || !capabilities.Get());
  cursor.offset = offset;
  return S_OK;
}

HRESULT RestServiceList::NextTexts(Bstr& name, Bstr& type, Bstr& url, Bstr& capabilities) try {
  if (m_cursor.offset >= m_records.m_bytes.size()) return S_FALSE;
  return ReadRecord(m_cursor, name, type, url, capabilities);
} catch (...) {
  return HresultFromCaughtException();
}

// A spatial-data-server list entry of one service's texts.
static HRESULT MakeEntry(const Bstr& name, const Bstr& type, const Bstr& url,
                         const Bstr& capabilities, IServerObjectConfigurationInfo** outItem) {
  ComPtr<IVDPServerObjectConfigurationInfo> entry;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_VDPServerObjectConfigurationInfo, nullptr,
                                    kConnectionCreateContext,
                                    IidOf<IVDPServerObjectConfigurationInfo>(), entry.PutVoid()));
  const ComPtr<IServerObjectConfigurationInfoImpl> impl =
      entry.TryAs<IServerObjectConfigurationInfoImpl>();
  RETURN_HR_IF(E_FAIL, !impl);
  // The texts were checked when the listing was read: an entry holds them all.
  RETURN_IF_FAILED(entry->put_Name(name.Get()));
  RETURN_IF_FAILED(entry->put_TypeName(type.Get()));
  RETURN_IF_FAILED(impl->put_URL(url.Get()));
  ComPtr<IPropertySet> info;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PropertySet, nullptr, kConnectionCreateContext,
                                    IidOf<IPropertySet>(), info.PutVoid()));
  RETURN_IF_FAILED(info->SetProperty(InlineBstr(u"WebCapabilities").Get(),
                                     Variant::FromString(capabilities.Get())));
  RETURN_IF_FAILED(entry->put_Info(info.Get()));
  return entry.As(outItem);
}

HRESULT RestServiceList::Next(IServerObjectConfigurationInfo** outItem) try {
  RETURN_IF_NULL_ARG(outItem);
  *outItem = nullptr;
  if (m_cursor.offset >= m_records.m_bytes.size()) return S_FALSE;
  // A service that cannot be handed out stays the next one.
  Cursor cursor = m_cursor;
  Bstr name, type, url, capabilities;
  RETURN_IF_FAILED(ReadRecord(cursor, name, type, url, capabilities));
  RETURN_IF_FAILED(MakeEntry(name, type, url, capabilities, outItem));
  m_cursor = std::move(cursor);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT RestServiceList::Reset() {
  m_cursor = Cursor{};
  return S_OK;
}

HRESULT RestServiceList::Count(LONG* outCount) {
  RETURN_IF_NULL_ARG(outCount);
  *outCount = m_records.Count();
  return S_OK;
}

}  // namespace ltv
