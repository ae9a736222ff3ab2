// CopyObjectViaStream: SaveObject into a memory stream, then LoadObject back.
#include "model/CopyObjectViaStream.h"

#include <span>

#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "platform/data/IPersistStream.h"
#include "platform/data/Persist.h"

namespace ltv {

// Serialises the source and reads it back: its class id is fetched first, the bytes go through a
// fresh memory stream, and the loaded object is handed over only after every step has succeeded.
HRESULT CopyObjectViaStream(IUnknown* source, IUnknown** outCopy) {
  RETURN_HR_IF(E_INVALIDARG, !source);
  RETURN_IF_NULL_ARG(outCopy);
  *outCopy = nullptr;
  const ComPtr<IPersistStream> persist = TryAs<IPersistStream>(source);
  RETURN_HR_IF(E_INVALIDARG, !persist);
  CLSID clsid = CLSID_NULL;
  RETURN_IF_FAILED(persist->GetClassID(&clsid));
  ComPtr<IStream> stream;
  RETURN_IF_FAILED(platform::CreateMemoryStream(stream.Put()));
  RETURN_IF_FAILED(platform::SaveObject(source, stream.Get(), TRUE));
  // Saving leaves the stream position behind the written bytes; without this rewind the load would
  // start there and find nothing to read.
  RETURN_IF_FAILED(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr));
  ComPtr<IUnknown> copy;
  RETURN_IF_FAILED(platform::LoadObject(copy.PutVoid(), IID_IUnknown, stream.Get(), nullptr,
                                        std::span<const CLSID>(&clsid, 1)));
  *outCopy = copy.Detach();
  return S_OK;
}

}  // namespace ltv
