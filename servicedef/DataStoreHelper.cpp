// DataStoreHelper: loading a site's registered data items and the folder and database checks.
#include "servicedef/DataStoreHelper.h"

#include <string>

#include "LTVClient/admin/IServerObjectAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionAdmin.h"
#include "LTVClient/model/IMeridonDataSpaceItem.h"
#include "connection/AdminRequest.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/http/SecretText.h"
#include "platform/http/ServiceUtilities.h"
#include "platform/kernel/Kernel.h"
#include "servicedef/DataStorePaths.h"

namespace ltv {

// The site's data-item types searched for and the parents they are registered under.
static constexpr LONG kFolderItemType = 1;
static constexpr LONG kEnterpriseDatabaseItemType = 3;
static constexpr const char16_t* kEnterpriseDatabasesParent = u"/enterpriseDatabases";
static constexpr const char16_t* kFileSharesParent = u"/fileShares";
// The connection type of an item whose client reaches a copy of what the server uses.
static constexpr const char16_t* kReplicatedConnection = u"replicated";

// The views need not end in a NUL, while the comparison takes NUL-terminated strings, so both
// sides are copied first.
static bool SameNoCase(std::u16string_view a, std::u16string_view b) {
  return platform::WideCompareNoCase(std::u16string(a).c_str(), std::u16string(b).c_str()) == 0;
}

// Both slashes count, because paths arrive in either style and "C:/gis" has to pass the same tests
// as "C:\gis".
static bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Gives folder text one common ending: "C:\gis" becomes "C:\gis\", and "C:/gis/" stays as it is.
// Empty input would turn into "\", which reads as a rooted folder, so callers rule out empty text
// before calling.
static platform::String WithTrailingSeparator(std::u16string_view folder) {
  platform::String path(folder);
  if (path.empty() || !IsSeparator(path.back())) path += u'\\';
  return path;
}

// A folder of this computer's own disks: a drive path ("C:\..."), or a rooted path that is not
// a share ("/srv/..."), which on this platform is a local folder too.
static bool IsLocalFolder(std::u16string_view path) {
  // The separator in third place is required: "C:\gis" is a drive path, but "C:gis" is relative to
  // the drive's current folder and does not count. A bare "C:" passes only after
  // WithTrailingSeparator has made it "C:\".
  const bool drive =
      path.size() >= 3 &&
      ((path[0] >= u'a' && path[0] <= u'z') || (path[0] >= u'A' && path[0] <= u'Z')) &&
      path[1] == u':' && IsSeparator(path[2]);
  // The second character tells a rooted folder from a share: "/srv/gis" has one leading separator
  // and is local, "\\srv\gis" has two and is not. The size test keeps a lone "/" from being read
  // past its end.
  const bool rooted =
      !path.empty() && IsSeparator(path[0]) && (path.size() == 1 || !IsSeparator(path[1]));
  return drive || rooted;
}

// Both name one folder once made canonical (an empty canonical form names none).
static bool SameFolder(std::u16string_view a, std::u16string_view b) {
  // Only the left side needs the empty test: if the right one alone is empty, the comparison
  // already fails, and if both are, two paths that name nothing must not count as equal.
  const platform::String left = detail::CanonicalFolder(a);
  return !left.empty() && SameNoCase(left, detail::CanonicalFolder(b));
}

// The text `key` of a property set into `out`; false when it is absent or not a text. Connection
// strings pass through here, so the temporary copy is wiped.
static bool ReadText(IPropertySet* set, const char16_t* key, SecretBuffer& out) {
  // The type is checked before bstrVal is touched, since for another type that union member would
  // hold something else. A property set that fails the call is treated like one without the key.
  Variant value;
  if (FAILED(set->GetProperty(InlineBstr(key).Get(), value.Put())) || value.vt != VT_BSTR) {
    return false;
  }
  // The length comes from the BSTR's own prefix, so a NULL BSTR counts as 0 characters and yields
  // an empty text with a true result. The wipe must come after the copy and before the variant
  // frees the string.
  const UINT length = SysStringLen(value.bstrVal);
  out.Assign(std::u16string_view(value.bstrVal ? value.bstrVal : u"", length));
  if (value.bstrVal) platform::WipeBytes(value.bstrVal, length * sizeof(OLECHAR));
  return true;
}

// For names, paths and connection types. The result is an ordinary string that is not wiped, so
// connection strings belong in the SecretBuffer overload. When it returns false, `out` keeps
// whatever it held before.
static bool ReadText(IPropertySet* set, const char16_t* key, platform::String& out) {
  SecretBuffer text;
  if (!ReadText(set, key, text)) return false;
  out.assign(text.View());
  return true;
}

// The text after the last "/" of the item's path; false when the path holds no "/".
static bool ItemName(IMeridonDataSpaceItem* item, platform::String& outName) {
  Bstr path;
  if (FAILED(item->get_Path(path.Put()))) return false;
  const std::u16string_view text = path.View();
  // For example "/enterpriseDatabases/roads" gives "roads". A path that ends in "/" succeeds with
  // an empty name, which is why get_HasManagedDatabase also tests the name for emptiness.
  const std::size_t slash = text.rfind(u'/');
  if (slash == std::u16string_view::npos) return false;
  outName.assign(text.substr(slash + 1));
  return true;
}

// Turns a failed call into a null pointer, so the loaders have a single condition to test before
// they read properties.
static ComPtr<IPropertySet> ItemInfo(IMeridonDataSpaceItem* item) {
  ComPtr<IPropertySet> info;
  if (FAILED(item->get_Info(info.Put()))) info.Reset();
  return info;
}

static HRESULT ReadMachineName(platform::String& outName) {
  outName.clear();
  DWORD size = 0;
  // This first call is expected to fail; it only reports the needed size, which includes the
  // terminating NUL. The second call sets the size to the length without it, so the resize drops
  // the NUL: a host "gis01" asks for 6 and ends with 5.
  GetComputerNameExW(ComputerNamePhysicalDnsHostname, nullptr, &size);
  RETURN_HR_IF(E_FAIL, size == 0);
  std::u16string buffer(size, u'\0');
  RETURN_HR_IF(E_FAIL, !GetComputerNameExW(ComputerNamePhysicalDnsHostname, buffer.data(), &size));
  buffer.resize(size);
  outName = std::move(buffer);
  return S_OK;
}

// A new workspace name of the database workspace factory.
static HRESULT NewWorkspaceName(ComPtr<IDatabaseWorkspaceName>& outName) {
  outName.Reset();
  ComPtr<IDatabaseWorkspaceName> name;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_DatabaseWorkspaceName, name.Put()));
  RETURN_HR_IF(E_FAIL, !name);
  // The ProgID ties the name to the database workspace factory; DataStoreIdForm later asks this
  // same name for its factory to take the connection string apart.
  RETURN_IF_FAILED(
      name->put_WorkspaceFactoryProgID(InlineBstr(kDatabaseWorkspaceFactoryProgId).Get()));
  outName = std::move(name);
  return S_OK;
}

// Whether `workspace` names the workspace of a registered connection string.
static HRESULT SameWorkspace(IWorkspaceNameEquality* workspace, const SecretBuffer& connection,
                             bool& outSame) {
  outSame = false;
  ComPtr<IDatabaseWorkspaceName> registered;
  RETURN_IF_FAILED(NewWorkspaceName(registered));
  // The SecretBstr is a temporary that lives until the end of this statement, so the plain BSTR
  // exists only for the length of the call.
  RETURN_IF_FAILED(registered->put_ConnectionString(SecretBstr(connection).Get()));
  VARIANT_BOOL same = VARIANT_FALSE;
  RETURN_IF_FAILED(workspace->IsSameWorkspace(registered.Get(), &same));
  outSame = same != VARIANT_FALSE;
  return S_OK;
}

// The connection string with "INSTANCE" = "DSID=<id>", through the database workspace factory.
// An id that is not a data store id's text is refused (E_FAIL): it would become part of the
// connection string. Nothing is handed out when the factory makes no property set of the text.
static HRESULT DataStoreIdForm(const SecretBuffer& connection, const platform::String& id,
                               Bstr& outText) {
  outText.Reset();
  if (!detail::IsDataStoreIdText(id)) {
    InstallDescriptionOnly(
        u"A registered database's id is not a data store id, so it cannot go "
        u"into a connection string.");
    return E_FAIL;
  }
  ComPtr<IDatabaseWorkspaceName> name;
  RETURN_IF_FAILED(NewWorkspaceName(name));
  ComPtr<IUnknown> factoryObject;
  RETURN_IF_FAILED(name->get_WorkspaceFactory(factoryObject.Put()));
  // The factory does the parsing and rebuilding, so quoting and separators in the connection
  // string stay its business; only the INSTANCE property is replaced between the two conversions.
  const ComPtr<IDatabaseWorkspaceFactory> factory =
      TryAs<IDatabaseWorkspaceFactory>(factoryObject.Get());
  RETURN_HR_IF(E_UNEXPECTED, !factory);
  ComPtr<IPropertySet> properties;
  RETURN_IF_FAILED(
      factory->ConnectionStringToPropertySet(SecretBstr(connection).Get(), properties.Put()));
  if (!properties) return S_OK;
  const platform::String instance = platform::String::Format(u"DSID=%s", id);
  RETURN_IF_FAILED(properties->SetProperty(InlineBstr(u"INSTANCE").Get(),
                                           Variant::FromString(instance.c_str())));
  return factory->PropertySetToConnectionString(properties.Get(), outText.Put());
}

// A new BSTR copy of a secret for an out-parameter that was asked for.
static HRESULT CopySecret(const SecretBuffer& secret, Bstr& outText) {
  outText = Bstr(secret.View());
  return S_OK;
}

// Hands the held strings out to the out-parameters that were asked for.
static void HandOut(Bstr& text, BSTR* out) {
  // Detach passes ownership to the caller, who frees the string. One that was not asked for stays
  // in its Bstr and is released there.
  if (out) *out = text.Detach();
}

// What a failed call says when the component it called left no error object of its own: a NULL
// out-value, a missing or wrong argument, or any other failure of the call.
struct FailureTexts {
  const char16_t* invalidArgument;
  const char16_t* other;
};

// For getters with no failure text of their own: a NULL out-value has its fixed message in
// Explained, and anything else falls back to the general sentence there.
static constexpr FailureTexts kNoTexts{nullptr, nullptr};
static constexpr FailureTexts kLoadFromConnectionNameTexts{
    u"A connection name is needed.",
    u"The connection name does not lead to a site administration."};
static constexpr FailureTexts kLoadFromAdminTexts{
    u"A site administration object is needed.",
    u"The site's registered data items could not be loaded."};
static constexpr FailureTexts kIsFolderRegisteredExTexts{
    u"A folder is needed.", u"The folder could not be checked against the registered data stores."};
static constexpr FailureTexts kIsWorkspaceRegisteredExTexts{
    u"A workspace name is needed.",
    u"The workspace could not be checked against the registered data stores."};
static constexpr FailureTexts kGetRegisteredNamesTexts{
    u"The kind of registered names is not known.",
    u"The list of registered names could not be made."};
static constexpr FailureTexts kMachineNameTexts{nullptr,
                                                u"This computer's name could not be read."};
static constexpr FailureTexts kFindServerDatabaseTexts{
    u"A database workspace reached through a connection string is needed.",
    u"The workspace could not be compared with the registered databases."};

// Runs the body of a public method, turns exceptions into an HRESULT so that none crosses the COM
// boundary, and makes sure a failure carries a description. It nests: LoadFromConnectionName calls
// LoadFromAdmin, whose inner Explained installs the more exact text, and the outer one then finds
// that text and keeps it.
template <class Body>
static HRESULT Explained(const FailureTexts& texts, Body&& body) {
  // The error object belongs to the thread and outlives calls. Without this reset, one left by an
  // earlier, unrelated call would be taken for the explanation of this failure.
  SetErrorInfo(0, nullptr);
  HRESULT hr = S_OK;
  try {
    hr = body();
  } catch (...) {
    hr = HresultFromCaughtException();
  }
  if (SUCCEEDED(hr)) return hr;
  ComPtr<IErrorInfo> explained;
  // GetErrorInfo removes the object from the thread, so it has to be set again for the caller to
  // find it.
  if (GetErrorInfo(0, explained.Put()) == S_OK && explained) {
    SetErrorInfo(0, explained.Get());
    return hr;
  }
  const char16_t* text = hr == E_POINTER      ? u"A required out-value is NULL."
                         : hr == E_INVALIDARG ? texts.invalidArgument
                                              : texts.other;
  // A table may leave a text out: with kMachineNameTexts an E_INVALIDARG finds no text of its own
  // and takes the `other` one.
  if (!text) text = texts.other ? texts.other : u"The data-store helper could not answer.";
  InstallDescriptionOnly(text);
  return hr;
}

// VARIANT_TRUE is -1, not 1, so a plain cast of a bool would give a value that comparisons with
// VARIANT_TRUE miss.
static VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// The map treats keys as equal when neither sorts before the other, so "C:\GIS\" and "c:\gis\" on
// one machine share a single entry, while the same folder on two machines makes two. Comparing the
// machine only on equal folders keeps the order consistent.
bool DataStoreHelper::FolderKeyLess::operator()(const FolderKey& a, const FolderKey& b) const {
  const int folder = platform::WideCompareNoCase(a.folder.c_str(), b.folder.c_str());
  if (folder != 0) return folder < 0;
  return platform::WideCompareNoCase(a.machine.c_str(), b.machine.c_str()) < 0;
}

// A constructor has no HRESULT to return, so a failed read leaves the cached name empty. The
// cached name serves the comparisons in FolderIsRegistered; get_MachineName reads afresh and
// reports its failure.
DataStoreHelper::DataStoreHelper(IUnknown* outer) : ComObject(outer) {
  if (FAILED(ReadMachineName(m_machineName))) m_machineName.clear();
}

// Drops what a load collected but leaves the mode, the loaded flag and the data store id setting
// to the callers. The client strings, server strings and ids are read with one shared index, so
// they must be emptied together.
void DataStoreHelper::EmptyCaches() {
  m_registeredFolders.clear();
  // Destroying the buffers wipes the connection strings.
  m_clientConnectionStrings.clear();
  m_serverConnectionStrings.clear();
  m_databaseIds.clear();
  m_databaseNames.clear();
  m_managedDatabaseNames.clear();
  m_fileShareNames.clear();
  m_managedDatabaseId.clear();
  m_managedConnectionString.Clear();
}

// Each load entry point calls this before it checks its arguments, so a load that fails early
// cannot leave the previous site's data answering. The nested entry points repeat it, which is
// harmless because nothing has been collected by then. It also ends a fixed mode set by
// put_CheckMode.
void DataStoreHelper::StartLoad() {
  m_mode = kDataStoreCheckLoaded;
  EmptyCaches();
}

// put_CheckMode stores any number it is given; here every value other than the two fixed answers
// counts as kDataStoreCheckLoaded, so callers need to tell only three cases apart.
LONG DataStoreHelper::EffectiveMode() const {
  return m_mode == kDataStoreCheckNothingRegistered || m_mode == kDataStoreCheckEverythingRegistered
             ? m_mode
             : kDataStoreCheckLoaded;
}

// Replaces a load: with a fixed mode the answers need no data, so the object counts as loaded at
// once. Data loaded earlier is dropped, and returning to kDataStoreCheckLoaded this way finds
// empty caches until the next load.
HRESULT DataStoreHelper::put_CheckMode(LONG mode) {
  m_mode = mode;
  EmptyCaches();
  m_loaded = true;
  return S_OK;
}

// Sorts each item into one of two groups. Managed databases go to their own fields, which
// FindServerDatabase reads; the others go to the lists that IsWorkspaceRegistered also searches. A
// null enumerator means that the search found nothing to load.
void DataStoreHelper::LoadDatabases(IEnumMeridonDataSpaceItem* items) {
  if (!items) return;
  // The enumerator may come from a caller who has already advanced it; without the reset the items
  // before its position would be missing.
  items->Reset();
  ComPtr<IMeridonDataSpaceItem> item;
  while (items->Next(item.Put()) == S_OK && item) {
    const ComPtr<IPropertySet> info = ItemInfo(item.Get());
    platform::String name;
    if (!info || !ItemName(item.Get(), name)) continue;
    Variant managed;
    // Only a true boolean marks an item as managed. A missing property, or one of another type
    // such as the text "true", leaves it among the ordinary databases.
    if (SUCCEEDED(info->GetProperty(InlineBstr(u"isManaged").Get(), managed.Put())) &&
        managed.vt == VT_BOOL && managed.boolVal != VARIANT_FALSE) {
      m_managedDatabaseNames.push_back(name);
      Bstr id;
      item->get_Id(id.Put());
      m_managedDatabaseId.assign(id.View());
      SecretBuffer connection;
      if (ReadText(info.Get(), u"connectionString", connection)) {
        m_managedConnectionString = connection;
      }
      continue;
    }
    // The name is recorded before the connection checks, so an item without usable strings is
    // still listed by GetRegisteredNames. This list can therefore be longer than the three
    // parallel ones and must not be indexed together with them.
    m_databaseNames.push_back(name);
    platform::String connectionType;
    if (!ReadText(info.Get(), u"dataStoreConnectionType", connectionType)) continue;
    // A replicated database has two strings: the one clients connect with and the one the server
    // uses. For the other types both reads take "connectionString", so the client and server
    // entries are the same.
    const bool replicated = SameNoCase(connectionType, kReplicatedConnection);
    SecretBuffer client;
    SecretBuffer server;
    if (!ReadText(info.Get(), replicated ? u"clientConnectionString" : u"connectionString",
                  client) ||
        !ReadText(info.Get(), u"connectionString", server)) {
      continue;
    }
    Bstr id;
    item->get_Id(id.Put());
    // All three lists grow here, after every read that can skip the item. A push moved above the
    // `continue` would shift the indexes, and a match would return another database's string or
    // id.
    m_clientConnectionStrings.push_back(client);
    m_serverConnectionStrings.push_back(server);
    m_databaseIds.emplace_back(id.View());
  }
}

void DataStoreHelper::LoadFileShares(IEnumMeridonDataSpaceItem* items) {
  if (!items) return;
  items->Reset();
  ComPtr<IMeridonDataSpaceItem> item;
  while (items->Next(item.Put()) == S_OK && item) {
    platform::String name;
    if (!ItemName(item.Get(), name)) continue;
    // Recorded first for the same reason as the database names: a share whose path or connection
    // type is missing stays in the list of names but matches no folder.
    m_fileShareNames.push_back(name);
    const ComPtr<IPropertySet> info = ItemInfo(item.Get());
    platform::String connectionType;
    if (!info || !ReadText(info.Get(), u"dataStoreConnectionType", connectionType)) continue;
    platform::String machine;
    // A share without a host name is kept with an empty machine. That does not matter for a
    // network path, whose machine is not compared when containment is tested.
    if (!ReadText(info.Get(), u"hostName", machine)) machine.clear();
    platform::String serverPath;
    if (!ReadText(info.Get(), u"path", serverPath) || serverPath.empty()) continue;
    const platform::String serverFolder = WithTrailingSeparator(serverPath);
    // The key is the folder as clients see it, the value the one the server uses. A replicated
    // share with client path "\\pc\gis" and path "D:\gis" is stored as "\\pc\gis\" to "D:\gis\";
    // otherwise the path stands on both sides. A later item with an equal key replaces the value.
    if (SameNoCase(connectionType, kReplicatedConnection)) {
      Bstr clientPath;
      item->get_ClientPath(clientPath.Put());
      if (clientPath.Empty()) continue;
      m_registeredFolders[{WithTrailingSeparator(clientPath.View()), machine}] = serverFolder;
    } else {
      m_registeredFolders[{serverFolder, machine}] = serverFolder;
    }
  }
}

// Fills the caches from both enumerators, either of which may be null. The function-level catch
// also covers allocation failures in the loaders, and the loaded flag is set only after both have
// finished.
HRESULT DataStoreHelper::LoadDataItems(IEnumMeridonDataSpaceItem* databases,
                                       IEnumMeridonDataSpaceItem* fileShares) try {
  StartLoad();
  LoadDatabases(databases);
  LoadFileShares(fileShares);
  m_loaded = true;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Goes from the name to the open connection, to its administration object, to the site interface,
// and leaves the searches to LoadFromAdmin. A connection of another kind lacks one of these
// interfaces and ends in E_FAIL.
HRESULT DataStoreHelper::LoadFromConnectionName(IName* connectionName) {
  return Explained(kLoadFromConnectionNameTexts, [&]() -> HRESULT {
    StartLoad();
    RETURN_HR_IF(E_INVALIDARG, !connectionName);
    ComPtr<IUnknown> connection;
    RETURN_IF_FAILED(connectionName->Open(connection.Put()));
    const ComPtr<ILTVServerConnectionAdmin> connectionAdmin =
        TryAs<ILTVServerConnectionAdmin>(connection.Get());
    RETURN_HR_IF(E_FAIL, !connectionAdmin);
    ComPtr<IServerObjectAdmin> admin;
    RETURN_HR_IF(E_FAIL, FAILED(connectionAdmin->get_ServerObjectAdmin(admin.Put())) || !admin);
    const ComPtr<IMeridonServerObjectAdmin> siteAdmin =
        TryAs<IMeridonServerObjectAdmin>(admin.Get());
    RETURN_HR_IF(E_FAIL, !siteAdmin);
    return LoadFromAdmin(siteAdmin.Get());
  });
}

HRESULT DataStoreHelper::LoadFromAdmin(IMeridonServerObjectAdmin* admin) {
  return Explained(kLoadFromAdminTexts, [&]() -> HRESULT {
    StartLoad();
    RETURN_HR_IF(E_INVALIDARG, !admin);
    // A search that fails leaves its kind of item out.
    ComPtr<IEnumMeridonDataSpaceItem> databases;
    // The reset after a failure makes sure that LoadDataItems sees null, which it accepts. One
    // failed search therefore still allows the other kind of item to load, and the call as a whole
    // can succeed.
    if (FAILED(admin->FindDataItemsByParentAndType(InlineBstr(kEnterpriseDatabasesParent).Get(),
                                                   kEnterpriseDatabaseItemType, databases.Put()))) {
      databases.Reset();
    }
    ComPtr<IEnumMeridonDataSpaceItem> fileShares;
    if (FAILED(admin->FindDataItemsByParentAndType(InlineBstr(kFileSharesParent).Get(),
                                                   kFolderItemType, fileShares.Put()))) {
      fileShares.Reset();
    }
    return LoadDataItems(databases.Get(), fileShares.Get());
  });
}

HRESULT DataStoreHelper::get_Loaded(VARIANT_BOOL* outLoaded) {
  return Explained(kNoTexts, [&]() -> HRESULT {
    RETURN_IF_NULL_ARG(outLoaded);
    *outLoaded = ToVariantBool(m_loaded);
    return S_OK;
  });
}

// Goes further than the emptying done by a load: it also clears the loaded flag and the data store
// id setting, which a new load leaves alone. The mode stays, so a fixed mode goes on answering
// after Clear.
HRESULT DataStoreHelper::Clear() {
  EmptyCaches();
  m_loaded = false;
  m_useDataStoreIds = false;
  return S_OK;
}

bool DataStoreHelper::FolderIsRegistered(std::u16string_view folder, FolderMatch* outMatch) const {
  if (folder.empty()) return false;
  // The separator comes before the local test so that "C:" is recognized as the drive folder
  // "C:\".
  const platform::String path = WithTrailingSeparator(folder);
  const bool local = IsLocalFolder(path);
  if (outMatch) {
    // This machine's own registration of exactly this folder comes first.
    for (const auto& [key, serverFolder] : m_registeredFolders) {
      if (SameNoCase(key.machine, m_machineName) && SameFolder(key.folder, path)) {
        *outMatch = {key.folder, serverFolder};
        return true;
      }
    }
  }
  // Containment is decided on canonical paths, piece by piece: a text prefix would put
  // \\srv\database inside \\srv\data, or C:\gis\..\other inside C:\gis.
  const std::pair<const FolderKey, platform::String>* best = nullptr;
  // Lengths are taken from canonical forms, so spelling such as "C:\gis\.\" gains nothing. With
  // "C:\gis\" and "C:\gis\roads\" both registered here, "C:\gis\roads\a" selects the second. On
  // equal length the first in map order stays.
  std::size_t bestLength = 0;
  for (const auto& entry : m_registeredFolders) {
    const FolderKey& key = entry.first;
    if (!detail::IsFolderWithin(path, key.folder)) continue;
    // A local path means a different folder on each computer, so "C:\gis" registered by another
    // machine does not cover this one's. A share path names the same place from anywhere and skips
    // the test.
    if (local && !SameNoCase(key.machine, m_machineName)) continue;
    if (!outMatch) return true;
    const std::size_t length = detail::CanonicalFolder(key.folder).size();
    if (!best || length > bestLength) {
      best = &entry;
      bestLength = length;
    }
    // No registered folder that contains the path can be deeper than the path itself, so the
    // search can stop here.
    if (SameFolder(key.folder, path)) break;
  }
  if (!best) return false;
  *outMatch = {best->first.folder, best->second};
  return true;
}

// Without the two optional outputs the search needs no best match and stops at the first
// registered folder that contains this one.
HRESULT DataStoreHelper::IsFolderRegistered(BSTR folder, VARIANT_BOOL* outRegistered) {
  return IsFolderRegisteredEx(folder, outRegistered, nullptr, nullptr);
}

HRESULT DataStoreHelper::IsFolderRegisteredEx(BSTR folder, VARIANT_BOOL* outRegistered,
                                              BSTR* outRegisteredFolder, BSTR* outServerFolder) {
  return Explained(kIsFolderRegisteredExTexts, [&]() -> HRESULT {
    RETURN_IF_NULL_ARG(outRegistered);
    *outRegistered = VARIANT_FALSE;
    if (outRegisteredFolder) *outRegisteredFolder = nullptr;
    if (outServerFolder) *outServerFolder = nullptr;
    const LONG mode = EffectiveMode();
    // The fixed modes answer before the folder is looked at; the two folder outputs then stay NULL
    // even when the answer is true.
    if (mode != kDataStoreCheckLoaded) {
      *outRegistered = ToVariantBool(mode == kDataStoreCheckEverythingRegistered);
      return S_OK;
    }
    const bool wanted = outRegisteredFolder || outServerFolder;
    FolderMatch match;
    if (!FolderIsRegistered(Bstr(folder).View(), wanted ? &match : nullptr)) return S_OK;
    // Both copies are made before either is handed out, so a failure while copying leaves the
    // caller's outputs NULL and the answer false.
    Bstr registered(match.registeredFolder);
    Bstr server(match.serverFolder);
    HandOut(registered, outRegisteredFolder);
    HandOut(server, outServerFolder);
    *outRegistered = VARIANT_TRUE;
    return S_OK;
  });
}

HRESULT DataStoreHelper::WorkspaceFolderIsRegistered(IDatabaseWorkspaceName* workspace,
                                                     bool& outRegistered,
                                                     FolderMatch* outMatch) const {
  outRegistered = false;
  Bstr path;
  // File-based workspaces are judged by their folder: the path of the name, or else that of the
  // opened workspace, goes through the same check as a plain folder. An object that lacks the
  // interfaces on the way counts as not registered, while a failed Open is returned as an error.
  RETURN_IF_FAILED(workspace->get_PathName(path.Put()));
  if (path.Empty()) {
    // A workspace known only by its connection: its opened workspace's full name has the path.
    const ComPtr<IName> name = TryAs<IName>(workspace);
    if (!name) return S_OK;
    ComPtr<IUnknown> opened;
    RETURN_IF_FAILED(name->Open(opened.Put()));
    const ComPtr<IWorkspaceFullName> fullName = TryAs<IWorkspaceFullName>(opened.Get());
    if (!TryAs<IWorkspaceDataset>(opened.Get()) || !fullName) return S_OK;
    ComPtr<IUnknown> full;
    if (FAILED(fullName->get_FullName(full.Put()))) return S_OK;
    const ComPtr<IDatabaseWorkspaceName> fullWorkspace = TryAs<IDatabaseWorkspaceName>(full.Get());
    if (!fullWorkspace) return S_OK;
    RETURN_IF_FAILED(fullWorkspace->get_PathName(path.Put()));
    RETURN_HR_IF(E_FAIL, path.Empty());
  }
  outRegistered = FolderIsRegistered(path.View(), outMatch);
  return S_OK;
}

HRESULT DataStoreHelper::DatabaseIsRegistered(IDatabaseWorkspaceName* workspace,
                                              bool& outRegistered, BSTR* outClientValue,
                                              BSTR* outServerValue) const {
  outRegistered = false;
  SecretBuffer connection;
  {
    Bstr text;
    // A workspace without a connection string cannot match, which is an answer and not an error.
    // The block ends the life of the plain BSTR early, right after its wipe.
    if (FAILED(workspace->get_ConnectionString(text.Put())) || text.Empty()) return S_OK;
    connection.Assign(text.View());
    platform::WipeBytes(text.Get(), text.Length() * sizeof(OLECHAR));
  }
  enum class Comparison { OleDb, PlugIn, Names };
  ComPtr<IUnknown> factory;
  if (FAILED(workspace->get_WorkspaceFactory(factory.Put()))) factory.Reset();
  // The factory decides how strings are compared: OLE DB and plug-in connections have their own
  // string comparisons, and everything else is compared as workspace names, which needs the
  // equality interface. Without a factory the last way is used.
  const Comparison comparison = TryAs<IOleDbWorkspaceFactory>(factory.Get())    ? Comparison::OleDb
                                : TryAs<IPlugInWorkspaceFactory>(factory.Get()) ? Comparison::PlugIn
                                                                                : Comparison::Names;
  const ComPtr<IWorkspaceNameEquality> equality = TryAs<IWorkspaceNameEquality>(workspace);
  if (comparison == Comparison::Names && !equality) return S_OK;
  namespace SU = platform::ServiceUtilities;
  for (std::size_t i = 0; i < m_clientConnectionStrings.size(); ++i) {
    const SecretBuffer& registered = m_clientConnectionStrings[i];
    bool same = false;
    if (comparison == Comparison::OleDb) {
      same = SU::IsOleDBConnectionStringSame(connection.View(), registered.View());
    } else if (comparison == Comparison::PlugIn) {
      same = SU::IsPlugInConnectionStringSame(connection.View(), registered.View());
    } else if (FAILED(SameWorkspace(equality.Get(), registered, same))) {
      // A registered string that makes no workspace name is skipped.
      continue;
    }
    if (!same) continue;
    Bstr client;
    Bstr server;
    // Only strings matched as workspace names can take the id form, because DataStoreIdForm works
    // through the database workspace factory. OLE DB and plug-in matches return the registered
    // string even when ids are asked for.
    const bool byIds = comparison == Comparison::Names && m_useDataStoreIds;
    if (outClientValue) {
      RETURN_IF_FAILED(byIds ? DataStoreIdForm(registered, m_databaseIds[i], client)
                             : CopySecret(registered, client));
    }
    if (outServerValue) {
      RETURN_IF_FAILED(byIds
                           ? DataStoreIdForm(m_serverConnectionStrings[i], m_databaseIds[i], server)
                           : CopySecret(m_serverConnectionStrings[i], server));
    }
    // Reached only when every requested form has been built, so a failure on the server string
    // does not leave the caller with a client string alone.
    HandOut(client, outClientValue);
    HandOut(server, outServerValue);
    outRegistered = true;
    return S_OK;
  }
  return S_OK;
}

HRESULT DataStoreHelper::IsWorkspaceRegistered(IDatabaseWorkspaceName* workspace,
                                               VARIANT_BOOL* outRegistered) {
  return IsWorkspaceRegisteredEx(workspace, outRegistered, nullptr, nullptr);
}

HRESULT DataStoreHelper::IsWorkspaceRegisteredEx(IDatabaseWorkspaceName* workspace,
                                                 VARIANT_BOOL* outRegistered, BSTR* outClientValue,
                                                 BSTR* outServerValue) {
  return Explained(kIsWorkspaceRegisteredExTexts, [&]() -> HRESULT {
    RETURN_IF_NULL_ARG(outRegistered);
    *outRegistered = VARIANT_FALSE;
    if (outClientValue) *outClientValue = nullptr;
    if (outServerValue) *outServerValue = nullptr;
    const LONG mode = EffectiveMode();
    if (mode != kDataStoreCheckLoaded) {
      *outRegistered = ToVariantBool(mode == kDataStoreCheckEverythingRegistered);
      return S_OK;
    }
    // Checked after the fixed modes, so under those a null workspace still gets an answer; only a
    // comparison with loaded data needs one.
    RETURN_HR_IF(E_INVALIDARG, !workspace);
    LONG type = 0;
    RETURN_IF_FAILED(workspace->get_Type(&type));
    bool registered = false;
    // Remote databases are matched by connection, all other workspaces by folder. The two outputs
    // follow suit: connection strings for the first, the registered folder and its server folder
    // for the second.
    if (type == kRemoteDatabaseWorkspace) {
      Bstr client;
      Bstr server;
      // Null is passed on for a value nobody wants, so no id form is built for it and its failure
      // cannot spoil the answer.
      RETURN_IF_FAILED(DatabaseIsRegistered(workspace, registered,
                                            outClientValue ? client.Put() : nullptr,
                                            outServerValue ? server.Put() : nullptr));
      HandOut(client, outClientValue);
      HandOut(server, outServerValue);
    } else {
      const bool wanted = outClientValue || outServerValue;
      FolderMatch match;
      RETURN_IF_FAILED(
          WorkspaceFolderIsRegistered(workspace, registered, wanted ? &match : nullptr));
      if (registered) {
        Bstr client(match.registeredFolder);
        Bstr server(match.serverFolder);
        HandOut(client, outClientValue);
        HandOut(server, outServerValue);
      }
    }
    *outRegistered = ToVariantBool(registered);
    return S_OK;
  });
}

HRESULT DataStoreHelper::GetRegisteredNames(LONG kind, IStringList** outNames) {
  return Explained(kGetRegisteredNamesTexts, [&]() -> HRESULT {
    RETURN_IF_NULL_ARG(outNames);
    *outNames = nullptr;
    const std::vector<platform::String>* names = nullptr;
    switch (kind) {
      case kRegisteredFileShares:
        names = &m_fileShareNames;
        break;
      case kRegisteredDatabases:
        names = &m_databaseNames;
        break;
      case kRegisteredManagedDatabases:
        names = &m_managedDatabaseNames;
        break;
      default:
        return E_INVALIDARG;
    }
    // The list stays in the ComPtr until every name is added; if one Add fails it is released and
    // the caller keeps NULL. An empty cache gives an empty list, not an error.
    ComPtr<IStringList> list;
    RETURN_IF_FAILED(BqCreateInstance(CLSID_StringList, list.Put()));
    RETURN_HR_IF(E_FAIL, !list);
    for (const platform::String& name : *names) {
      RETURN_IF_FAILED(list->Add(InlineBstr(name.c_str()).Get()));
    }
    *outNames = list.Detach();
    return S_OK;
  });
}

HRESULT DataStoreHelper::get_MachineName(BSTR* outName) {
  return Explained(kMachineNameTexts, [&]() -> HRESULT {
    RETURN_IF_NULL_ARG(outName);
    *outName = nullptr;
    platform::String name;
    RETURN_IF_FAILED(ReadMachineName(name));
    *outName = name.MakeBSTR();
    return *outName ? S_OK : E_OUTOFMEMORY;
  });
}

HRESULT DataStoreHelper::get_HasManagedDatabase(VARIANT_BOOL* outHas) {
  return Explained(kNoTexts, [&]() -> HRESULT {
    RETURN_IF_NULL_ARG(outHas);
    *outHas = ToVariantBool(!m_managedDatabaseNames.empty() && !m_managedDatabaseNames[0].empty());
    return S_OK;
  });
}

HRESULT DataStoreHelper::get_UseDataStoreIds(VARIANT_BOOL* outUse) {
  return Explained(kNoTexts, [&]() -> HRESULT {
    RETURN_IF_NULL_ARG(outUse);
    *outUse = ToVariantBool(m_useDataStoreIds);
    return S_OK;
  });
}

HRESULT DataStoreHelper::put_UseDataStoreIds(VARIANT_BOOL use) {
  m_useDataStoreIds = use == VARIANT_TRUE;
  return S_OK;
}

// Compares with the strings the server uses, whereas IsWorkspaceRegistered compares with the
// clients' ones, and it includes the managed database, which that method does not search. Finding
// nothing is a success with the found flag false.
HRESULT DataStoreHelper::FindServerDatabase(IDatabaseWorkspaceName* workspace,
                                            VARIANT_BOOL* outFound, BSTR* outServerConnection) {
  return Explained(kFindServerDatabaseTexts, [&]() -> HRESULT {
    RETURN_HR_IF(E_POINTER, !outFound || !outServerConnection);
    *outFound = VARIANT_FALSE;
    *outServerConnection = nullptr;
    RETURN_HR_IF(E_INVALIDARG, !workspace);
    LONG type = 0;
    RETURN_IF_FAILED(workspace->get_Type(&type));
    RETURN_HR_IF(E_INVALIDARG, type != kRemoteDatabaseWorkspace);
    const ComPtr<IWorkspaceNameEquality> equality = TryAs<IWorkspaceNameEquality>(workspace);
    RETURN_HR_IF(E_INVALIDARG, !equality);
    // The managed database first, then the registered ones in load order.
    auto found = [&](const SecretBuffer& connection, const platform::String& id) -> HRESULT {
      // The text is completed before either output is written, so a refused id returns its error
      // with the found flag still false and the string NULL.
      Bstr text;
      RETURN_IF_FAILED(m_useDataStoreIds ? DataStoreIdForm(connection, id, text)
                                         : CopySecret(connection, text));
      *outFound = VARIANT_TRUE;
      *outServerConnection = text.Detach();
      return S_OK;
    };
    bool same = false;
    if (!m_managedConnectionString.Empty()) {
      RETURN_IF_FAILED(SameWorkspace(equality.Get(), m_managedConnectionString, same));
      if (same) return found(m_managedConnectionString, m_managedDatabaseId);
    }
    for (std::size_t i = 0; i < m_serverConnectionStrings.size(); ++i) {
      // A comparison that fails ends the search with its error here, while DatabaseIsRegistered
      // passes over such an entry and goes on.
      RETURN_IF_FAILED(SameWorkspace(equality.Get(), m_serverConnectionStrings[i], same));
      if (same) return found(m_serverConnectionStrings[i], m_databaseIds[i]);
    }
    return S_OK;
  });
}

}  // namespace ltv
