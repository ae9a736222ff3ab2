// MeridonServerConfigStore: the accessors.
#include "model/MeridonServerConfigStore.h"

#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

// Accessors over three independent fields: the type number is assigned directly and its setter
// returns S_OK for any value, while the class name and connection string are stored through
// SetPlainText, whose result the caller receives. No setter checks one field against another, so
// the order of calls is free.
HRESULT MeridonServerConfigStore::get_Type(LONG* outType) {
  return detail::GetValueField(m_type, outType);
}
HRESULT MeridonServerConfigStore::put_Type(LONG type) {
  m_type = type;
  return S_OK;
}
HRESULT MeridonServerConfigStore::get_Class(BSTR* outClassName) {
  return detail::GetTextField(m_class, outClassName);
}
HRESULT MeridonServerConfigStore::put_Class(BSTR className) {
  return detail::SetPlainText(m_class, className);
}
HRESULT MeridonServerConfigStore::get_ConnectionString(BSTR* outConnectionString) {
  return detail::GetTextField(m_connectionString, outConnectionString);
}
HRESULT MeridonServerConfigStore::put_ConnectionString(BSTR connectionString) {
  return detail::SetPlainText(m_connectionString, connectionString);
}

}  // namespace ltv
