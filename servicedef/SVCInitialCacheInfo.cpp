// SVCInitialCacheInfo: the tile count's text form, the XML form and copy.
#include "servicedef/SVCInitialCacheInfo.h"

#include <cwctype>
#include <limits>
#include <string>

namespace ltv {

namespace {

// Leading white space and a sign, then digits up to the first other character; no digits give
// 0. A value past the 64-bit range stops at its limit instead of overflowing.
LONGLONG ParseInt64(std::u16string_view text) {
  std::size_t at = 0;
  while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at]))) ++at;
  bool negative = false;
  // One sign at most is consumed; a second one ends the number, so "--5" gives 0.
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  constexpr ULONGLONG kMax = static_cast<ULONGLONG>(std::numeric_limits<LONGLONG>::max());
  // The magnitude is gathered unsigned because the negative range reaches one further:
  // 9223372036854775808 after a minus, 9223372036854775807 otherwise.
  const ULONGLONG limit = negative ? kMax + 1 : kMax;
  ULONGLONG value = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    const ULONGLONG digit = static_cast<ULONGLONG>(text[at] - u'0');
    // Dividing the limit first keeps the multiplication from wrapping. Without a minus,
    // 922337203685477580 followed by 7 still fits exactly, but followed by 8 the quotient drops to
    // 922337203685477579 and value becomes the limit; further digits leave it there.
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  if (!negative) return static_cast<LONGLONG>(value);
  // The magnitude 2^63 has no positive LONGLONG, so the minimum is returned directly instead of by
  // negation.
  return value == kMax + 1 ? std::numeric_limits<LONGLONG>::min() : -static_cast<LONGLONG>(value);
}

}  // namespace

HRESULT SVCInitialCacheInfo::get_NumberOfTilesText(BSTR* outValue) try {
  RETURN_IF_NULL_ARG(outValue);
  // to_string gives only ASCII digits and perhaps a minus, so widening char by char loses nothing.
  const std::string digits = std::to_string(m_numberOfTiles);
  *outValue = Bstr(std::u16string(digits.begin(), digits.end())).Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCInitialCacheInfo::put_NumberOfTilesText(BSTR value) {
  // The length comes from the BSTR itself, not from a terminator. NULL gives 0 and "12abc" gives
  // 12; no text is reported as an error.
  m_numberOfTiles = value ? ParseInt64(std::u16string_view(value, SysStringLen(value))) : 0;
  return S_OK;
}

HRESULT SVCInitialCacheInfo::put_NumberOfTiles(LONGLONG value) {
  RETURN_HR_IF(E_INVALIDARG, value < 0);
  m_numberOfTiles = value;
  return S_OK;
}

HRESULT SVCInitialCacheInfo::Serialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementWriter out(data, GetClassName());
  out.Integer(u"LevelID", m_levelId);
  out.Double(u"Scale", m_scale);
  out.Double(u"Size", m_size);
  out.Flag(u"IsStatisticalEstimate", m_isStatisticalEstimate);
  Bstr tiles;
  get_NumberOfTilesText(tiles.Put());
  out.Text(u"NumberOfTiles", tiles);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCInitialCacheInfo::Deserialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementReader in(data);
  RETURN_IF_FAILED(in.Integer(u"LevelID", m_levelId));
  RETURN_IF_FAILED(in.Double(u"Scale", m_scale));
  RETURN_IF_FAILED(in.Double(u"Size", m_size));
  RETURN_IF_FAILED(in.Flag(u"IsStatisticalEstimate", m_isStatisticalEstimate));
  LONG index = -1;
  // A document without the element leaves the current count alone.
  if (in.Find(u"NumberOfTiles", index) == S_OK) {
    Bstr tiles;
    RETURN_IF_FAILED(data->GetString(index, tiles.Put()));
    RETURN_IF_FAILED(put_NumberOfTilesText(tiles.Get()));
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCInitialCacheInfo::CopyInto(SVCInitialCacheInfo& copy) const {
  copy.m_levelId = m_levelId;
  copy.m_scale = m_scale;
  copy.m_size = m_size;
  copy.m_isStatisticalEstimate = m_isStatisticalEstimate;
  copy.m_numberOfTiles = m_numberOfTiles;
  return S_OK;
}

}  // namespace ltv
