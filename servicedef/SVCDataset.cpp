// SVCDataset: its XML form (with the dataset-type converter) and copy.
#include "servicedef/SVCDataset.h"

namespace ltv {

namespace {

thread_local IDatasetTypeNames* t_scopeConverter = nullptr;

// A new converter; NULL when the installation has none.
ComPtr<IDatasetTypeNames> NewConverter() {
  ComPtr<IDatasetTypeNames> converter;
  if (FAILED(BqCreateInstance(CLSID_DatasetTypeNames, converter.Put(),
                              CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER |
                                  CLSCTX_REMOTE_SERVER))) {
    converter.Reset();
  }
  return converter;
}

// The converter of the thread's scope, else a new one for this read or write.
ComPtr<IDatasetTypeNames> CreateConverter() {
  if (t_scopeConverter) return ComPtr<IDatasetTypeNames>(t_scopeConverter);
  return NewConverter();
}

}  // namespace

namespace detail {

DatasetTypeScope::DatasetTypeScope() : m_previous(t_scopeConverter) {
  if (!m_previous) {
    m_converter = NewConverter();
    t_scopeConverter = m_converter.Get();
  }
}

DatasetTypeScope::~DatasetTypeScope() { t_scopeConverter = m_previous; }

IDatasetTypeNames* DatasetTypeScope::Current() { return t_scopeConverter; }

}  // namespace detail

HRESULT SVCDataset::Serialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementWriter out(data, GetClassName());
  detail::WriteItemPaths(out, m_item, false);
  out.Text(u"OnServerName", m_item.onServerName);
  // The converter's answer is not checked: without a name the element is an empty text.
  Bstr typeName;
  if (const ComPtr<IDatasetTypeNames> converter = CreateConverter()) {
    converter->ValueToName(m_datasetType, typeName.Put());
  }
  out.Text(u"DatasetType", typeName.Get() ? typeName : Bstr(u""));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCDataset::Deserialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementReader in(data);
  RETURN_IF_FAILED(detail::ReadItemPaths(in, m_item, false));
  LONG index = -1;
  if (in.Find(u"DatasetType", index) == S_OK) {
    Bstr typeName;
    RETURN_IF_FAILED(data->GetString(index, typeName.Put()));
    if (const ComPtr<IDatasetTypeNames> converter = CreateConverter()) {
      LONG value = m_datasetType;
      if (SUCCEEDED(converter->NameToValue(typeName.Get(), &value))) m_datasetType = value;
    }
  }
  RETURN_IF_FAILED(in.Text(u"OnServerName", m_item.onServerName));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCDataset::CopyInto(SVCDataset& copy) const {
  copy.m_item = m_item;
  copy.m_datasetType = m_datasetType;
  return S_OK;
}

}  // namespace ltv
