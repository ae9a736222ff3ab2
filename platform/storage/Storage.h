// OLE structured storage: compound files with streams, in direct mode.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/data/IStream.h"

// Open modes (STGM_READ, STGM_WRITE and STGM_READWRITE are in IStream.h).
inline constexpr DWORD STGM_DIRECT = 0x0;
inline constexpr DWORD STGM_SHARE_DENY_NONE = 0x40;
inline constexpr DWORD STGM_SHARE_DENY_READ = 0x30;
inline constexpr DWORD STGM_SHARE_DENY_WRITE = 0x20;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x10;
inline constexpr DWORD STGM_CREATE = 0x1000;
inline constexpr DWORD STGM_TRANSACTED = 0x10000;
inline constexpr DWORD STGTY_STORAGE = 1;

inline constexpr HRESULT STG_E_FILEALREADYEXISTS = MakeHresult(0x80030050);
inline constexpr HRESULT STG_E_INVALIDNAME = MakeHresult(0x800300FC);
inline constexpr HRESULT STG_E_INVALIDFLAG = MakeHresult(0x800300FF);
inline constexpr HRESULT STG_E_REVERTED = MakeHresult(0x80030102);

using SNB = OLECHAR**;
struct IEnumSTATSTG;

// A storage of a compound file. Element names are at most 31 characters. A storage opened for
// reading offers OpenStream; one created for writing offers CreateStream; the other operations
// answer STG_E_INVALIDFUNCTION. Streams keep their storage alive.
inline constexpr IID IID_IStorage = {
    0x0000000B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
struct IStorage : IUnknown {
  using BaseInterface = IUnknown;
  // A new stream `name` for writing (a reference for the caller); STG_E_FILEALREADYEXISTS for a
  // name already created.
  virtual HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD reserved1, DWORD reserved2,
                               IStream** outStream) = 0;
  // The stream `name` for reading; STG_E_FILENOTFOUND when there is none.
  virtual HRESULT OpenStream(const OLECHAR* name, void* reserved1, DWORD mode, DWORD reserved2,
                             IStream** outStream) = 0;
  virtual HRESULT CreateStorage(const OLECHAR* name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                IStorage** outStorage) = 0;
  virtual HRESULT OpenStorage(const OLECHAR* name, IStorage* priority, DWORD mode, SNB exclude,
                              DWORD reserved, IStorage** outStorage) = 0;
  virtual HRESULT CopyTo(DWORD excludeCount, const IID* excludeIids, SNB exclude,
                         IStorage* target) = 0;
  virtual HRESULT MoveElementTo(const OLECHAR* name, IStorage* target, const OLECHAR* newName,
                                DWORD flags) = 0;
  // For a storage being written: finishes the file (everything written so far goes to disk)
  // and reports the write's failure; nothing can be written after it. S_OK for one being read.
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                               IEnumSTATSTG** outElements) = 0;
  virtual HRESULT DestroyElement(const OLECHAR* name) = 0;
  virtual HRESULT RenameElement(const OLECHAR* oldName, const OLECHAR* newName) = 0;
  virtual HRESULT SetElementTimes(const OLECHAR* name, const FILETIME* created,
                                  const FILETIME* accessed, const FILETIME* modified) = 0;
  virtual HRESULT SetClass(REFCLSID clsid) = 0;
  virtual HRESULT SetStateBits(DWORD stateBits, DWORD mask) = 0;
  virtual HRESULT Stat(STATSTG* outStat, DWORD flags) = 0;
};
template <>
constexpr const IID& IidOf<IStorage>() {
  return IID_IStorage;
}

// Creates the compound file `name` (STGM_CREATE replaces an existing one; without it an
// existing file gives STG_E_FILEALREADYEXISTS) for writing in direct mode: the file is
// complete once the storage is committed or released. STGM_TRANSACTED is refused with
// STG_E_INVALIDFLAG.
extern "C" LTV_PLATFORM_API HRESULT StgCreateDocfile(const OLECHAR* name, DWORD mode,
                                                     DWORD reserved, IStorage** outStorage);
// Opens the compound file `name` for reading (STGM_READ); STG_E_FILENOTFOUND for a missing
// file, STG_E_FILEALREADYEXISTS for a file that is not a compound file, STG_E_INVALIDFLAG for a
// writing mode. `priority` and `exclude` must be NULL.
extern "C" LTV_PLATFORM_API HRESULT StgOpenStorage(const OLECHAR* name, IStorage* priority,
                                                   DWORD mode, SNB exclude, DWORD reserved,
                                                   IStorage** outStorage);
