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
// as its user name (a connection without a set or without USER: the empty key). False when it
// cannot report its set or its USER is no text: such a connection is asked on every lookup.
// Throws std::bad_alloc.
bool UserKeyOf(ILTVServerConnectionImpl* connection, std::u16string& outKey) {
  outKey.clear();
  ComPtr<IPropertySet> properties;
  if (FAILED(connection->get_ConnectionProperties(properties.Put()))) return false;
  return UserKeyOf(properties.Get(), outKey);
}

}  // namespace

LTVConnectionCache::~LTVConnectionCache() { Clear(); }

HRESULT LTVConnectionCache::Add(ILTVServerConnectionImpl* connection) try {
  if (!connection) return E_FAIL;
  Filing filing;
  filing.filed = UserKeyOf(connection, filing.userKey);
  filing.serial = m_nextSerial;
  std::vector<Listed>& list = filing.filed ? m_byUser[filing.userKey] : m_unfiled;
  list.push_back({connection, filing.serial});
  try {
    m_filings.push_back(std::move(filing));
  } catch (...) {
    list.pop_back();
    throw;
  }
  // No reference is taken for an entry the array could not hold.
  if (!m_connections.InsertAt(connection, -1)) {
    m_filings.pop_back();
    list.pop_back();
    return E_OUTOFMEMORY;
  }
  ++m_nextSerial;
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
    const Filing& filing = m_filings[static_cast<std::size_t>(i)];
    // The entry of that serial, found from the newest end of its list.
    auto unlist = [&](std::vector<Listed>& list) {
      const auto entry = std::find_if(list.rbegin(), list.rend(), [&](const Listed& listed) {
        return listed.serial == filing.serial;
      });
      if (entry != list.rend()) list.erase(std::next(entry).base());
    };
    if (!filing.filed) {
      unlist(m_unfiled);
    } else if (const auto sameUser = m_byUser.find(filing.userKey); sameUser != m_byUser.end()) {
      unlist(sameUser->second);
      if (sameUser->second.empty()) m_byUser.erase(sameUser);
    }
    m_filings.erase(m_filings.begin() + i);
    ComPtr<ILTVServerConnectionImpl> held = ComPtr<ILTVServerConnectionImpl>::Adopt(connection);
    m_connections.RemoveAt(1, i);
    break;
  }
  return S_OK;
}

ILTVServerConnectionImpl* LTVConnectionCache::FindEntry(IPropertySet* properties) {
  static const std::vector<Listed> kNone;
  const std::vector<Listed>* sameUser = &kNone;
  std::u16string key;
  if (UserKeyOf(properties, key)) {
    const auto found = m_byUser.find(key);
    if (found != m_byUser.end()) sameUser = &found->second;
  }
  // The user's entries and the unfiled ones, newest first, as they stand in m_connections.
  std::size_t user = sameUser->size();
  std::size_t unfiled = m_unfiled.size();
  while (user > 0 || unfiled > 0) {
    const bool takeUser =
        unfiled == 0 || (user > 0 && (*sameUser)[user - 1].serial > m_unfiled[unfiled - 1].serial);
    ILTVServerConnectionImpl* candidate =
        takeUser ? (*sameUser)[--user].connection : m_unfiled[--unfiled].connection;
    VARIANT_BOOL match = VARIANT_FALSE;
    if (FAILED(candidate->IsConnectedAs(properties, &match))) return nullptr;
    if (match == VARIANT_TRUE) return candidate;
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
  m_unfiled.clear();
  m_filings.clear();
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
