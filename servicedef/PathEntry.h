// PathEntry: the file and folder entries of a service definition, which share one shape.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCFile.h"
#include "LTVClient/servicedef/ISVCFolder.h"
#include "frame/ComObject.h"
#include "platform/xml/IXMLSerialize.h"
#include "servicedef/ModelConventions.h"

namespace ltv {

// A server item with a by-reference flag: SVCFile and SVCFolder.
template <class OwnI, const CLSID& kClassId>
class PathEntry final : public ComObject<PathEntry<OwnI, kClassId>, OwnI, detail::ServerItem,
                                         detail::ModelCloneStubs, IXMLSerialize> {
  using Base =
      ComObject<PathEntry, OwnI, detail::ServerItem, detail::ModelCloneStubs, IXMLSerialize>;

 public:
  // The class ID is a template argument, so the file and the folder entry differ in COM identity
  // and interface while sharing all the code.
  static constexpr const CLSID& kClsid = kClassId;
  explicit PathEntry(IUnknown* outer = nullptr) : Base(outer) {}

  HRESULT get_ByReference(VARIANT_BOOL* outValue) override {
    return detail::GetModelValue(m_byReference, outValue);
  }
  HRESULT put_ByReference(VARIANT_BOOL value) override {
    return detail::PutModelValue(m_byReference, value);
  }

  HRESULT Clone(IClone** outCopy) override { return detail::CloneModel(*this, outCopy); }
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  // Plain assignments of the item and the flag, with no object to copy, so S_OK is the only result
  // it returns.
  HRESULT CopyInto(PathEntry& copy) const;

 private:
  // Private, so outside code can neither delete an entry nor place one on the stack; its life is
  // left to COM reference counting.
  ~PathEntry() override = default;

  VARIANT_BOOL m_byReference = VARIANT_FALSE;
};

using SVCFile = PathEntry<ISVCFile, CLSID_SVCFile>;
using SVCFolder = PathEntry<ISVCFolder, CLSID_SVCFolder>;

// Keeps including files from instantiating the class themselves. Each line pairs with an explicit
// instantiation in PathEntry.cpp, and without that partner the link fails.
extern template class PathEntry<ISVCFile, CLSID_SVCFile>;
extern template class PathEntry<ISVCFolder, CLSID_SVCFolder>;

}  // namespace ltv
