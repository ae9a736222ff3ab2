// MeridonAdminDirectories: server directories: create, add, update, delete, read, list; input path.
#include <iterator>
#include <vector>

#include "LTVClient/model/IServerDirectory3.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

// Reads the site's server directories and sends changes to them, converting between JSON,
// directory objects and form fields. Reading starts in GetServerDirectories, which builds one
// object per element of the answer; GetServerDirectory searches that list by physical path, and
// the delete and input path methods rest on these two. A change must first pass
// PermittedDirectory; adding and updating then turn the object into fields. The site's edit and
// unregister paths take a directory's name, while deletion is asked for by physical path, so a
// lookup has to come first.
static constexpr const char16_t* kDirectoryNeeded = u"A server directory of a site is needed.";
static constexpr const char16_t* kDirectoryRefused =
    u"The server directory does not allow this change.";
static constexpr const char16_t* kDirectoryNotFound =
    u"No server directory has that physical path.";
static constexpr const char16_t* kNoInputDirectory = u"The site has no input directory with a path.";

// The directory types by value; 9 reads any other text.
static constexpr const char16_t* kDirectoryTypes[] = {u"OUTPUT", u"CACHE",   u"JOBS",
                                                      u"INDEX",  u"INPUT",   u"SYSTEM",
                                                      u"UPLOADS", u"KML",    u"JOBREGISTRY"};
// One past the last index of kDirectoryTypes, so it must move when a type is added to the table.
static constexpr LONG kOtherDirectoryType = 9;
// This and kInputDirectory are positions in kDirectoryTypes (1 is CACHE, 4 is INPUT); reordering
// the table breaks both.
static constexpr LONG kCacheDirectory = 1;
static constexpr LONG kInputDirectory = 4;
// The position is the cleanup mode's value, as with the directory types.
static constexpr const char16_t* kCleanupModes[] = {u"NONE", u"TIME_ELAPSED_SINCE_LAST_MODIFIED",
                                                    u"TIME_ELAPSED_SINCE_CREATED"};
static constexpr LONG kNoCleanup = 0;

// The matching position is the value, in any letter case: "jobs" gives 2, and a text outside the
// table gives 9.
static LONG DirectoryTypeOfText(BSTR text) {
  for (LONG value = 0; value < static_cast<LONG>(std::size(kDirectoryTypes)); ++value) {
    if (detail::EqualsNoCase(text, kDirectoryTypes[value])) return value;
  }
  return kOtherDirectoryType;
}

static LONG CleanupModeOfText(BSTR text) {
  // Starts at 1 because "NONE" and an unknown text both end in kNoCleanup, which is position 0.
  for (LONG value = 1; value < static_cast<LONG>(std::size(kCleanupModes)); ++value) {
    if (detail::EqualsNoCase(text, kCleanupModes[value])) return value;
  }
  return kNoCleanup;
}

// Applies every key of one "directories" element that is present; always succeeds.
static void ReadServerDirectoryFromJson(IJsonObject* json, IServerDirectory3* directory) {
  // Both variables are reused from key to key. Each setter runs only when its own key was found,
  // so an absent key keeps the object's default and never receives the previous key's value.
  Bstr text;
  LONG number = 0;
  if (detail::FindString(json, u"name", text)) directory->put_Name(text.Get());
  if (detail::FindString(json, u"physicalPath", text)) directory->put_PhysicalPath(text.Get());
  if (detail::FindString(json, u"directoryType", text)) {
    directory->put_DirectoryType(DirectoryTypeOfText(text.Get()));
  }
  if (detail::FindString(json, u"cleanupMode", text)) {
    directory->put_CleanupMode(CleanupModeOfText(text.Get()));
  }
  if (detail::FindLong(json, u"maxFileAge", number)) directory->put_MaxFileAge(number);
  if (detail::FindString(json, u"description", text)) directory->put_Description(text.Get());
  if (detail::FindString(json, u"virtualPath", text)) directory->put_VirtualPath(text.Get());
}

// The server-directory form after "f" = "json", in the site's order.
static HRESULT ServerDirectoryFormFields(IServerDirectory3* directory,
                                         std::vector<AdminField>& outFields) {
  RETURN_IF_NULL_ARG(directory);
  Bstr name;
  Bstr physicalPath;
  Bstr description;
  Bstr virtualPath;
  // Out of range on purpose: if the getter writes nothing, the type goes out as an empty text and
  // not as OUTPUT, which is 0.
  LONG type = -1;
  LONG cleanup = 0;
  LONG maxFileAge = 0;
  directory->get_Name(name.Put());
  directory->get_PhysicalPath(physicalPath.Put());
  directory->get_DirectoryType(&type);
  directory->get_CleanupMode(&cleanup);
  directory->get_MaxFileAge(&maxFileAge);
  directory->get_Description(description.Put());
  directory->get_VirtualPath(virtualPath.Put());
  // Guards the table access below: 4 is sent as "INPUT", while 9 or -1 is sent as an empty text.
  const bool knownType = type >= 0 && type < static_cast<LONG>(std::size(kDirectoryTypes));
  const char16_t* cleanupText = cleanup == 0   ? kCleanupModes[0]
                                : cleanup == 1 ? kCleanupModes[1]
                                               : kCleanupModes[2];
  outFields = {{u"name", name.ToString()},
               {u"physicalPath", physicalPath.ToString()},
               {u"directoryType", knownType ? kDirectoryTypes[type] : u""},
               {u"cleanupMode", cleanupText},
               {u"maxFileAge", platform::String::Format(u"%d", maxFileAge)},
               {u"description", description.ToString()},
               {u"virtualPath", virtualPath.ToString()}};
  return S_OK;
}

// The directory as IServerDirectory3 when it grants the permission `allowed` reads; E_FAIL with
// a text otherwise.
static HRESULT PermittedDirectory(IServerDirectory* directory,
                                  HRESULT (IServerDirectory3::*allowed)(VARIANT_BOOL*),
                                  ComPtr<IServerDirectory3>& outDirectory) {
  // A null directory and one without IServerDirectory3 get the same refusal.
  ComPtr<IServerDirectory3> third = directory ? TryAs<IServerDirectory3>(directory) : nullptr;
  if (!third) return RefuseWith(E_FAIL, kDirectoryNeeded);
  // Starts as refused, so a permission getter that fails without writing a value denies the
  // change.
  VARIANT_BOOL permitted = VARIANT_FALSE;
  ((*third).*allowed)(&permitted);
  // Only VARIANT_TRUE, which is -1, grants the permission; a plain 1 is refused. The output is set
  // after this check, so a caller never gets a directory that was refused.
  if (permitted != VARIANT_TRUE) return RefuseWith(E_FAIL, kDirectoryRefused);
  outDirectory = std::move(third);
  return S_OK;
}

HRESULT MeridonServerObjectAdmin::CreateServerDirectory(IServerDirectory** outDirectory) {
  if (!outDirectory) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outDirectory = nullptr;
  BqCreateInstance(CLSID_MeridonServerDirectory, outDirectory);
  return S_OK;
}

// The add, delete and update permissions are the directory's second to fourth type flags.
HRESULT MeridonServerObjectAdmin::AddServerDirectory(IServerDirectory* directory) try {
  ComPtr<IServerDirectory3> third;
  RETURN_IF_FAILED(PermittedDirectory(directory, &IServerDirectory3::get_TypeFlag2, third));
  AdminCall call{.path = {u"system", u"directories", u"register"},
                 .access = AdminAccess::Change};
  RETURN_IF_FAILED(ServerDirectoryFormFields(third.Get(), call.fields));
  ComPtr<IRequestParameterList> parameters;
  // The form fields also travel as an explicit parameter list. The null argument in the send below
  // is where GetServerDirectories passes its cache key.
  RETURN_IF_FAILED(JsonFieldList(call.fields, parameters));
  ComPtr<IJsonObject> answer;
  const HRESULT hr = m_context.SendForAnswer(call, nullptr, answer, false, parameters.Get());
  // A cache directory that is never cleaned up: the site says what that means.
  LONG type = -1;
  // Must not start at 0, which equals kNoCleanup: a getter that wrote nothing would then look like
  // a directory without cleanup.
  LONG cleanup = -1;
  third->get_DirectoryType(&type);
  third->get_CleanupMode(&cleanup);
  // The warning needs exactly S_OK, type 1 and cleanup 0. It comes on top of a successful add and
  // does not change the returned result.
  if (hr == S_OK && type == kCacheDirectory && cleanup == kNoCleanup) {
    ShowServerMessageWarning(answer.Get());
  }
  return hr;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::UpdateServerDirectory(IServerDirectory* directory) try {
  ComPtr<IServerDirectory3> third;
  RETURN_IF_FAILED(PermittedDirectory(directory, &IServerDirectory3::get_TypeFlag4, third));
  // The object's current name fills both the path and the "name" field, so an object whose name
  // was changed addresses the directory of the new name, not the one it was read from.
  Bstr name;
  third->get_Name(name.Put());
  AdminCall call{.path = {u"system", u"directories", name.ToString(), u"edit"},
                 .access = AdminAccess::Change};
  RETURN_IF_FAILED(ServerDirectoryFormFields(third.Get(), call.fields));
  return m_context.SendPlain(std::move(call));
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::DeleteServerDirectory(BSTR physicalPath) try {
  ComPtr<IServerDirectory> found;
  const HRESULT lookup = GetServerDirectory(physicalPath, found.Put());
  // A path without a match comes back as S_FALSE, which FAILED lets through; the null test that
  // follows catches it and gives its own text.
  if (FAILED(lookup)) return E_FAIL;
  if (!found) return RefuseWith(E_FAIL, kDirectoryNotFound);
  ComPtr<IServerDirectory3> third;
  RETURN_IF_FAILED(PermittedDirectory(found.Get(), &IServerDirectory3::get_TypeFlag3, third));
  Bstr name;
  third->get_Name(name.Put());
  // The name is a path segment of the request, so an empty one would address no particular
  // directory.
  if (name.Empty()) return RefuseWith(E_FAIL, refusal_texts::kName);
  return m_context.SendPlain(AdminCall{
      .path = {u"system", u"directories", name.ToString(), u"unregister"},
      .access = AdminAccess::Change});
} catch (...) {
  return HresultFromCaughtException();
}

// Walks the whole list and returns the first directory whose path matches in any letter case.
// Without a match the result is S_FALSE and a null pointer, so testing with SUCCEEDED alone is not
// enough.
HRESULT MeridonServerObjectAdmin::GetServerDirectory(BSTR physicalPath,
                                                     IServerDirectory** outDirectory) try {
  if (!outDirectory) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outDirectory = nullptr;
  ComPtr<IEnumServerDirectory> list;
  RETURN_IF_FAILED(GetServerDirectories(list.Put()));
  if (!list) return S_FALSE;
  LONG count = 0;
  list->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IServerDirectory> directory;
    if (list->Next(directory.Put()) != S_OK || !directory) break;
    Bstr path;
    directory->get_PhysicalPath(path.Put());
    // A null argument is compared as the empty text, so it can match a directory that has no
    // physical path.
    if (detail::EqualsNoCase(path.Get(), physicalPath ? physicalPath : u"")) {
      *outDirectory = directory.Detach();
      return S_OK;
    }
  }
  return S_FALSE;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetServerDirectories(IEnumServerDirectory** outDirectories) try {
  if (!outDirectories) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outDirectories = nullptr;
  // Nothing in the key varies, so every call shares the same kept answer.
  const AnswerCacheKey key{u"ServerDirectory", nullptr, nullptr, 20};
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = {u"system", u"directories"}, .trailingSlash = true}, &key, answer));
  ComPtr<IJsonArray> directories = detail::FindArray(answer.Get(), u"directories");
  // A missing "directories" array is a failure, whereas an empty one gives an empty list.
  if (!directories) return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
  ComPtr<CEnumServerDirectory> list;
  RETURN_IF_FAILED(MakeAtlObject(list));
  const LONG count = detail::ElementCount(directories.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> element = detail::ElementObject(directories.Get(), i);
    // One element that is not an object rejects the whole answer. The output is still null here,
    // since it is filled only after the loop.
    if (!element) return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
    ComPtr<IServerDirectory3> directory;
    RETURN_IF_FAILED(BqCreateInstance(CLSID_MeridonServerDirectory, directory.Put()));
    ReadServerDirectoryFromJson(element.Get(), directory.Get());
    list->Add(directory.Get(), true);
  }
  // Gives the caller a reference of its own; the local one is released on return.
  return list->QueryInterface(IidOf<IEnumServerDirectory>(),
                              reinterpret_cast<void**>(outDirectories));
} catch (...) {
  return HresultFromCaughtException();
}

// Joins name and extension to the first input directory that has a path: "D:\in", "roads" and
// "csv" give "D:\in\roads.csv". A null extension still leaves the dot, as in "roads.".
HRESULT MeridonServerObjectAdmin::GetInputDirectoryPath(BSTR name, BSTR extension,
                                                        BSTR* outPath) try {
  ComPtr<IEnumServerDirectory> list;
  if (FAILED(GetServerDirectories(list.Put())) || !list) return E_FAIL;
  list->Reset();
  ComPtr<IServerDirectory> directory;
  while (list->Next(directory.Put()) == S_OK && directory) {
    // The type is read through IServerDirectory2; a directory without that interface, or whose
    // type can't be read, is passed over and does not end the search.
    ComPtr<IServerDirectory2> second = TryAs<IServerDirectory2>(directory.Get());
    LONG type = -1;
    if (!second || FAILED(second->get_DirectoryType(&type)) || type != kInputDirectory) continue;
    Bstr path;
    directory->get_PhysicalPath(path.Put());
    if (path.Empty()) continue;
    platform::String full = path.ToString();
    // Reading the last character needs a non-empty path, which the check above ensures. A path
    // already ending in a backslash gets no second one.
    if (full.back() != u'\\') full += u"\\";
    full += platform::String(name ? name : u"") + u"." + platform::String(extension ? extension : u"");
    // The caller owns the returned string and has to free it. A null outPath is accepted, and S_OK
    // then only tells that such a directory exists.
    if (outPath) *outPath = Bstr(std::u16string_view(full)).Detach();
    return S_OK;
  }
  return RefuseWith(E_FAIL, kNoInputDirectory);
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
