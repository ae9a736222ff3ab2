// VDPDataSourceMappingInfo: one data source mapping of a mapping server.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/vdpadmin/IVDPDataSourceMappingInfo.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"

namespace ltv {

// The database server, database and user that a mapping maps to one of the server's data
// sources; four texts, empty at first.
class VDPDataSourceMappingInfo final
    : public ComObject<VDPDataSourceMappingInfo, IVDPDataSourceMappingInfo> {
 public:
  static constexpr const CLSID& kClsid = CLSID_VDPDataSourceMappingInfo;
  static constexpr const OLECHAR* kClassName = u"VDPDataSourceMappingInfo";

  explicit VDPDataSourceMappingInfo(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT put_ServerName(BSTR name) override { return Put(m_serverName, name); }
  HRESULT get_ServerName(BSTR* outName) override { return Get(m_serverName, outName); }
  HRESULT put_DatabaseName(BSTR name) override { return Put(m_databaseName, name); }
  HRESULT get_DatabaseName(BSTR* outName) override { return Get(m_databaseName, outName); }
  HRESULT put_UserName(BSTR name) override { return Put(m_userName, name); }
  HRESULT get_UserName(BSTR* outName) override { return Get(m_userName, outName); }
  HRESULT put_DatasourceName(BSTR name) override { return Put(m_datasourceName, name); }
  HRESULT get_DatasourceName(BSTR* outName) override { return Get(m_datasourceName, outName); }

 private:
  ~VDPDataSourceMappingInfo() override = default;
  static HRESULT Put(Bstr& field, BSTR text);
  static HRESULT Get(const Bstr& field, BSTR* outText);

  Bstr m_serverName;
  Bstr m_databaseName;
  Bstr m_userName;
  Bstr m_datasourceName;
};

}  // namespace ltv
