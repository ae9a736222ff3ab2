// ConnectionString: the one-line text form of a connection property set, written and read.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/crypto/Encrypt.h"

struct IPropertySet;
struct IStringList;

namespace ltv {

// The connection string of `properties` (only read) as a new BSTR: the qualifying keys in their
// fixed order, "key=value" pairs joined by ";", the password only as ENCRYPTED_PASSWORD.
// E_INVALIDARG, and no string, when a value holds ";" (it would add a pair of its own); E_FAIL
// when the password cannot be encrypted.
HRESULT WriteConnectionString(IPropertySet* properties, platform::Encrypt& encrypt, BSTR* outText);
// A new PropertySet with what `text` describes; a key that stands twice keeps its first value.
// E_FAIL when an ENCRYPTED_PASSWORD cannot be decoded.
HRESULT ReadConnectionString(const OLECHAR* text, UINT length, platform::Encrypt& encrypt,
                             IPropertySet** outProperties);
// A new StringList of the connection property names.
HRESULT ListConnectionPropertyNames(IStringList** outNames);

}  // namespace ltv
