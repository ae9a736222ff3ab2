// MeridonAdminFolders: the folders: create, delete, rename, list, folder info; registering a
// service's folders.
#include "LTVClient/frame/IEnumBSTR.h"
#include "frame/ComponentModule.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/StringIds.h"
#include "frame/Variant.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonArray.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

static bool IsEmpty(BSTR text) { return !text || !*text; }

// The root folder is named by nothing, the empty text or "/".
static bool NamesTheRoot(BSTR folder) { return IsEmpty(folder) || platform::String(folder) == u"/"; }

// "system" and "utilities" (any letter case) hold the site's own services: they are neither
// deleted nor overwritten, and the refusal says so in the error object's description.
static bool IsReservedFolder(BSTR folder, bool forDeletion) {
  if (!folder) return false;
  if (!detail::EqualsNoCase(folder, u"system") && !detail::EqualsNoCase(folder, u"utilities")) {
    return false;
  }
  platform::String text;
  text.LoadStringW(ComponentModule::ResourceModule(),
                   forDeletion ? kStringFolderCannotBeDeleted : kStringCannotOverwriteFolder);
  const platform::String name(folder);
  for (std::size_t at = text.find(u"%1"); at != platform::String::npos;
       at = text.find(u"%1", at + name.size())) {
    text.replace(at, 2, name);
  }
  InstallDescriptionOnly(text);
  return true;
}

HRESULT MeridonServerObjectAdmin::CreateFolder(BSTR folder) try {
  if (IsEmpty(folder)) return RefuseWith(E_FAIL, refusal_texts::kName);
  // A folder whose information can be read exists already.
  ComPtr<IPropertySet> existing;
  GetFolderInfo(folder, existing.Put());
  if (existing) return RefuseWith(E_FAIL, refusal_texts::kFolderExists);
  return m_context.SendPlain(
      AdminCall{.path = {u"services", u"createFolder"},
                .access = AdminAccess::Change,
                .fields = {{u"folderName", folder}, {u"description", u"None"}},
                .trailingSlash = true});
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::DeleteFolder(BSTR folder) try {
  RETURN_HR_IF(E_FAIL, IsReservedFolder(folder, true));
  if (IsEmpty(folder)) return RefuseWith(E_FAIL, refusal_texts::kName);
  return m_context.SendPlain(
      AdminCall{.path = {u"services", AdminPathSegment(folder, true), u"deleteFolder"},
                .access = AdminAccess::Change,
                .trailingSlash = true});
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::RenameFolder(BSTR oldName, BSTR newName) {
  // A new folder, then the old one deleted: the old folder's services are not moved.
  RETURN_HR_IF(E_FAIL, IsReservedFolder(oldName, false));
  RETURN_IF_FAILED(CreateFolder(newName));
  return DeleteFolder(oldName);
}

HRESULT MeridonServerObjectAdmin::GetFolders(BSTR parent, IEnumBSTR** outFolders) try {
  if (!outFolders) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outFolders = nullptr;
  // Every call lists the root's folders; the parent only tells the kept answers apart.
  const AnswerCacheKey key{u"Folders", parent};
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = {u"services"}, .trailingSlash = true}, &key, answer));
  return JsonStringArrayToEnum(answer.Get(), u"folders", u"/", outFolders,
                               ReturnedNames::PathSafeFolders);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetFolderInfo(BSTR folder, IPropertySet** outInfo) try {
  if (!outInfo) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outInfo = nullptr;
  AdminCall call{.path = {u"services"}};
  if (!NamesTheRoot(folder)) call.path.emplace_back(platform::String(folder), true);
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(call, nullptr, answer));
  ComPtr<IPropertySet> info;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PropertySet, info.Put()));
  for (const char16_t* name : {u"description", u"webEncrypted"}) {
    Bstr text;
    if (detail::FindString(answer.Get(), name, text)) {
      info->SetProperty(Bstr(name).Get(), Variant::FromString(text.Get()));
    }
  }
  *outInfo = info.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// The fields of a folder's information: "description" (a blank when it has none) and
// "webEncrypted", each taken only when the property is text.
static HRESULT FolderInfoFields(IPropertySet* info, std::vector<AdminField>& outFields) {
  RETURN_IF_NULL_ARG(info);
  Bstr description, encrypted;
  GetStringProperty(info, u"description", description.Put());
  GetStringProperty(info, u"webEncrypted", encrypted.Put());
  outFields = {{u"description", description.Empty() ? platform::String(u" ")
                                                    : description.ToString()},
               {u"webEncrypted", encrypted.ToString()}};
  return S_OK;
}

HRESULT MeridonServerObjectAdmin::UpdateFolderInfo(BSTR folder, IPropertySet* info) try {
  if (!info) return RefuseWith(E_POINTER, refusal_texts::kProperties);
  AdminCall call{.path = {u"services"}, .access = AdminAccess::Change};
  if (!NamesTheRoot(folder)) call.path.emplace_back(platform::String(folder), true);
  call.path.emplace_back(u"editFolder");
  FolderInfoFields(info, call.fields);
  return m_context.SendPlain(std::move(call));
} catch (...) {
  return HresultFromCaughtException();
}

// {"folders":["a","b"]}: the names until the enumerator stops or gives an empty one, written
// by the JSON component, so that a quote or backslash in a name stays inside its string.
static HRESULT FolderListText(IEnumBSTR* folders, platform::String& outText) {
  ComPtr<IJsonObject> list;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, list.Put()));
  ComPtr<IJsonArray> names;
  RETURN_IF_FAILED(list->AddNewArray(Bstr(u"folders").Get(), names.Put()));
  for (;;) {
    Bstr name;
    if (folders->Next(name.Put()) != S_OK || name.Empty()) break;
    RETURN_IF_FAILED(names->AddString(name.Get()));
  }
  Bstr text;
  RETURN_IF_FAILED(list->ToText(0, text.Put()));
  outText = text.ToString();
  return S_OK;
}

HRESULT MeridonServerObjectAdmin::RegisterFolders(BSTR name, BSTR type, IEnumBSTR* folders) try {
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!folders) return RefuseWith(E_FAIL, refusal_texts::kFolderList);
  platform::String text;
  RETURN_IF_FAILED(FolderListText(folders, text));
  // The one field, without "f" = "json".
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(OrderedFieldList({{u"folders", text}}, parameters));
  // The name is not split: with a folder it gives the same path as the folder form.
  return m_context.SendPlain(AdminCall{.path = ServicePath(name, type, {u"registerFolders"}),
                                       .access = AdminAccess::Change,
                                       .trailingSlash = true},
                             parameters.Get());
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
