// LTVConnectionCache: add, remove, find newest first, clear.
#include "connection/LTVConnectionCache.h"

#include "LTVClient/connection/ILTVServerConnection.h"
#include "LTVClient/connection/ILTVServerConnectionImpl.h"
#include "frame/ComPtr.h"
#include "platform/data/IPropertySet.h"

namespace ltv {

// What Remove answers for a connection that cannot report its properties.
static constexpr HRESULT kCannotReadProperties = static_cast<HRESULT>(0xFFFFFFFF);

LTVConnectionCache::~LTVConnectionCache() { Clear(); }

HRESULT LTVConnectionCache::Add(ILTVServerConnectionImpl* connection) {
  if (!connection) return E_FAIL;
  // No reference is taken for an entry the array could not hold.
  if (!m_connections.InsertAt(connection, -1)) return E_OUTOFMEMORY;
  connection->AddRef();
  return S_OK;
}

HRESULT LTVConnectionCache::Remove(ILTVServerConnectionImpl* connection) {
  if (!connection) return E_FAIL;
  {
    ComPtr<IPropertySet> properties;
    if (FAILED(connection->get_ConnectionProperties(properties.Put()))) {
      return kCannotReadProperties;
    }
  }
  for (int i = m_connections.Count() - 1; i >= 0; --i) {
    if (m_connections.Data()[i] != connection) continue;
    ComPtr<ILTVServerConnectionImpl> held = ComPtr<ILTVServerConnectionImpl>::Adopt(connection);
    m_connections.RemoveAt(1, i);
    break;
  }
  return S_OK;
}

int LTVConnectionCache::FindIndex(IPropertySet* properties) {
  for (int i = m_connections.Count() - 1; i >= 0; --i) {
    VARIANT_BOOL match = VARIANT_FALSE;
    if (FAILED(m_connections.Data()[i]->IsConnectedAs(properties, &match))) return -1;
    if (match == VARIANT_TRUE) return i;
  }
  return -1;
}

HRESULT LTVConnectionCache::Find(IPropertySet* properties, ILTVServerConnection** outConnection) {
  if (!properties || !outConnection) return E_POINTER;
  *outConnection = nullptr;
  const int index = FindIndex(properties);
  if (index < 0) return S_FALSE;
  return m_connections.Data()[index]->QueryInterface(IidOf<ILTVServerConnection>(),
                                                     reinterpret_cast<void**>(outConnection));
}

HRESULT LTVConnectionCache::Clear() {
  while (!m_connections.Empty()) {
    const int last = m_connections.Count() - 1;
    ILTVServerConnectionImpl* connection = m_connections.Data()[last];
    m_connections.RemoveAt(1, last);
    // Released after it left the array: its destructor may come back to this cache.
    ComPtr<ILTVServerConnectionImpl>::Adopt(connection);
  }
  return S_OK;
}

}  // namespace ltv
