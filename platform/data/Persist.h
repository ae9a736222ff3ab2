// The core library's stream and object-persistence functions. All binary forms are
// little-endian, so a stream holds the same bytes on every host.
#pragma once

#include <span>
#include <string_view>

#include "platform/com/ComTypes.h"
#include "platform/core/String.h"
#include "platform/data/IPersistStream.h"
#include "platform/data/IStream.h"
#include "platform/data/StreamComponents.h"

namespace ltv::platform {

// The newest document version (quorLintraVersion) this library writes; the version of a
// stream nobody attached one to.
inline constexpr LONG kCurrentDocumentVersion = 8;

// What a load answers when a stream ends before the form it holds is complete, or holds a
// count or length larger than what is left.
inline constexpr HRESULT kStreamTruncated = STG_E_READFAULT;
// What LoadObject answers for a class id the caller did not allow.
inline constexpr HRESULT kClassNotAllowed = E_ACCESSDENIED;

// A new, empty MemoryStream as IStream, at document version kCurrentDocumentVersion.
LTV_PLATFORM_API HRESULT CreateMemoryStream(IStream** outStream);

// Writes exactly `byteCount` raw bytes; a short write fails with STG_E_MEDIUMFULL.
LTV_PLATFORM_API HRESULT BqStreamWrite(IStream* stream, const void* data, ULONG byteCount);
// Reads exactly `byteCount` bytes when outRead is NULL (a short read fails with
// kStreamTruncated); with outRead, reads up to byteCount bytes and reports how many came (0 at
// the end of the stream, with S_OK).
LTV_PLATFORM_API HRESULT BqStreamRead(IStream* stream, void* buffer, ULONG byteCount,
                                      ULONG* outRead);

// The bytes between the seek pointer and the end of the stream (Stat, or a seek to the end and
// back for streams without Stat); loaders bound every count and length by it.
LTV_PLATFORM_API HRESULT StreamBytesLeft(IStream* stream, ULONGLONG* outBytes);

// Little-endian integers and doubles.
LTV_PLATFORM_API HRESULT StreamWriteInt16(IStream* stream, SHORT value);
LTV_PLATFORM_API HRESULT StreamReadInt16(IStream* stream, SHORT* outValue);
LTV_PLATFORM_API HRESULT StreamWriteInt32(IStream* stream, LONG value);
LTV_PLATFORM_API HRESULT StreamReadInt32(IStream* stream, LONG* outValue);
LTV_PLATFORM_API HRESULT StreamWriteInt64(IStream* stream, LONGLONG value);
LTV_PLATFORM_API HRESULT StreamReadInt64(IStream* stream, LONGLONG* outValue);
LTV_PLATFORM_API HRESULT StreamWriteDouble(IStream* stream, DOUBLE value);
LTV_PLATFORM_API HRESULT StreamReadDouble(IStream* stream, DOUBLE* outValue);
// A GUID as 16 bytes: Data1, Data2, Data3 little-endian, then Data4.
LTV_PLATFORM_API HRESULT StreamWriteGuid(IStream* stream, REFGUID value);
LTV_PLATFORM_API HRESULT StreamReadGuid(IStream* stream, GUID* outValue);

// The stream string form: a 32-bit little-endian count of UTF-16 code units, 0xFFFFFFFF for a
// NULL BSTR, then the code units as UTF-16LE. ReadString hands out a new BSTR (NULL for the
// NULL form) that the caller frees; a count beyond what is left fails with kStreamTruncated.
LTV_PLATFORM_API HRESULT WriteString(IStream* stream, BSTR text);
LTV_PLATFORM_API HRESULT ReadString(IStream* stream, BSTR* outText);
// The same form for the core library's String (String::Write / String::Read); the NULL form
// reads as the empty string.
LTV_PLATFORM_API HRESULT StringWrite(IStream* stream, std::u16string_view text);
LTV_PLATFORM_API HRESULT StringRead(IStream* stream, String& outText);

// The stream form of one VARIANT: the 16-bit type word, then the value: nothing for VT_EMPTY
// and VT_NULL; the raw little-endian bytes of fixed-size types; a stream string for VT_BSTR;
// a SaveObject record for VT_UNKNOWN and VT_DISPATCH; for VT_ARRAY of those (one dimension),
// the lower bound (32-bit), the element count (32-bit), then each element in its form
// (VT_ARRAY|VT_VARIANT elements are whole VARIANT forms). DISP_E_BADVARTYPE when writing a
// type without a form (VT_BYREF, VT_DECIMAL, VT_RECORD, arrays of several dimensions, and
// objects without IPersistStream). Reading refuses classes outside `allowedClasses`, counts
// beyond what is left and nesting deeper than the object limit.
LTV_PLATFORM_API HRESULT StreamWriteVariant(IStream* stream, const VARIANT& value);
LTV_PLATFORM_API HRESULT StreamReadVariant(IStream* stream, VARIANT* outValue,
                                           std::span<const CLSID> allowedClasses);

// The document version attached to `stream` (IStreamDocumentVersion), or
// kCurrentDocumentVersion for a stream that carries none.
LTV_PLATFORM_API LONG BqStreamGetDocumentVersion(IStream* stream);
// Attaches a document version; E_NOINTERFACE for a stream that cannot carry one.
LTV_PLATFORM_API HRESULT BqStreamSetDocumentVersion(IStream* stream, LONG version);
// The entry of `table` (indexed by document version) for `documentVersion`: the last entry for
// versions past the end, the first for negative ones, -1 for an empty table.
LTV_PLATFORM_API SHORT BqStreamGetSaveVersion(LONG documentVersion, LONG entryCount,
                                              const SHORT* table);

// Writes the object's class id (IPersist::GetClassID) and then the object (IPersistStream::Save
// with `clearDirty`); a NULL object is written as CLSID_NULL alone. E_NOINTERFACE for an
// object without IPersistStream.
LTV_PLATFORM_API HRESULT SaveObject(IUnknown* object, IStream* stream, BOOL clearDirty);
// Reads what SaveObject wrote: the class id, which must be one of `allowedClasses` (else
// kClassNotAllowed, and nothing is created), then creates the object (BqCreateInstance with
// `outer`), loads it and hands it out as `iid`. CLSID_NULL gives S_OK and a NULL object.
LTV_PLATFORM_API HRESULT LoadObject(void** outObject, REFIID iid, IStream* stream, IUnknown* outer,
                                    std::span<const CLSID> allowedClasses);

// The platform's own classes that persist through streams (PropertySet, ...): a closed list
// for LoadObject callers that accept any of them.
LTV_PLATFORM_API std::span<const CLSID> PlatformPersistableClasses();

}  // namespace ltv::platform
