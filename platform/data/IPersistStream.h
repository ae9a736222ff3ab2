// IPersist and IPersistStream: objects that name their class and save themselves into a stream.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IStream.h"

inline constexpr IID IID_IPersist = {
    0x0000010C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
struct IPersist : IUnknown {
  using BaseInterface = IUnknown;
  // The class to create when the object is loaded again.
  virtual HRESULT GetClassID(CLSID* outClassId) = 0;
};
template <>
constexpr const IID& IidOf<IPersist>() {
  return IID_IPersist;
}

inline constexpr IID IID_IPersistStream = {
    0x00000109, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
struct IPersistStream : IPersist {
  using BaseInterface = IPersist;
  // S_OK when there are unsaved changes, S_FALSE when not.
  virtual HRESULT IsDirty() = 0;
  // Reads the object from the seek pointer of `stream`; a failure HRESULT for a truncated,
  // corrupt or newer form (the object's state is then unspecified but valid).
  virtual HRESULT Load(IStream* stream) = 0;
  // Writes the object at the seek pointer; clears the dirty state when `clearDirty` is TRUE.
  virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
  // An upper bound of the bytes Save writes, or E_NOTIMPL.
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* outSize) = 0;
};
template <>
constexpr const IID& IidOf<IPersistStream>() {
  return IID_IPersistStream;
}
