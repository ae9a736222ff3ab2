// CopyObjectViaStream: an independent copy of a persistable object through a memory stream.
#pragma once

#include "platform/com/ComTypes.h"

namespace ltv {

// Saves `source` (which must offer IPersistStream, else E_INVALIDARG) into a new memory stream
// and loads a new object of the same class from it into *outCopy. Only the source's own class
// may be created from the stream. The first failing step's HRESULT, *outCopy then NULL.
HRESULT CopyObjectViaStream(IUnknown* source, IUnknown** outCopy);

}  // namespace ltv
