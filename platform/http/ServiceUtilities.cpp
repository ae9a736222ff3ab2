// ServiceUtilities.
#include "platform/http/ServiceUtilities.h"

#include "platform/com/ComponentObject.h"
#include "platform/core/HxCoreUtil.h"
#include "platform/core/String.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/BodySource.h"
#include "platform/http/HttpHolders.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace ltv::platform::ServiceUtilities {

// The service type names, indexed by their quorSVCServiceType value.
static constexpr const char16_t* kServiceTypeNames[] = {
    u"GeocodeServer", u"GeoDataServer", u"GeometryService", u"GlobeServer",
    u"GPServer",      u"ImageServer",   u"MapServer",       u"SearchServer",
    u"FeatureServer", u"TaskDeskService", u"SceneServer",
};
// Derived from the table, so a new name extends both lookups. Names must be added at the end, as
// their positions are the type values.
static constexpr LONG kServiceTypeCount = static_cast<LONG>(std::size(kServiceTypeNames));

// A value outside the table gives an empty text, not an error: 6 gives "MapServer", 11 gives an
// empty text.
std::u16string ToString(LONG serviceType) {
  if (serviceType < 0 || serviceType >= kServiceTypeCount) return {};
  return kServiceTypeNames[serviceType];
}

namespace {

// All three members are views into the parsed connection string, so that string must outlive the
// pairs.
struct ConnectionPair {
  std::u16string_view key;  // trimmed
  std::u16string_view value;  // trimmed
  std::u16string_view text;  // the pair as written
};

}  // namespace

static std::u16string_view TrimBlanks(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

// Comparing sizes first rejects most differences without allocating. The copies are needed because
// the comparison takes null-terminated texts and a view need not end in a null.
static bool SameNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && WideCompareNoCaseN(std::u16string(a).c_str(),
                                                    std::u16string(b).c_str(), a.size()) == 0;
}

// Keys must already be trimmed, as ConnectionPairs() delivers them; letter case does not matter.
static bool IsCredentialKey(std::u16string_view key) {
  for (const char16_t* credential : {u"PASSWORD", u"PWD", u"ENCRYPTED_PASSWORD"}) {
    if (SameNoCase(key, credential)) return true;
  }
  return false;
}

// The non-empty pairs of a connection string in their order.
static std::vector<ConnectionPair> ConnectionPairs(std::u16string_view text) {
  std::vector<ConnectionPair> pairs;
  std::size_t start = 0;
  // With no further semicolon, `end` is the text size and `start` moves one past it, which ends
  // the loop. The "<=" permits a last empty piece after a trailing semicolon, and that piece is
  // then skipped as blank.
  while (start <= text.size()) {
    std::size_t end = text.find(u';', start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view pair = text.substr(start, end - start);
    if (!TrimBlanks(pair).empty()) {
      // A piece without '=' becomes a key with an empty value: substr(0, npos) takes it whole.
      const std::size_t equals = pair.find(u'=');
      pairs.push_back({TrimBlanks(pair.substr(0, equals)),
                       equals == std::u16string_view::npos ? std::u16string_view()
                                                           : TrimBlanks(pair.substr(equals + 1)),
                       pair});
    }
    start = end + 1;
  }
  return pairs;
}

// Removes the password pairs and joins the others as originally written, inner blanks included.
// "SERVER=a; PWD=x;;USER=b" becomes "SERVER=a;USER=b": empty pieces vanish as well.
std::u16string RemoveConnectionStringCredentials(std::u16string_view text) {
  std::u16string result;
  for (const ConnectionPair& pair : ConnectionPairs(text)) {
    if (IsCredentialKey(pair.key)) continue;
    if (!result.empty()) result += u';';
    result += pair.text;
  }
  return result;
}

// Compares two connection strings regardless of pair order, key case and passwords.
// "SERVER=a;USER=b;PWD=x" equals "user=b;server=a". The flag decides only whether values may
// differ in case.
static bool SameConnection(std::u16string_view a, std::u16string_view b, bool valuesIgnoreCase) {
  // The pairs that count: no password, and each key once, with its first value.
  auto comparable = [](std::u16string_view text) {
    std::vector<ConnectionPair> pairs;
    for (const ConnectionPair& pair : ConnectionPairs(text)) {
      if (IsCredentialKey(pair.key)) continue;
      const bool seen = std::any_of(pairs.begin(), pairs.end(), [&](const ConnectionPair& earlier) {
        return SameNoCase(earlier.key, pair.key);
      });
      if (!seen) pairs.push_back(pair);
    }
    return pairs;
  };
  const std::vector<ConnectionPair> left = comparable(a);
  const std::vector<ConnectionPair> right = comparable(b);
  // Two strings without any comparable pair are not the same connection. As keys are unique on
  // each side, equal counts make it enough to look up every left key on the right.
  if (left.empty() || left.size() != right.size()) return false;
  for (const ConnectionPair& pair : left) {
    const auto match = std::find_if(right.begin(), right.end(), [&](const ConnectionPair& other) {
      return SameNoCase(pair.key, other.key);
    });
    if (match == right.end()) return false;
    if (valuesIgnoreCase ? !SameNoCase(pair.value, match->value) : pair.value != match->value) {
      return false;
    }
  }
  return true;
}

bool IsOleDBConnectionStringSame(std::u16string_view a, std::u16string_view b) {
  return SameConnection(a, b, true);
}

bool IsPlugInConnectionStringSame(std::u16string_view a, std::u16string_view b) {
  return SameConnection(a, b, false);
}

// The reverse of ToString(), ignoring case: "mapserver" gives 6. Null and unlisted names both give
// kUnknownServiceType.
LONG ServiceTypeFromString(const char16_t* name) {
  if (!name) return kUnknownServiceType;
  for (LONG type = 0; type < kServiceTypeCount; ++type) {
    if (WideCompareNoCase(name, kServiceTypeNames[type]) == 0) return type;
  }
  return kUnknownServiceType;
}

// Includes 300, which RedirectPolicy::Next does not follow, so the two tests are not
// interchangeable. 304 is not a redirection here.
bool IsRedirection(int status) {
  return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 ||
         status == 308;
}

std::u16string GetServerHttpsUrl(std::u16string_view url) {
  std::u16string scheme, host, port, path, rest;
  if (!ParseUrl(url, scheme, host, port, path, rest)) return {};
  const bool plain = WideCompareNoCase(scheme.c_str(), u"http") == 0;
  if (!plain && WideCompareNoCase(scheme.c_str(), u"https") != 0) return {};
  if (plain && port == u"80") port.clear();
  return BuildUrl(u"https", host, port, path, rest);
}

bool ParseUrl(std::u16string_view url, std::u16string& scheme, std::u16string& host,
              std::u16string& port, std::u16string& path, std::u16string& rest) {
  // The outputs are cleared before `url` is read, so `url` must not be a view of one of them.
  scheme.clear();
  host.clear();
  port.clear();
  path.clear();
  rest.clear();
  const std::size_t schemeEnd = url.find(u"://");
  if (schemeEnd == std::u16string_view::npos || schemeEnd == 0) return false;
  const std::size_t hostStart = schemeEnd + 3;
  // std::min turns npos into the URL's length, so a URL ending after the host gets an empty path
  // and rest.
  const std::size_t authorityEnd = std::min(url.find_first_of(u"/?#", hostStart), url.size());
  std::u16string_view authority = url.substr(hostStart, authorityEnd - hostStart);
  const std::size_t closing = authority.rfind(u']');
  const std::size_t colon = authority.rfind(u':');
  std::u16string_view portText;
  // Only a colon after the closing bracket starts a port; in "[::1]" all colons belong to the
  // address.
  if (colon != std::u16string_view::npos &&
      (closing == std::u16string_view::npos || colon > closing)) {
    portText = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) return false;
  const std::size_t restStart = std::min(url.find_first_of(u"?#", authorityEnd), url.size());
  scheme.assign(url.substr(0, schemeEnd));
  host.assign(authority);
  port.assign(portText);
  path.assign(url.substr(authorityEnd, restStart - authorityEnd));
  rest.assign(url.substr(restStart));
  return true;
}

// Joins parts as ParseUrl() delivers them and inserts no slash, so a non-empty path must bring its
// own. An empty port leaves out the colon too. Nothing is escaped.
std::u16string BuildUrl(std::u16string_view scheme, std::u16string_view host,
                        std::u16string_view port, std::u16string_view path,
                        std::u16string_view rest) {
  if (scheme.empty() || host.empty()) return {};
  std::u16string url(scheme);
  url += u"://";
  url += host;
  if (!port.empty()) {
    url += u':';
    url += port;
  }
  url += path;
  url += rest;
  return url;
}

// A character that percent-encoding leaves as it is.
static bool IsUnreserved(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
         c == u'-' || c == u'.' || c == u'_' || c == u'~';
}

// Encodes each piece between slashes by itself, so the slashes remain separators and empty
// segments survive: "a//b" stays "a//b". A "." or ".." segment makes the whole path fail, since it
// would move the URL to another directory.
bool EncodePathSegments(std::u16string_view path, std::u16string& outEncoded) {
  // Cleared before `path` is read, so `path` must not view this string. The result is assigned
  // only at the end, which leaves the output empty on failure.
  outEncoded.clear();
  std::u16string encoded;
  encoded.reserve(path.size());
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(path.find(u'/', start), path.size());
    const std::u16string_view segment = path.substr(start, end - start);
    if (segment == u"." || segment == u"..") return false;
    // A plain segment (most names) is its own encoding: no conversion for it.
    if (std::all_of(segment.begin(), segment.end(), IsUnreserved)) {
      encoded += segment;
    } else {
      encoded += Utf8ToUtf16(PercentEncode(Utf16ToUtf8(segment)));
    }
    if (end == path.size()) break;
    encoded += u'/';
    start = end + 1;
  }
  outEncoded = std::move(encoded);
  return true;
}

// Reads the token and referer of the current request from a JSON text held in the environment's
// "requestProperties" entry. A missing or empty token is a failure; a missing referer is not. On
// success the caller owns both strings.
HRESULT GetCurrRequestIdentity(IServerEnvironment* environment, BSTR* outToken,
                               BSTR* outReferer) try {
  if (!environment || !outToken || !outReferer) return E_POINTER;
  *outToken = *outReferer = nullptr;
  http::Ref<IPropertySet> entries;
  if (const HRESULT hr = environment->GetProperties(entries.Put()); FAILED(hr)) return hr;
  if (!entries.Get()) return E_FAIL;
  http::VariantHolder text;
  // The type must be checked before bstrVal is read, as the other members of a VARIANT share its
  // storage.
  if (FAILED(entries->GetProperty(http::BstrHolder(u"requestProperties").Get(), text.Put())) ||
      text.Get().vt != VT_BSTR || SysStringLen(text.Get().bstrVal) == 0) {
    return E_FAIL;
  }
  http::Ref<IJsonObject> request;
  if (const HRESULT hr = BqCreateInstance(CLSID_JsonObject, request.Put()); FAILED(hr)) return hr;
  if (FAILED(request->Parse(text.Get().bstrVal))) return E_FAIL;
  http::BstrHolder token, referer;
  VARIANT_BOOL found = VARIANT_FALSE;
  request->GetString(http::BstrHolder(u"token").Get(), token.Put(), &found);
  // The result of GetString is not examined; the found flag and the length decide.
  if (found != VARIANT_TRUE || SysStringLen(token.Get()) == 0) return E_FAIL;
  // Reset so that the token's result cannot pass for the referer's if the next call leaves the
  // flag unset.
  found = VARIANT_FALSE;
  request->GetString(http::BstrHolder(u"referer").Get(), referer.Put(), &found);
  *outToken = token.Detach();
  *outReferer = found == VARIANT_TRUE && referer.Get() ? referer.Detach() : SysAllocString(u"");
  return S_OK;
} catch (...) {
  return http::HresultFromException();
}

}  // namespace ltv::platform::ServiceUtilities
