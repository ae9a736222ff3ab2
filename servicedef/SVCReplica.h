// SVCReplica: one replica kept by a service-definition database.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCReplica.h"
#include "frame/ComObject.h"
#include "platform/data/IReplicaDescription.h"
#include "platform/xml/IXMLSerialize.h"
#include "servicedef/ModelConventions.h"

namespace ltv {


// A replica entry: identity, the datasets it covers, its update direction and description.
class SVCReplica final
    : public ComObject<SVCReplica, ISVCReplica, detail::ModelCloneStubs, IXMLSerialize> {
 public:
  static constexpr const CLSID& kClsid = CLSID_SVCReplica;
  // A non-null `outer` is the controlling object of a COM aggregate; the default makes a
  // standalone object.
  explicit SVCReplica(IUnknown* outer = nullptr) : ComObject(outer) {}

  // The simple properties hand their member to the shared model helpers, so argument handling for
  // all of them lives there and not in this class.
  HRESULT get_ID(BSTR* outValue) override { return detail::GetModelText(m_id, outValue); }
  HRESULT put_ID(BSTR value) override { return detail::PutModelText(m_id, value); }
  HRESULT get_Name(BSTR* outValue) override { return detail::GetModelText(m_name, outValue); }
  HRESULT put_Name(BSTR value) override { return detail::PutModelText(m_name, value); }
  HRESULT get_DatasetIDs(IStringList** outValue) override {
    return detail::GetModelObject(m_datasetIds, outValue);
  }
  HRESULT put_DatasetIDs(IStringList* value) override {
    return detail::PutModelObject(m_datasetIds, value);
  }
  HRESULT get_UpdateDirection(LONG* outValue) override {
    return detail::GetModelValue(m_updateDirection, outValue);
  }
  HRESULT put_UpdateDirection(LONG value) override {
    return detail::PutModelValue(m_updateDirection, value);
  }
  // The description has its own code in the .cpp instead of the model helpers, since its interface
  // is only declared and the pointer must be cast.
  HRESULT get_Definition(IReplicaDescription** outValue) override;
  HRESULT put_Definition(IReplicaDescription* value) override;

  HRESULT Clone(IClone** outCopy) override { return detail::CloneModel(*this, outCopy); }
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  // Fills an object that already exists and overwrites each member. A new member has to be added
  // here as well as in Serialize and Deserialize, or it is lost on a copy or a round trip.
  HRESULT CopyInto(SVCReplica& copy) const;

 private:
  // Private, so outside code can neither delete a replica nor place one on the stack; its life is
  // governed by its reference count.
  ~SVCReplica() override = default;

  // The texts start as empty strings, not as null pointers.
  Bstr m_id{u""};
  Bstr m_name{u""};
  // The description as its own interface (IID_IReplicaDescription), held as IUnknown.
  ComPtr<IUnknown> m_definition;
  ComPtr<IStringList> m_datasetIds;
  LONG m_updateDirection = 0;
};

}  // namespace ltv
