// ConnectionFile: writing and reading connection files.
#include "connection/ConnectionFile.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "connection/ConnectionProperties.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/IStringList.h"
#include "platform/data/Persist.h"
#include "platform/storage/Storage.h"

namespace ltv {

using platform::String;

// Saves a connection with its display name and selection to a compound file, and reads them back
// into a property set. Saving fills a temporary sibling and renames it over the target. Loading
// opens the storage, checks the stream's size and version, then reads the parts in the order
// WriteFileStream wrote them: version, display name, connection name object, selection count,
// selection texts. The layout carries no tags, so a change on one side needs the same change on
// the other and a higher kFileVersion. Refuse pairs a failure code with a text for the user.
static constexpr const char16_t* kStreamName = u"LTVConnProperties";
static constexpr const char16_t* kNameKey = u"NAME";
static constexpr const char16_t* kSelectionKey = u"SELECTION";
static constexpr const char16_t* kConnectionKey = u"CONNECTION";
static constexpr const char16_t* kConnectionFileKey = u"connectionfile";
// Written first in the stream. The loader refuses a greater number but accepts this one and
// anything lower, so code for a changed layout has to branch on the version it has just read.
static constexpr SHORT kFileVersion = 1;
// Far above any real connection file; a bigger stream is not one.
static constexpr ULONGLONG kMaxStreamBytes = 1u << 20;
// The classes LoadObject may create from a stream. A stored class outside the list comes back as
// kClassNotAllowed, which the loader reports with kOtherObject.
static constexpr CLSID kConnectionFileClasses[] = {CLSID_LTVServerConnectionName};

// What the user reads when a connection file cannot be read or written; %s is the file name.
static constexpr const char16_t* kNotAConnectionFileName =
    u"\"%s\" is not a connection file name: the name must hold \".ltv\".";
static constexpr const char16_t* kFileMissing = u"The connection file \"%s\" does not exist.";
static constexpr const char16_t* kFileIsFolder = u"\"%s\" is a folder, not a connection file.";
static constexpr const char16_t* kFileNotRegular =
    u"\"%s\" is a pipe, a device or a socket, not a connection file.";
static constexpr const char16_t* kFileEmpty = u"The connection file \"%s\" is empty.";
static constexpr const char16_t* kFileUnreadable =
    u"The connection file \"%s\" cannot be opened for reading.";
static constexpr const char16_t* kNotCompoundFile =
    u"\"%s\" is not a connection file: it is not a compound file.";
static constexpr const char16_t* kOtherCompoundFile =
    u"\"%s\" is not a connection file: it holds no \"LTVConnProperties\" stream.";
static constexpr const char16_t* kStreamTooLarge =
    u"\"%s\" is not a connection file: its stream is far larger than a connection's.";
static constexpr const char16_t* kNewerFile =
    u"The connection file \"%s\" was written by a newer version of the library.";
static constexpr const char16_t* kTruncatedFile =
    u"The connection file \"%s\" is truncated or damaged.";
static constexpr const char16_t* kOtherObject =
    u"\"%s\" is not a connection file: the object it holds is not a connection name.";
static constexpr const char16_t* kFileNotWritten = u"The connection file \"%s\" cannot be written.";

// Gives `hr` back, with the text for the user in *outFailure when the caller wants one.
static HRESULT Refuse(HRESULT hr, const char16_t* format, std::u16string_view file,
                      String* outFailure) {
  if (outFailure) *outFailure = String::Format(format, String(file));
  return hr;
}

// Gives the object under `key` as interface I. The result is null alike when the key is absent,
// holds no object, holds a null pointer or holds an object without I, so callers cannot tell these
// cases apart.
template <class I>
static ComPtr<I> ObjectProperty(IPropertySet* properties, const char16_t* key) {
  Variant value;
  if (!ReadProperty(properties, key, value)) return nullptr;
  if ((value.vt != VT_UNKNOWN && value.vt != VT_DISPATCH) || !value.punkVal) return nullptr;
  return TryAs<I>(value.punkVal);
}

static std::filesystem::path PathOf(std::u16string_view name) {
  return std::filesystem::path(platform::Utf16ToUtf8(name));
}

// A name beside `file` that no other save of this process uses at the same time.
static String TemporaryNameBeside(std::u16string_view file) {
  // The process id separates processes and the counter separates saves within one: in process 412
  // the first save of "a.ltv" uses "a.ltv.412-1.tmp". Staying in the target's folder matters
  // because a rename cannot cross file systems.
  static std::atomic<unsigned> s_next{0};
  return String(file) + String::Format(u".%d-%u.tmp", static_cast<int>(getpid()), ++s_next);
}

// Writes the parts in the fixed order LoadConnectionFileFrom reads. A missing NAME becomes an
// empty text and a missing SELECTION a count of 0, so the reader still finds each of these parts
// in its place.
static HRESULT WriteFileStream(IStream* stream, IPropertySet* fileProperties,
                               ILTVServerConnectionName* connectionName) {
  String displayName;
  ReadTextProperty(fileProperties, kNameKey, displayName);
  const ComPtr<IStringList> selection = ObjectProperty<IStringList>(fileProperties, kSelectionKey);
  RETURN_HR_IF(E_FAIL, FAILED(platform::StreamWriteInt16(stream, kFileVersion)));
  RETURN_HR_IF(E_FAIL, FAILED(platform::StringWrite(stream, displayName)));
  RETURN_IF_FAILED(platform::SaveObject(connectionName, stream, TRUE));
  LONG count = 0;
  if (selection && FAILED(selection->Count(&count))) count = 0;
  // The count goes ahead because the texts have no end mark and the reader takes exactly this
  // many. A text that cannot be fetched therefore fails the save; skipping it would leave the
  // count wrong.
  RETURN_IF_FAILED(platform::StreamWriteInt32(stream, count));
  for (LONG i = 0; i < count; ++i) {
    Bstr text;
    RETURN_HR_IF(E_FAIL, FAILED(selection->Element(i, text.Put())));
    RETURN_HR_IF(E_FAIL, FAILED(platform::StringWrite(stream, text.View())));
  }
  return S_OK;
}

HRESULT SaveConnectionFileTo(const OLECHAR* file, IPropertySet* fileProperties,
                             String* outFailure) try {
  RETURN_IF_NULL_ARG(fileProperties);
  const std::u16string_view target(file ? file : u"");
  // Checked before anything is created: an empty target would otherwise give a temporary file
  // named by its suffix alone, in the working folder.
  if (target.empty()) return Refuse(E_FAIL, kFileNotWritten, target, outFailure);
  const ComPtr<ILTVServerConnectionName> connectionName =
      ObjectProperty<ILTVServerConnectionName>(fileProperties, kConnectionKey);
  if (connectionName) {
    // A file never names its own path.
    ComPtr<IPropertySet> nameProperties;
    if (SUCCEEDED(connectionName->get_ConnectionProperties(nameProperties.Put()))) {
      RemovePropertyQuietly(nameProperties.Get(), kConnectionFileKey);
    }
  }
  const String temporary = TemporaryNameBeside(target);
  HRESULT hr = S_OK;
  {
    // This scope releases the stream and the storage before the rename below, so the file is
    // finished and closed when it takes the target's name.
    ComPtr<IStorage> storage;
    ComPtr<IStream> stream;
    if (FAILED(StgCreateDocfile(temporary.c_str(),
                                STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                storage.Put())) ||
        FAILED(storage->CreateStream(kStreamName,
                                     STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                     stream.Put()))) {
      hr = E_FAIL;
    } else {
      hr = WriteFileStream(stream.Get(), fileProperties, connectionName.Get());
      // The stream is let go before its storage is committed. After a failed write the commit is
      // skipped, since the temporary file is about to be removed.
      stream = nullptr;
      if (SUCCEEDED(hr) && FAILED(storage->Commit(STGC_DEFAULT))) hr = E_FAIL;
    }
  }
  std::error_code error;
  if (SUCCEEDED(hr)) {
    // On POSIX systems a rename replaces an existing target in one step, so a reader finds either
    // the earlier file or the complete new one. The error_code form reports a failure without
    // throwing, which lets the cleanup below run.
    std::filesystem::rename(PathOf(temporary), PathOf(target), error);
    if (error) hr = E_FAIL;
  }
  if (FAILED(hr)) {
    // The result of the removal is dropped: `hr` already holds the failure to report, and there
    // may be no temporary file at all if creating the storage failed.
    std::filesystem::remove(PathOf(temporary), error);
    return Refuse(hr, kFileNotWritten, target, outFailure);
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Looks for ".ltv" at each position and in any letter case, so "Plan.LTV" and "plan.ltv.bak" pass
// and "plan.lt" does not. The loop bound adds the extension's length to `i`; subtracting it from
// the unsigned size would wrap around for names shorter than four units.
static bool NamesConnectionFile(std::u16string_view file) {
  constexpr std::u16string_view kExtension = u".ltv";
  for (std::size_t i = 0; i + kExtension.size() <= file.size(); ++i) {
    if (EqualNoCase(file.substr(i, kExtension.size()), kExtension)) return true;
  }
  return false;
}

// Reads the count, then that many texts into a new list. A count of zero or less gives an empty
// list, and one larger than the stream can satisfy fails at the first text that cannot be read.
static HRESULT ReadSelection(IStream* stream, ComPtr<IStringList>& outSelection) {
  LONG count = 0;
  RETURN_IF_FAILED(platform::StreamReadInt32(stream, &count));
  RETURN_IF_FAILED(BqCreateInstance(CLSID_StringList, outSelection.Put()));
  for (LONG i = 0; i < count; ++i) {
    Bstr text;
    RETURN_HR_IF(E_FAIL, FAILED(platform::ReadString(stream, text.Put())));
    RETURN_HR_IF(E_FAIL, FAILED(outSelection->Add(text.Get())));
  }
  return S_OK;
}

// Why `file` cannot be opened as a compound file, told apart for the user.
static HRESULT RefuseUnopenable(HRESULT openResult, std::u16string_view file, String* outFailure) {
  std::error_code error;
  const std::filesystem::path path = PathOf(file);
  // If the status cannot be read for a reason other than a missing file, `error` is set and the
  // checks on type and size are passed over, leaving the open result and the signature to decide.
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    return Refuse(E_FAIL, kFileMissing, file, outFailure);
  }
  if (status.type() == std::filesystem::file_type::directory) {
    return Refuse(E_FAIL, kFileIsFolder, file, outFailure);
  }
  // Never opened: opening a FIFO waits for a writer.
  if (!error && status.type() != std::filesystem::file_type::regular) {
    return Refuse(E_FAIL, kFileNotRegular, file, outFailure);
  }
  if (!error && std::filesystem::file_size(path, error) == 0 && !error) {
    return Refuse(E_FAIL, kFileEmpty, file, outFailure);
  }
  // A missing file has been answered above, so a not-found result at this point is reported as a
  // file that cannot be opened for reading.
  if (openResult == STG_E_FILENOTFOUND) return Refuse(E_FAIL, kFileUnreadable, file, outFailure);
  // A compound file's signature ahead of a structure that does not hold: cut short or damaged.
  static constexpr char kSignature[] = {'\xD0', '\xCF', '\x11', '\xE0',
                                        '\xA1', '\xB1', '\x1A', '\xE1'};
  char head[sizeof kSignature] = {};
  std::ifstream in(path, std::ios::binary);
  const bool isCompound =
      in.read(head, sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0;
  return Refuse(E_FAIL, isCompound ? kTruncatedFile : kNotCompoundFile, file, outFailure);
}

HRESULT LoadConnectionFileFrom(const OLECHAR* file, IPropertySet** outFileProperties,
                               String* outFailure) try {
  RETURN_IF_NULL_ARG(outFileProperties);
  *outFileProperties = nullptr;
  const std::u16string_view name(file ? file : u"");
  if (!NamesConnectionFile(name)) {
    return Refuse(E_INVALIDARG, kNotAConnectionFileName, name, outFailure);
  }
  ComPtr<IStorage> storage;
  const HRESULT opened =
      StgOpenStorage(file, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, storage.Put());
  if (FAILED(opened)) return RefuseUnopenable(opened, name, outFailure);
  ComPtr<IStream> stream;
  if (FAILED(storage->OpenStream(kStreamName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                 stream.Put()))) {
    return Refuse(E_FAIL, kOtherCompoundFile, name, outFailure);
  }
  ULONGLONG size = 0;
  // Measured before the first read, so an oversized stream is refused before its contents are
  // acted on. Exactly 1048576 bytes still pass; one byte more does not.
  if (FAILED(platform::StreamBytesLeft(stream.Get(), &size)) || size > kMaxStreamBytes) {
    return Refuse(E_FAIL, kStreamTooLarge, name, outFailure);
  }
  SHORT version = 0;
  if (FAILED(platform::StreamReadInt16(stream.Get(), &version))) {
    return Refuse(E_FAIL, kTruncatedFile, name, outFailure);
  }
  if (version > kFileVersion) return Refuse(E_FAIL, kNewerFile, name, outFailure);
  String displayName;
  if (FAILED(platform::StringRead(stream.Get(), displayName))) {
    return Refuse(E_FAIL, kTruncatedFile, name, outFailure);
  }
  ComPtr<ILTVServerConnectionName> connectionName;
  if (const HRESULT hr =
          platform::LoadObject(connectionName.PutVoid(), IID_ILTVServerConnectionName, stream.Get(),
                               nullptr, kConnectionFileClasses);
      FAILED(hr)) {
    // The code from LoadObject goes back unchanged; it also picks the text, so a foreign class is
    // told apart from damaged data.
    return Refuse(hr, hr == platform::kClassNotAllowed ? kOtherObject : kTruncatedFile, name,
                  outFailure);
  }
  ComPtr<IStringList> selection;
  if (const HRESULT hr = ReadSelection(stream.Get(), selection); FAILED(hr)) {
    return Refuse(hr, kTruncatedFile, name, outFailure);
  }
  // One value serves both the connection name's own properties and the returned set.
  // SaveConnectionFileTo removes it from the former again before writing.
  const Variant fileName = Variant::FromString(String(name).c_str());
  if (connectionName) {
    ComPtr<IPropertySet> nameProperties;
    if (SUCCEEDED(connectionName->get_ConnectionProperties(nameProperties.Put())) &&
        nameProperties) {
      nameProperties->SetProperty(Bstr(kConnectionFileKey).Get(), fileName);
    }
  }
  ComPtr<IPropertySet> properties;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PropertySet, properties.Put()));
  RETURN_IF_FAILED(
      properties->SetProperty(Bstr(kNameKey).Get(), Variant::FromString(displayName.c_str())));
  RETURN_IF_FAILED(
      properties->SetProperty(Bstr(kSelectionKey).Get(), Variant::FromUnknown(selection.Get())));
  RETURN_IF_FAILED(properties->SetProperty(Bstr(kConnectionKey).Get(),
                                           Variant::FromUnknown(connectionName.Get())));
  RETURN_IF_FAILED(properties->SetProperty(Bstr(kConnectionFileKey).Get(), fileName));
  *outFileProperties = properties.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
