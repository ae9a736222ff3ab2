// The texts of the request component's result codes.
#include "platform/http/HttpResults.h"

#include <algorithm>

#include "platform/core/String.h"

namespace ltv::platform {

namespace {
// Turns result codes into fixed English sentences and, for three of the failures, adds the address
// that was tried. HttpResultText searches a constant table and falls back to a general sentence.
// TextNamingUrl does not consult that table: it extends whatever text its caller passes, using
// QuotedAddress to cut the URL down to the parts that may be shown. Nothing here keeps changing
// state, so the calls need no order.
struct ResultText {
  HRESULT hr;
  const char16_t* text;
};
}  // namespace

// The texts are literals, so the returned pointers stay valid for the whole run and must not be
// freed. The first matching row wins, and a code without a row gets the general text.
static constexpr ResultText kResultTexts[] = {
    {E_HTTP_REQUEST_REJECTED, u"The server rejected the request."},
    {E_UNAUTHORIZED, u"The server requires valid credentials for this request."},
    {E_HTTP_ACCESS_DENIED, u"The server denied access to the resource."},
    {E_HTTP_NOT_FOUND, u"The requested resource was not found on the server."},
    {E_HTTP_PROXY_AUTHENTICATION_REQUIRED, u"The proxy server requires authentication."},
    {E_HTTP_CERTIFICATE_ERROR, u"The server's certificate is not trusted."},
    {E_HTTP_CERTIFICATE_ERROR2, u"The server's certificate was issued for another host name."},
    {E_HTTP_REQUEST_CANCELLED, u"The request was cancelled."},
    {E_HTTP_HTTPS_REQUIRED, u"The server requires a secure (https) connection."},
    {E_HTTP_ENDPOINT_UNSUPPORTED, u"The server does not offer this service at the URL."},
    {E_HTTP_SERVER_ERROR, u"The server failed to process the request."},
    {E_HTTP_CANNOT_CONNECT, u"A connection to the server could not be made."},
    {E_HTTP_HOST_NOT_FOUND, u"The server's host name could not be resolved."},
    {E_HTTP_TIMEOUT, u"The request timed out."},
    {E_HTTP_CONNECTION_LOST, u"The connection to the server was lost before the answer arrived."},
    {E_HTTP_TLS_ERROR, u"A secure connection to the server could not be established."},
    {E_HTTP_TOO_MANY_REDIRECTS, u"The server redirected the request too many times."},
    {E_HTTP_INSECURE_REDIRECT, u"The server redirected a secure request to an insecure URL."},
    {E_HTTP_BAD_URL, u"The request URL is not valid."},
    {E_HTTP_BAD_ANSWER, u"The server's answer could not be read."},
    {E_HTTP_TRANSPORT_ERROR, u"The request could not be completed."},
    {E_HTTP_BAD_HEADER_VALUE, u"A request header would hold a control character."},
    {E_HTTP_BAD_TOKEN, u"The token service answered with a token that is not valid."},
    {E_HTTP_NOT_HTTP, u"The server's answer is not HTTP."},
    {E_HTTP_HEADER_TOO_LARGE, u"A header of the server's answer is too large."},
    {E_HTTP_DOWNLOAD_TOO_LARGE, u"The download was larger than allowed."},
};

const char16_t* HttpResultText(HRESULT hr) {
  for (const ResultText& entry : kResultTexts) {
    if (entry.hr == hr) return entry.text;
  }
  // Reached by success codes too, so ask for a text only after a failure.
  return u"The request could not be completed.";
}

// scheme "://" host[:port] path of `url` (without a scheme, host[:port] path), between double
// quotes.
static std::u16string QuotedAddress(std::string_view url) {
  // Example: "u:p@h:81/a?k=1" has no scheme, so the authority starts at 0 and ends at the slash,
  // index 8. Dropping "u:p@" leaves "h:81", the path ends at the question mark, and the result is
  // "h:81/a" in quotes.
  const std::size_t schemeEnd = url.find("://");
  const std::size_t authorityStart = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
  // find_first_of gives npos, the largest size_t, when nothing matches; min turns that into the
  // end of the URL.
  const std::size_t authorityEnd = std::min(url.find_first_of("/?#", authorityStart), url.size());
  std::string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);
  // The last @ counts, so "a@b@h" is shown as "h" and no piece of the user information remains. An
  // @ in the path is outside the authority and stays.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  const std::size_t pathEnd = std::min(url.find_first_of("?#", authorityEnd), url.size());
  std::string shown(url.substr(0, authorityStart));
  shown += authority;
  shown += url.substr(authorityEnd, pathEnd - authorityEnd);
  return u"\"" + Utf8ToUtf16(shown) + u"\"";
}

std::u16string TextNamingUrl(HRESULT hr, std::u16string text, std::string_view url,
                             std::string_view proxyUrl) {
  std::u16string sentence;
  if (hr == E_HTTP_CANNOT_CONNECT || hr == E_HTTP_HOST_NOT_FOUND) {
    sentence = u"Nothing answers at " + QuotedAddress(url);
    // The proxy is named only when nothing answered; for "not found" a server did answer, so
    // proxyUrl is ignored there.
    if (!proxyUrl.empty()) sentence += u" through the proxy " + QuotedAddress(proxyUrl);
  } else if (hr == E_HTTP_NOT_FOUND) {
    sentence = u"The server has nothing at " + QuotedAddress(url);
  } else {
    return text;
  }
  // Closes the caller's text before the sentence is added: "Failed" becomes "Failed. " and "Failed
  // (7)" becomes "Failed (7) ". An empty text gives the sentence alone.
  if (!text.empty() && text.back() != u'.' && text.back() != u')') text += u'.';
  if (!text.empty()) text += u' ';
  return text + sentence + u".";
}

}  // namespace ltv::platform
