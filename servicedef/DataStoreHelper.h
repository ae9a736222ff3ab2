// DataStoreHelper: the folders and databases a site has registered as data stores.
#pragma once

#include <map>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/IDataStoreHelper.h"
#include "connection/SecretBuffer.h"
#include "frame/ComObject.h"
#include "platform/core/String.h"

namespace ltv {

// One object per thread: loads a site's registered file shares and enterprise databases once and
// answers whether a local folder or a database lies inside them. The databases' connection
// strings stay in wiped buffers and are never traced.
class DataStoreHelper final : public ComObject<DataStoreHelper, IDataStoreHelper> {
 public:
  static constexpr const CLSID& kClsid = CLSID_DataStoreHelper;

  explicit DataStoreHelper(IUnknown* outer = nullptr);

  HRESULT put_CheckMode(LONG mode) override;
  HRESULT LoadDataItems(IEnumMeridonDataSpaceItem* databases,
                        IEnumMeridonDataSpaceItem* fileShares) override;
  HRESULT LoadFromConnectionName(IName* connectionName) override;
  HRESULT LoadFromAdmin(IMeridonServerObjectAdmin* admin) override;
  HRESULT get_Loaded(VARIANT_BOOL* outLoaded) override;
  HRESULT Clear() override;
  HRESULT IsFolderRegistered(BSTR folder, VARIANT_BOOL* outRegistered) override;
  HRESULT IsFolderRegisteredEx(BSTR folder, VARIANT_BOOL* outRegistered, BSTR* outRegisteredFolder,
                               BSTR* outServerFolder) override;
  HRESULT IsWorkspaceRegistered(IDatabaseWorkspaceName* workspace,
                                VARIANT_BOOL* outRegistered) override;
  HRESULT IsWorkspaceRegisteredEx(IDatabaseWorkspaceName* workspace, VARIANT_BOOL* outRegistered,
                                  BSTR* outClientValue, BSTR* outServerValue) override;
  HRESULT GetRegisteredNames(LONG kind, IStringList** outNames) override;
  HRESULT get_MachineName(BSTR* outName) override;
  HRESULT get_HasManagedDatabase(VARIANT_BOOL* outHas) override;
  HRESULT get_UseDataStoreIds(VARIANT_BOOL* outUse) override;
  HRESULT put_UseDataStoreIds(VARIANT_BOOL use) override;
  HRESULT FindServerDatabase(IDatabaseWorkspaceName* workspace, VARIANT_BOOL* outFound,
                             BSTR* outServerConnection) override;

 private:
  ~DataStoreHelper() override = default;

  // A registered folder as a client sees it and the machine it is registered on; ordered by
  // folder, then machine, both without regard to letter case.
  struct FolderKey {
    platform::String folder;
    platform::String machine;
  };
  struct FolderKeyLess {
    bool operator()(const FolderKey& a, const FolderKey& b) const;
  };
  // Where a folder matched: the registered folder and the server folder it stands for.
  struct FolderMatch {
    platform::String registeredFolder;
    platform::String serverFolder;
  };

  // Mode 0 with every cache emptied (the mode check of the answers reads the effective mode).
  void StartLoad();
  void EmptyCaches();
  LONG EffectiveMode() const;
  void LoadDatabases(IEnumMeridonDataSpaceItem* items);
  void LoadFileShares(IEnumMeridonDataSpaceItem* items);
  // With `outMatch` the deepest registered folder is asked for; without it any will do.
  bool FolderIsRegistered(std::u16string_view folder, FolderMatch* outMatch) const;
  HRESULT WorkspaceFolderIsRegistered(IDatabaseWorkspaceName* workspace, bool& outRegistered,
                                      FolderMatch* outMatch) const;
  HRESULT DatabaseIsRegistered(IDatabaseWorkspaceName* workspace, bool& outRegistered,
                               BSTR* outClientValue, BSTR* outServerValue) const;

  std::map<FolderKey, platform::String, FolderKeyLess> m_registeredFolders;
  // Parallel: entry i of each belongs to the same enterprise database.
  std::vector<SecretBuffer> m_clientConnectionStrings;
  std::vector<SecretBuffer> m_serverConnectionStrings;
  std::vector<platform::String> m_databaseIds;
  std::vector<platform::String> m_databaseNames;
  std::vector<platform::String> m_managedDatabaseNames;
  std::vector<platform::String> m_fileShareNames;
  LONG m_mode = kDataStoreCheckLoaded;
  bool m_loaded = false;
  platform::String m_machineName;
  bool m_useDataStoreIds = false;
  platform::String m_managedDatabaseId;
  SecretBuffer m_managedConnectionString;
};

}  // namespace ltv
