// The core library's stream helpers and object persistence (SaveObject / LoadObject).
#include "platform/data/Persist.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/PersistHolders.h"
#include "platform/data/StreamPlumbing.h"

namespace ltv::platform {

// Turns integers, doubles, GUIDs, strings and whole objects into bytes on an IStream and back.
// Values pass through BqStreamWrite and BqStreamRead, which can turn a short transfer into an
// error; WriteLittle and ReadLittle fix the byte order on top of them, and the larger forms are
// built from these. SaveObject puts a class id before the object's own data, and LoadObject checks
// that id against the caller's list before it creates the object and lets it load itself. Readers
// start at the current seek pointer and do not move it back on failure, so forms must be read in
// the order they were written.
static_assert(std::endian::native == std::endian::little,
              "the raw forms of BqStreamRead/BqStreamWrite assume a little-endian host");

// Object records nest (an object holding objects); deeper records than this are refused so a
// crafted stream cannot exhaust the stack.
static constexpr int kMaxObjectDepth = 64;
// Counts the LoadObject calls now open on this thread; loads on other threads do not add to it.
static thread_local int t_objectDepth = 0;

// PropertySet::Load passes this list on for its values, so a class added here can also be read
// from inside a stored set.
static constexpr CLSID kPersistableClasses[] = {CLSID_PropertySet};

std::span<const CLSID> PlatformPersistableClasses() { return kPersistableClasses; }

HRESULT BqStreamWrite(IStream* stream, const void* data, ULONG byteCount) {
  if (!stream || (!data && byteCount)) return E_POINTER;
  ULONG written = 0;
  const HRESULT hr = stream->Write(data, byteCount, &written);
  if (FAILED(hr)) return hr;
  // A stream may succeed yet take fewer bytes. Those it took stay in the stream although this call
  // fails.
  return written == byteCount ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT BqStreamRead(IStream* stream, void* buffer, ULONG byteCount, ULONG* outRead) {
  if (outRead) *outRead = 0;
  if (!stream || (!buffer && byteCount)) return E_POINTER;
  ULONG got = 0;
  const HRESULT hr = stream->Read(buffer, byteCount, &got);
  if (FAILED(hr)) return hr;
  if (outRead) {
    *outRead = got;
    return S_OK;
  }
  return got == byteCount ? S_OK : kStreamTruncated;
}

// Shifts the bytes out lowest first, whatever the host's order. The SHORT -2 becomes the unsigned
// 0xFFFE and goes out as FE FF.
template <class T>
static HRESULT WriteLittle(IStream* stream, T value) {
  using U = std::make_unsigned_t<T>;
  const U bits = static_cast<U>(value);
  BYTE bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<BYTE>(bits >> (8 * i));
  return BqStreamWrite(stream, bytes, sizeof bytes);
}

template <class T>
static HRESULT ReadLittle(IStream* stream, T* outValue) {
  if (!outValue) return E_POINTER;
  *outValue = 0;
  using U = std::make_unsigned_t<T>;
  BYTE bytes[sizeof(T)];
  const HRESULT hr = BqStreamRead(stream, bytes, sizeof bytes, nullptr);
  if (FAILED(hr)) return hr;
  U bits = 0;
  // Puts the bytes back in the order WriteLittle used: FE FF gives 0x00FE | 0xFF00 = 0xFFFE, which
  // is -2 as a SHORT.
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bits |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
  *outValue = static_cast<T>(bits);
  return S_OK;
}

HRESULT StreamWriteInt16(IStream* stream, SHORT value) { return WriteLittle(stream, value); }
HRESULT StreamReadInt16(IStream* stream, SHORT* outValue) { return ReadLittle(stream, outValue); }
HRESULT StreamWriteInt32(IStream* stream, LONG value) { return WriteLittle(stream, value); }
HRESULT StreamReadInt32(IStream* stream, LONG* outValue) { return ReadLittle(stream, outValue); }
HRESULT StreamWriteInt64(IStream* stream, LONGLONG value) { return WriteLittle(stream, value); }
HRESULT StreamReadInt64(IStream* stream, LONGLONG* outValue) {
  return ReadLittle(stream, outValue);
}

HRESULT StreamWriteDouble(IStream* stream, DOUBLE value) {
  // The bit pattern travels as an integer, so values such as negative zero come back exactly.
  return WriteLittle(stream, std::bit_cast<LONGLONG>(value));
}

HRESULT StreamReadDouble(IStream* stream, DOUBLE* outValue) {
  if (!outValue) return E_POINTER;
  *outValue = 0;
  LONGLONG bits = 0;
  const HRESULT hr = ReadLittle(stream, &bits);
  if (SUCCEEDED(hr)) *outValue = std::bit_cast<DOUBLE>(bits);
  return hr;
}

HRESULT StreamWriteGuid(IStream* stream, REFGUID value) {
  HRESULT hr = WriteLittle(stream, value.Data1);
  if (SUCCEEDED(hr)) hr = WriteLittle(stream, value.Data2);
  if (SUCCEEDED(hr)) hr = WriteLittle(stream, value.Data3);
  if (SUCCEEDED(hr)) hr = BqStreamWrite(stream, value.Data4, sizeof value.Data4);
  return hr;
}

HRESULT StreamReadGuid(IStream* stream, GUID* outValue) {
  if (!outValue) return E_POINTER;
  *outValue = GUID_NULL;
  // The fields are gathered here first, so a read that fails half-way leaves *outValue at
  // GUID_NULL.
  GUID value{};
  HRESULT hr = ReadLittle(stream, &value.Data1);
  if (SUCCEEDED(hr)) hr = ReadLittle(stream, &value.Data2);
  if (SUCCEEDED(hr)) hr = ReadLittle(stream, &value.Data3);
  if (SUCCEEDED(hr)) hr = BqStreamRead(stream, value.Data4, sizeof value.Data4, nullptr);
  if (SUCCEEDED(hr)) *outValue = value;
  return hr;
}

// On success the seek pointer is where it was before. A pointer past the end gives 0 instead of
// wrapping: size 10 and position 12 answer 0.
HRESULT StreamBytesLeft(IStream* stream, ULONGLONG* outBytes) {
  if (!outBytes) return E_POINTER;
  *outBytes = 0;
  if (!stream) return E_POINTER;
  ULARGE_INTEGER position{};
  HRESULT hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position);
  if (FAILED(hr)) return hr;
  STATSTG stat{};
  ULONGLONG size = 0;
  if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
    // A stream may return a name despite STATFLAG_NONAME; freeing a null pointer does nothing.
    CoTaskMemFree(stat.pwcsName);
    size = stat.cbSize.QuadPart;
  } else {
    // Without Stat the size is found by moving to the end. The pointer must then go back, because
    // the caller reads on from there.
    ULARGE_INTEGER end{};
    hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_END, &end);
    if (FAILED(hr)) return hr;
    size = end.QuadPart;
    hr = stream->Seek(LARGE_INTEGER{static_cast<LONGLONG>(position.QuadPart)}, STREAM_SEEK_SET,
                      nullptr);
    if (FAILED(hr)) return hr;
  }
  *outBytes = size > position.QuadPart ? size - position.QuadPart : 0;
  return S_OK;
}

// Keeps a NULL BSTR apart from an empty one, whose count is 0. WriteUnits refuses counts this
// large, so a real string cannot produce it.
static constexpr ULONG kNullStringCount = 0xFFFFFFFFu;

static HRESULT WriteUnits(IStream* stream, const char16_t* text, std::size_t count) {
  // Keeps the byte size within a ULONG: 0x7FFFFFFF units make 0xFFFFFFFE bytes, while one more
  // unit would wrap to 0.
  if (count > 0x7FFFFFFFu) return E_INVALIDARG;
  HRESULT hr = WriteLittle(stream, static_cast<ULONG>(count));
  if (FAILED(hr) || count == 0) return hr;
  std::string bytes(count * 2, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return BqStreamWrite(stream, bytes.data(), static_cast<ULONG>(bytes.size()));
}

// Reads the count and the units; *outIsNull says the NULL form was read.
static HRESULT ReadUnits(IStream* stream, std::u16string& outText, bool& outIsNull) {
  outText.clear();
  outIsNull = false;
  ULONG count = 0;
  HRESULT hr = ReadLittle(stream, &count);
  if (FAILED(hr)) return hr;
  // Tested before the size check, which would otherwise take the marker for an enormous count.
  if (count == kNullStringCount) {
    outIsNull = true;
    return S_OK;
  }
  // Comes before the buffer is allocated, so a false count cannot demand gigabytes. A unit is 2
  // bytes, so a count of 100 needs 200 bytes left.
  hr = plumbing::CheckCountFits(stream, count, 2);
  if (FAILED(hr)) return hr;
  std::string bytes(static_cast<std::size_t>(count) * 2, '\0');
  hr = BqStreamRead(stream, bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
  if (FAILED(hr)) return hr;
  outText.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The BYTE casts matter where char is signed: a low byte of 0xE9 would otherwise extend to
    // 0xFFE9 and spoil the high byte.
    outText[i] = static_cast<char16_t>(static_cast<BYTE>(bytes[2 * i]) |
                                       (static_cast<BYTE>(bytes[2 * i + 1]) << 8));
  }
  return S_OK;
}

HRESULT WriteString(IStream* stream, BSTR text) try {
  if (!stream) return E_POINTER;
  if (!text) return WriteLittle(stream, kNullStringCount);
  // SysStringLen, not a search for the terminator, gives the length, so a NUL inside the text is
  // kept.
  return WriteUnits(stream, text, SysStringLen(text));
} catch (...) {
  return persist::CaughtHresult();
}

HRESULT ReadString(IStream* stream, BSTR* outText) try {
  if (!outText) return E_POINTER;
  *outText = nullptr;
  std::u16string text;
  bool isNull = false;
  HRESULT hr = ReadUnits(stream, text, isNull);
  // The NULL form returns S_OK with *outText still null; an empty string goes on and gets a BSTR
  // of length 0.
  if (FAILED(hr) || isNull) return hr;
  *outText = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *outText ? S_OK : E_OUTOFMEMORY;
} catch (...) {
  return persist::CaughtHresult();
}

HRESULT StringWrite(IStream* stream, std::u16string_view text) try {
  if (!stream) return E_POINTER;
  return WriteUnits(stream, text.data(), text.size());
} catch (...) {
  return persist::CaughtHresult();
}

HRESULT StringRead(IStream* stream, String& outText) try {
  outText.clear();
  std::u16string text;
  bool isNull = false;
  const HRESULT hr = ReadUnits(stream, text, isNull);
  if (SUCCEEDED(hr)) outText = String(std::move(text));
  return hr;
} catch (...) {
  return persist::CaughtHresult();
}

// Errors cannot be told apart from the answer: a null stream, a missing interface and a failing
// getter all look like the current version.
LONG BqStreamGetDocumentVersion(IStream* stream) {
  if (!stream) return kCurrentDocumentVersion;
  persist::Ref<IStreamDocumentVersion> carrier;
  if (FAILED(stream->QueryInterface(IID_IStreamDocumentVersion, carrier.PutVoid()))) {
    return kCurrentDocumentVersion;
  }
  LONG version = kCurrentDocumentVersion;
  if (FAILED(carrier->GetDocumentVersion(&version))) return kCurrentDocumentVersion;
  return version;
}

HRESULT BqStreamSetDocumentVersion(IStream* stream, LONG version) {
  if (!stream) return E_POINTER;
  persist::Ref<IStreamDocumentVersion> carrier;
  const HRESULT hr = stream->QueryInterface(IID_IStreamDocumentVersion, carrier.PutVoid());
  if (FAILED(hr)) return hr;
  return carrier->SetDocumentVersion(version);
}

SHORT BqStreamGetSaveVersion(LONG documentVersion, LONG entryCount, const SHORT* table) {
  if (!table || entryCount <= 0) return -1;
  // With 3 entries, version 8 gives index 2 and version -1 gives index 0. The test above ensures
  // the upper bound is not below 0, as std::clamp requires.
  const LONG index = std::clamp<LONG>(documentVersion, 0, entryCount - 1);
  return table[index];
}

HRESULT SaveObject(IUnknown* object, IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  if (!object) return StreamWriteGuid(stream, CLSID_NULL);
  // The interface and class id are settled before the first byte is written, so an object refused
  // for either leaves the stream untouched.
  persist::Ref<IPersistStream> persistable;
  HRESULT hr = object->QueryInterface(IID_IPersistStream, persistable.PutVoid());
  if (FAILED(hr)) return E_NOINTERFACE;
  CLSID clsid{};
  hr = persistable->GetClassID(&clsid);
  if (FAILED(hr)) return hr;
  // In the stream this id means "no object": LoadObject would stop after it, and the object's data
  // would be misread as whatever comes next.
  if (clsid == CLSID_NULL) return E_UNEXPECTED;
  hr = StreamWriteGuid(stream, clsid);
  if (FAILED(hr)) return hr;
  return persistable->Save(stream, clearDirty);
}

namespace {
// Counts one level of object nesting for the calling thread.
class DepthGuard {
 public:
  DepthGuard() { ++t_objectDepth; }
  ~DepthGuard() { --t_objectDepth; }
  // A copy would lower the count a second time without having raised it.
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  // The guard has already counted its own level, so 64 nested loads pass and the 65th is refused.
  bool TooDeep() const { return t_objectDepth > kMaxObjectDepth; }
};
}  // namespace

HRESULT LoadObject(void** outObject, REFIID iid, IStream* stream, IUnknown* outer,
                   std::span<const CLSID> allowedClasses) {
  if (!outObject) return E_POINTER;
  *outObject = nullptr;
  if (!stream) return E_POINTER;
  // Lives until the function is left, so the level is given back on failures too.
  DepthGuard depth;
  if (depth.TooDeep()) return STG_E_DOCFILECORRUPT;
  CLSID clsid{};
  HRESULT hr = StreamReadGuid(stream, &clsid);
  if (FAILED(hr)) return hr;
  if (clsid == CLSID_NULL) return S_OK;
  // Must stay ahead of BqCreateInstance, since creating an object already runs code of its class.
  if (std::find(allowedClasses.begin(), allowedClasses.end(), clsid) == allowedClasses.end()) {
    return kClassNotAllowed;
  }
  persist::Ref<IUnknown> object;
  // Asks for IUnknown because COM allows no other interface when an object is created with an
  // outer one.
  hr = BqCreateInstance(clsid, outer, CLSCTX_ALL, IID_IUnknown, object.PutVoid());
  if (FAILED(hr)) return hr;
  persist::Ref<IPersistStream> persistable;
  hr = object->QueryInterface(IID_IPersistStream, persistable.PutVoid());
  if (FAILED(hr)) return E_NOINTERFACE;
  // If this fails, the holders release the half-loaded object and *outObject stays null.
  hr = persistable->Load(stream);
  if (FAILED(hr)) return hr;
  // Gives the caller a reference of its own; the holders drop theirs on return.
  return object->QueryInterface(iid, outObject);
}

}  // namespace ltv::platform
