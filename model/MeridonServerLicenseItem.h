// MeridonServerLicenseItem: one licensed item of a Meridon site, and the fields it shares with
// the licence extension.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServerLicenseItem.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/Variant.h"
#include "model/ModelHelpers.h"
#include "model/ValueFields.h"

namespace ltv {

namespace detail {

// A copy of `field` into the caller's VARIANT, which is initialised first; E_POINTER for NULL.
HRESULT CopyExpiration(const Variant& field, VARIANT* outValue);
// Replaces `field` with a copy of `value`; the field stays on failure.
HRESULT StoreExpiration(Variant& field, const VARIANT& value);

// The name, version and expiration of a licence item, for the classes whose interface derives
// from IMeridonServerLicenseItem.
template <class Derived, class I>
class LicenseItemBase : public ComObject<Derived, I> {
 public:
  HRESULT get_Name(BSTR* outName) override { return GetTextField(m_name, outName); }
  HRESULT put_Name(BSTR name) override { return SetPlainText(m_name, name); }
  HRESULT get_Version(BSTR* outVersion) override { return GetTextField(m_version, outVersion); }
  HRESULT put_Version(BSTR version) override { return SetPlainText(m_version, version); }
  HRESULT get_Expiration(VARIANT* outExpiration) override {
    return CopyExpiration(m_expiration, outExpiration);
  }
  HRESULT put_Expiration(VARIANT expiration) override {
    return StoreExpiration(m_expiration, expiration);
  }

 protected:
  explicit LicenseItemBase(IUnknown* outer) : ComObject<Derived, I>(outer) {}
  ~LicenseItemBase() override = default;

 private:
  Bstr m_name{u""};
  Bstr m_version{u""};
  Variant m_expiration = Variant::FromString(u"");
};

}  // namespace detail

// A value object for an edition, level, data feature or extension of a site's licence.
class MeridonServerLicenseItem final
    : public detail::LicenseItemBase<MeridonServerLicenseItem, IMeridonServerLicenseItem> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerLicenseItem;

  explicit MeridonServerLicenseItem(IUnknown* outer = nullptr) : LicenseItemBase(outer) {}

 private:
  ~MeridonServerLicenseItem() override = default;
};

}  // namespace ltv
