// MeridonRestAdminContext: the site administration's request state, server check, checked
// request, answer cache and version gates, and the JSON readers its families share.
#pragma once

#include <vector>

#include "LTVClient/frame/IEnumBSTR.h"
#include "connection/AdminBinding.h"
#include "platform/core/CExpiringCache.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/IRequestParameterList.h"

namespace ltv {

// The site versions from which operations change what they send.
inline constexpr double kSiteVersion10_1 = 10.1;
inline constexpr double kSiteVersion10_5 = 10.5;
inline constexpr double kSiteVersion10_15 = 10.15;
inline constexpr double kSiteVersion10_19 = 10.19;

// Where a read keeps its answer: the category, up to two key parts (NULL adds nothing) and the
// age a kept answer may have when it is looked up (-1: any age).
struct AnswerCacheKey {
  const char16_t* category;
  const OLECHAR* part1 = nullptr;
  const OLECHAR* part2 = nullptr;
  LONG maxAgeSeconds = -1;
};

// The state every site operation works on: the bound connection, its request object and admin
// URL, the request time-out (600 seconds), the site's version once the server check read it,
// and the answers of reads, kept for this administration object alone.
class MeridonRestAdminContext final : public RestAdminContext {
 public:
  static constexpr LONG kTimeoutSeconds = 600;

  MeridonRestAdminContext() : RestAdminContext(kTimeoutSeconds) {}

  // The site's "currentVersion" from the admin root (asked until a version above 0 arrived).
  // The text "Cannot connect to this server." replaces the description of an E_UNEXPECTED
  // failure; a server that names another "serverType" fails with E_FAIL and the description
  // "Wrong connection type."; E_FAIL without a requester, an answer or a version.
  HRESULT GetServerVersion(double* outVersion) override;
  // Sends the request as it is (flag 1 reads, 0 changes) and reads its "status": S_OK for
  // "success" (any letter case), E_FAIL without "status", otherwise E_LTV_SERVER_REQUEST_FAILED
  // with one description built from the answer's messages. E_NOINTERFACE when the requester
  // cannot send a prepared request.
  HRESULT SendCheckedRequest(const platform::String& url, LONG flag,
                             IRequestParameterList* parameters);

  // Whether the version the server check read is below `threshold`; a version not known yet
  // is below every threshold.
  bool SiteVersionBelow(double threshold) const { return CachedVersion() < threshold; }

  // The plain path: the call sent with no answer read; the send's result unchanged.
  // `parameters`, when given, is sent instead of the call's fields.
  HRESULT SendPlain(AdminCall call, IRequestParameterList* parameters = nullptr) const;
  // The answer path. With a key, a kept answer answers without a request (unless `lookUp` is
  // false); otherwise the call is sent and an answer that came with an exact S_OK is kept under
  // the key. Kept answers are never removed: a read after an edit may give the earlier answer
  // until it expires. `parameters`, when given, is sent instead of the call's fields.
  HRESULT SendForAnswer(const AdminCall& call, const AnswerCacheKey* key,
                        ComPtr<IJsonObject>& outAnswer, bool lookUp = true,
                        IRequestParameterList* parameters = nullptr);

 private:
  platform::CExpiringCache m_answers;
};

// The site's own refusals of answers of the wrong shape and of objects of another family (the
// refusals of missing arguments are the administrations' shared ones, frame/AdminRefusals.h).
namespace refusal_texts {
inline constexpr const char16_t* kSiteConfiguration =
    u"The object is not a service configuration of a site.";
inline constexpr const char16_t* kFolderExists = u"The folder exists already.";
inline constexpr const char16_t* kAnswerShape = u"The site's answer does not have the expected form.";
inline constexpr const char16_t* kOtherService = u"The site's answer is about another service.";
inline constexpr const char16_t* kPrivilege = u"The site's answer names no known privilege.";
}  // namespace refusal_texts

// The path segments of a service named by its full name (split at its first "/") and type:
// "services", the folder when there is one, then "<name>.<type>", then `tail`. A type that holds
// "/" makes the path one that the request path refuses.
std::vector<AdminPathSegment> ServicePath(const OLECHAR* fullName, const OLECHAR* type,
                                          std::initializer_list<AdminPathSegment> tail = {});

// Whether `text` can go into a later request's path as it is: no "." or ".." segment, and no
// "/" unless `mayHoldSlashes`.
bool IsPathSafeName(const platform::String& text, bool mayHoldSlashes);

// Which strings of a JSON array a reader hands on.
enum class ReturnedNames { AsTheyCome, PathSafeFolders };

// The non-empty strings of the array `member` of `answer` that differ from `skip` (letter case
// ignored), in order, as a new string enumerator; with PathSafeFolders an entry that could not
// go into a later request's path is left out. E_FAIL for a NULL answer or without that array.
HRESULT JsonStringArrayToEnum(IJsonObject* answer, const char16_t* member, const char16_t* skip,
                              IEnumBSTR** outEnum,
                              ReturnedNames names = ReturnedNames::AsTheyCome);
// Sets every member of `json` into `target`, in the object's order. E_FAIL for NULL.
HRESULT JsonToPropertySet(IJsonObject* json, IPropertySet* target);
// A new copy of the text property `name` of `set` (NULL when `set` is NULL); the read's failure,
// or E_FAIL for a value that is not text.
HRESULT GetStringProperty(IPropertySet* set, const char16_t* name, BSTR* outText);

// Shows the first message of a successful answer in a warning message box (caption "Warning"),
// modal on the active window; nothing for NULL, another status or no message. Without a dialog
// driver nothing is shown and nothing waits.
void ShowServerMessageWarning(IJsonObject* answer);

}  // namespace ltv

// The site's licence information: an operation of the context with no slot of its own.
#include "LTVClient/model/IMeridonServerLicense.h"

namespace ltv {

// Reads "system/licenses/" into a new licence object: its edition, level and data feature
// items and its extensions. E_FAIL for a NULL out-value; the out-value is set only on success.
HRESULT ReadSiteLicense(MeridonRestAdminContext& context, IMeridonServerLicense** outLicense);

// The licence an administration object keeps: read until one read hands a licence out, then
// the same object for the holder's life.
class KeptSiteLicense {
 public:
  // The kept licence with a new reference (NULL while none was read) and S_OK.
  HRESULT Get(MeridonRestAdminContext& context, IMeridonServerLicense** outLicense);

 private:
  ComPtr<IMeridonServerLicense> m_license;
};

}  // namespace ltv

namespace ltv::refusal_texts {
inline constexpr const char16_t* kDataItem = u"A data item is needed.";
inline constexpr const char16_t* kDataStoreConfiguration = u"A data-store configuration is needed.";
}  // namespace ltv::refusal_texts
