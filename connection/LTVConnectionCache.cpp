// LTVConnectionCache: add, remove, find newest first, clear.
#include "connection/LTVConnectionCache.h"

#include <algorithm>

#include "LTVClient/connection/ILTVServerConnection.h"
#include "LTVClient/connection/ILTVServerConnectionImpl.h"
#include "connection/ConnectionProperties.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"

namespace ltv {

// What Remove answers for a connection that cannot report its properties.
static constexpr HRESULT kCannotReadProperties = static_cast<HRESULT>(0xFFFFFFFF);

namespace {

// The user key of a set: its USER text folded; a set without USER files under the empty key, as
// a connection without a user name does. False for a USER that is not text, which no
// connection matches. Throws std::bad_alloc.
bool UserKeyOf(IPropertySet* properties, std::u16string& outKey) {
  outKey.clear();
  if (!properties) return true;
  Variant user;
  if (!ReadProperty(properties, connection_keys::kUser, user)) return true;
  if (user.vt != VT_BSTR) return false;
  outKey = FoldNoCase(user.bstrVal ? std::u16string_view(user.bstrVal, SysStringLen(user.bstrVal))
                                   : std::u16string_view());
  return true;
}

// The user key a connection files under: the USER of its working set, which its matching reads
// as its user name. A connection without a set, or with a USER that is not text, matches no
// lookup at all; it files under the empty key, where its own comparison turns every lookup down.
std::u16string UserKeyOf(ILTVServerConnectionImpl* connection) {
  ComPtr<IPropertySet> properties;
  std::u16string key;
  if (FAILED(connection->get_ConnectionProperties(properties.Put())) ||
      !UserKeyOf(properties.Get(), key)) {
    key.clear();
  }
  return key;
}

}  // namespace

LTVConnectionCache::~LTVConnectionCache() { Clear(); }

HRESULT LTVConnectionCache::Add(ILTVServerConnectionImpl* connection) try {
  if (!connection) return E_FAIL;
  std::u16string key = UserKeyOf(connection);
  std::vector<ILTVServerConnectionImpl*>& sameUser = m_byUser[key];
  sameUser.push_back(connection);
  try {
    m_userKeys.push_back(std::move(key));
  } catch (...) {
    sameUser.pop_back();
    throw;
  }
  // No reference is taken for an entry the array could not hold.
  if (!m_connections.InsertAt(connection, -1)) {
    m_userKeys.pop_back();
    sameUser.pop_back();
    return E_OUTOFMEMORY;
  }
  connection->AddRef();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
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
    // The newest entry of this connection under its key is the newest in the array too.
    const auto sameUser = m_byUser.find(m_userKeys[static_cast<std::size_t>(i)]);
    if (sameUser != m_byUser.end()) {
      auto& entries = sameUser->second;
      const auto newest = std::find(entries.rbegin(), entries.rend(), connection);
      if (newest != entries.rend()) entries.erase(std::next(newest).base());
      if (entries.empty()) m_byUser.erase(sameUser);
    }
    m_userKeys.erase(m_userKeys.begin() + i);
    ComPtr<ILTVServerConnectionImpl> held = ComPtr<ILTVServerConnectionImpl>::Adopt(connection);
    m_connections.RemoveAt(1, i);
    break;
  }
  return S_OK;
}

ILTVServerConnectionImpl* LTVConnectionCache::FindEntry(IPropertySet* properties) {
  std::u16string key;
  if (!UserKeyOf(properties, key)) return nullptr;
  const auto sameUser = m_byUser.find(key);
  if (sameUser == m_byUser.end()) return nullptr;
  const auto& entries = sameUser->second;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    VARIANT_BOOL match = VARIANT_FALSE;
    if (FAILED((*it)->IsConnectedAs(properties, &match))) return nullptr;
    if (match == VARIANT_TRUE) return *it;
  }
  return nullptr;
}

HRESULT LTVConnectionCache::Find(IPropertySet* properties,
                                 ILTVServerConnection** outConnection) try {
  if (!properties || !outConnection) return E_POINTER;
  *outConnection = nullptr;
  ILTVServerConnectionImpl* found = FindEntry(properties);
  if (!found) return S_FALSE;
  return found->QueryInterface(IidOf<ILTVServerConnection>(),
                               reinterpret_cast<void**>(outConnection));
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVConnectionCache::Clear() {
  m_byUser.clear();
  m_userKeys.clear();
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
