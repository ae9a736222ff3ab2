// ISequentialStream and IStream: byte streams with a seek pointer, and the types they use.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/registry/Registry.h"

struct LARGE_INTEGER {
  LONGLONG QuadPart;
};
struct ULARGE_INTEGER {
  ULONGLONG QuadPart;
};

// What IStream::Stat reports.
struct STATSTG {
  LPOLESTR pwcsName;  // task memory, freed by the caller; NULL with STATFLAG_NONAME
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};

// Seek origins.
inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;
// Stat flags and storage types.
inline constexpr DWORD STATFLAG_DEFAULT = 0;
inline constexpr DWORD STATFLAG_NONAME = 1;
inline constexpr DWORD STGTY_STREAM = 2;
// Commit flags.
inline constexpr DWORD STGC_DEFAULT = 0;
// Open modes reported by Stat.
inline constexpr DWORD STGM_READ = 0x0;
inline constexpr DWORD STGM_WRITE = 0x1;
inline constexpr DWORD STGM_READWRITE = 0x2;

// Stream result codes.
inline constexpr HRESULT STG_E_FILENOTFOUND = MakeHresult(0x80030002);
inline constexpr HRESULT STG_E_ACCESSDENIED = MakeHresult(0x80030005);
inline constexpr HRESULT STG_E_INVALIDHANDLE = MakeHresult(0x80030006);
inline constexpr HRESULT STG_E_INSUFFICIENTMEMORY = MakeHresult(0x80030008);
inline constexpr HRESULT STG_E_INVALIDPOINTER = MakeHresult(0x80030009);
inline constexpr HRESULT STG_E_SEEKERROR = MakeHresult(0x80030019);
inline constexpr HRESULT STG_E_WRITEFAULT = MakeHresult(0x8003001D);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = MakeHresult(0x80030057);
inline constexpr HRESULT STG_E_MEDIUMFULL = MakeHresult(0x80030070);
inline constexpr HRESULT STG_E_OLDFORMAT = MakeHresult(0x80030104);
inline constexpr HRESULT STG_E_DOCFILECORRUPT = MakeHresult(0x80030109);

inline constexpr IID IID_ISequentialStream = {
    0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
struct ISequentialStream : IUnknown {
  using BaseInterface = IUnknown;
  // Reads up to `byteCount` bytes; *outRead (may be NULL) says how many came. Fewer bytes than
  // asked for at the end of the stream is success (S_FALSE from some streams).
  virtual HRESULT Read(void* buffer, ULONG byteCount, ULONG* outRead) = 0;
  // Writes `byteCount` bytes at the seek pointer; *outWritten (may be NULL) says how many.
  virtual HRESULT Write(const void* data, ULONG byteCount, ULONG* outWritten) = 0;
};
template <>
constexpr const IID& IidOf<ISequentialStream>() {
  return IID_ISequentialStream;
}

inline constexpr IID IID_IStream = {
    0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
struct IStream : ISequentialStream {
  using BaseInterface = ISequentialStream;
  // Moves the seek pointer; *outPosition (may be NULL) receives the new position.
  // STG_E_INVALIDFUNCTION for an unknown origin or a position before the start.
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* outPosition) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER newSize) = 0;
  // Copies up to `byteCount` bytes from the seek pointer into `target`.
  virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER byteCount, ULARGE_INTEGER* outRead,
                         ULARGE_INTEGER* outWritten) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER byteCount, DWORD lockType) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER byteCount, DWORD lockType) = 0;
  virtual HRESULT Stat(STATSTG* outStat, DWORD flags) = 0;
  // A second stream over the same bytes with its own seek pointer.
  virtual HRESULT Clone(IStream** outCopy) = 0;
};
template <>
constexpr const IID& IidOf<IStream>() {
  return IID_IStream;
}
