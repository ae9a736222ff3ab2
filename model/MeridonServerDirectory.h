// MeridonServerDirectory: one server directory of a Meridon site.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerDirectory3.h"
#include "LTVClient/model/IServerDirectoryImpl.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "platform/com/IClone.h"

namespace ltv {

// A value object for a directory's paths, type and clean-up rule; it enforces which clean-up
// modes a directory type allows. The paths are data for the site and never opened here.
class MeridonServerDirectory final
    : public ComObject<MeridonServerDirectory, IServerDirectory3, IServerDirectoryImpl, IClone> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerDirectory;

  explicit MeridonServerDirectory(IUnknown* outer = nullptr) : ComObject(outer) {}

  // IServerDirectory, IServerDirectory2, IServerDirectory3
  HRESULT get_PhysicalPath(BSTR* outPhysicalPath) override;
  HRESULT put_PhysicalPath(BSTR physicalPath) override;
  HRESULT get_VirtualPath(BSTR* outVirtualPath) override;
  HRESULT put_VirtualPath(BSTR virtualPath) override;
  HRESULT get_Description(BSTR* outDescription) override;
  HRESULT put_Description(BSTR description) override;
  HRESULT get_CleanupMode(LONG* outMode) override;
  HRESULT put_CleanupMode(LONG mode) override;
  HRESULT get_MaxFileAge(LONG* outMaxFileAge) override;
  HRESULT put_MaxFileAge(LONG maxFileAge) override;
  HRESULT get_DirectoryType(LONG* outType) override;
  HRESULT put_DirectoryType(LONG type) override;
  HRESULT get_Name(BSTR* outName) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT get_TypeFlag1(VARIANT_BOOL* outFlag) override;
  HRESULT get_TypeFlag2(VARIANT_BOOL* outFlag) override;
  HRESULT get_TypeFlag3(VARIANT_BOOL* outFlag) override;
  HRESULT get_TypeFlag4(VARIANT_BOOL* outFlag) override;
  // IServerDirectoryImpl
  HRESULT put_TypeFlag1(VARIANT_BOOL flag) override;
  HRESULT put_TypeFlag2(VARIANT_BOOL flag) override;
  HRESULT put_TypeFlag3(VARIANT_BOOL flag) override;
  HRESULT put_TypeFlag4(VARIANT_BOOL flag) override;
  // IClone
  HRESULT Clone(IClone** outCopy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* outEqual) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* outIdentical) override;

 private:
  ~MeridonServerDirectory() override = default;

  Bstr m_physicalPath{u""};
  Bstr m_virtualPath{u""};
  Bstr m_description{u""};
  Bstr m_name{u""};
  LONG m_cleanupMode = 1;    // TIME_ELAPSED_SINCE_LAST_MODIFIED
  LONG m_directoryType = 9;  // not set
  LONG m_maxFileAge = 10;
  VARIANT_BOOL m_typeFlags[4] = {VARIANT_TRUE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE};
};

}  // namespace ltv
