// Seek arithmetic and chunked copying shared by the IStream implementations.
#pragma once

#include <algorithm>

#include "platform/com/ComTypes.h"
#include "platform/data/IStream.h"
#include "platform/data/Persist.h"

namespace ltv::platform::plumbing {

// The position a seek moves from: 0, `position` or the size (`size` is HRESULT(LONGLONG& out),
// asked only for STREAM_SEEK_END); STG_E_INVALIDFUNCTION for another origin.
template <class Size>
HRESULT SeekBase(DWORD origin, ULONGLONG position, LONGLONG& outBase, Size size) {
  switch (origin) {
    case STREAM_SEEK_SET:
      outBase = 0;
      return S_OK;
    case STREAM_SEEK_CUR:
      outBase = static_cast<LONGLONG>(position);
      return S_OK;
    case STREAM_SEEK_END:
      return size(outBase);
    default:
      return STG_E_INVALIDFUNCTION;
  }
}

// The position `move` bytes from `base`; STG_E_INVALIDFUNCTION before the start or past `limit`.
inline HRESULT MovedPosition(LONGLONG base, LONGLONG move, LONGLONG limit, ULONGLONG& outPosition) {
  if ((move < 0 && base + move < 0) || (move > 0 && move > limit - base)) {
    return STG_E_INVALIDFUNCTION;
  }
  outPosition = static_cast<ULONGLONG>(base + move);
  return S_OK;
}

// IStream::Seek: `position` moved by `move` from `origin` (see SeekBase), kept within 0 and
// `limit`, and reported in *outPosition when it is given; `position` is unchanged on failure.
template <class Size>
HRESULT Seek(DWORD origin, LONGLONG move, LONGLONG limit, ULONGLONG& position,
             ULARGE_INTEGER* outPosition, Size size) {
  LONGLONG base = 0;
  HRESULT hr = SeekBase(origin, position, base, size);
  if (FAILED(hr)) return hr;
  hr = MovedPosition(base, move, limit, position);
  if (FAILED(hr)) return hr;
  if (outPosition) outPosition->QuadPart = position;
  return S_OK;
}

// IStream::CopyTo through Read and Write in chunks of kChunk bytes: stops at the end of `source`,
// and fails with STG_E_MEDIUMFULL when `target` takes less than it was given.
template <ULONG kChunk>
HRESULT CopyInChunks(IStream* source, IStream* target, ULARGE_INTEGER byteCount,
                     ULARGE_INTEGER* outRead, ULARGE_INTEGER* outWritten) {
  if (outRead) outRead->QuadPart = 0;
  if (outWritten) outWritten->QuadPart = 0;
  if (!target) return STG_E_INVALIDPOINTER;
  BYTE chunk[kChunk];
  ULONGLONG left = byteCount.QuadPart;
  while (left > 0) {
    ULONG got = 0;
    HRESULT hr =
        source->Read(chunk, static_cast<ULONG>(std::min<ULONGLONG>(left, sizeof chunk)), &got);
    if (FAILED(hr)) return hr;
    if (got == 0) break;
    if (outRead) outRead->QuadPart += got;
    ULONG put = 0;
    hr = target->Write(chunk, got, &put);
    if (outWritten) outWritten->QuadPart += put;
    if (FAILED(hr)) return hr;
    if (put != got) return STG_E_MEDIUMFULL;
    left -= got;
  }
  return S_OK;
}

// Checks a count a loader read against what is left of `stream`: kStreamTruncated when it is
// negative or `count` items of `minItemBytes` each cannot fit, so nothing is sized by a bad count.
inline HRESULT CheckCountFits(IStream* stream, LONGLONG count, ULONGLONG minItemBytes) {
  ULONGLONG left = 0;
  const HRESULT hr = StreamBytesLeft(stream, &left);
  if (FAILED(hr)) return hr;
  if (count < 0 || static_cast<ULONGLONG>(count) * minItemBytes > left) return kStreamTruncated;
  return S_OK;
}

}  // namespace ltv::platform::plumbing
