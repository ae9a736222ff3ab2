// IDataStoreHelper: which local folders and databases a site has registered as data stores, and
// under which server folder or server connection string the site knows them. One object per
// thread (the class factory is a per-thread singleton); its caches are shared by every caller on
// that thread until Clear, a new load or a new mode. Every failure leaves an error object with its
// text (that of a component the helper called, when it left one).
#pragma once

#include "LTVClient/frame/IName.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IStringList.h"
#include "LTVClient/platform/data/IWorkspaceNames.h"
#include "LTVClient/siteadmin/IEnumMeridonDataSpaceItem.h"
#include "LTVClient/siteadmin/IMeridonServerObjectAdmin.h"

// The answers of put_CheckMode: check against the loaded items, nothing registered, everything
// registered. Any other value behaves as the first.
inline constexpr LONG kDataStoreCheckLoaded = 0;
inline constexpr LONG kDataStoreCheckNothingRegistered = 1;
inline constexpr LONG kDataStoreCheckEverythingRegistered = 2;

// The kinds of GetRegisteredNames: file shares, enterprise databases not managed by the site,
// the site's managed databases.
inline constexpr LONG kRegisteredFileShares = 0;
inline constexpr LONG kRegisteredDatabases = 1;
inline constexpr LONG kRegisteredManagedDatabases = 2;

inline constexpr IID IID_IDataStoreHelper = {
    0x7D6332FB, 0x5454, 0x428A, {0xAC, 0x19, 0x86, 0x3E, 0x30, 0x33, 0x13, 0x67}};
struct IDataStoreHelper : IUnknown {
  using BaseInterface = IUnknown;
  // Stores the mode, empties the caches and counts as loaded.
  virtual HRESULT put_CheckMode(LONG mode) = 0;  // 3
  // Mode 0, caches emptied, then the items of both enumerators (either may be NULL).
  virtual HRESULT LoadDataItems(IEnumMeridonDataSpaceItem* databases,
                                IEnumMeridonDataSpaceItem* fileShares) = 0;  // 4
  // Opens the name and loads from its connection's site administration. E_INVALIDARG for NULL,
  // E_FAIL when the name leads to no site administration object.
  virtual HRESULT LoadFromConnectionName(IName* connectionName) = 0;  // 5
  // Loads the site's "/enterpriseDatabases" (type 3) and "/fileShares" (type 1) items.
  virtual HRESULT LoadFromAdmin(IMeridonServerObjectAdmin* admin) = 0;  // 6
  virtual HRESULT get_Loaded(VARIANT_BOOL* outLoaded) = 0;  // 7
  // Empties the caches; loaded and UseDataStoreIds become false.
  virtual HRESULT Clear() = 0;  // 8
  // Whether the folder is a registered folder or lies below one, decided on canonical paths (both
  // separators, "." and ".." resolved, letter case ignored). A drive or rooted folder counts only
  // where it is registered for this machine; a share (\\server\share) on every machine.
  virtual HRESULT IsFolderRegistered(BSTR folder, VARIANT_BOOL* outRegistered) = 0;  // 9
  // The two strings are optional (NULL when not asked for) and set to NULL first; when either is
  // asked for, the deepest registered folder and its server folder are handed out.
  virtual HRESULT IsFolderRegisteredEx(BSTR folder, VARIANT_BOOL* outRegistered,
                                       BSTR* outRegisteredFolder,
                                       BSTR* outServerFolder) = 0;  // 10
  virtual HRESULT IsWorkspaceRegistered(IDatabaseWorkspaceName* workspace,
                                        VARIANT_BOOL* outRegistered) = 0;  // 11
  // A database (kind 2) is matched by connection string or workspace name; with UseDataStoreIds
  // a name match hands out the strings with "INSTANCE" = "DSID=<item id>". E_FAIL when the id the
  // site sent is not a data store id (1 to 64 letters, digits, "-" and "_").
  virtual HRESULT IsWorkspaceRegisteredEx(IDatabaseWorkspaceName* workspace,
                                          VARIANT_BOOL* outRegistered, BSTR* outClientValue,
                                          BSTR* outServerValue) = 0;  // 12
  // A new string list of the names of one kind, in load order. E_INVALIDARG for another kind.
  virtual HRESULT GetRegisteredNames(LONG kind, IStringList** outNames) = 0;  // 13
  // This computer's host name, asked anew at each call. E_FAIL when it cannot be read.
  virtual HRESULT get_MachineName(BSTR* outName) = 0;  // 14
  virtual HRESULT get_HasManagedDatabase(VARIANT_BOOL* outHas) = 0;  // 15
  virtual HRESULT get_UseDataStoreIds(VARIANT_BOOL* outUse) = 0;  // 16
  virtual HRESULT put_UseDataStoreIds(VARIANT_BOOL use) = 0;  // 17
  // The server connection string of the managed or a registered enterprise database (kind-2
  // workspaces only), by workspace name; in its data-store-id form with UseDataStoreIds (E_FAIL
  // for an id that is not a data store id, as above).
  virtual HRESULT FindServerDatabase(IDatabaseWorkspaceName* workspace, VARIANT_BOOL* outFound,
                                     BSTR* outServerConnection) = 0;  // 18
};
template <>
constexpr const IID& IidOf<IDataStoreHelper>() {
  return IID_IDataStoreHelper;
}
