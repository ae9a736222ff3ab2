// ConnectionFile: writing and reading connection files.
#include "connection/ConnectionFile.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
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

static constexpr const char16_t* kStreamName = u"LTVConnProperties";
static constexpr const char16_t* kNameKey = u"NAME";
static constexpr const char16_t* kSelectionKey = u"SELECTION";
static constexpr const char16_t* kConnectionKey = u"CONNECTION";
static constexpr const char16_t* kConnectionFileKey = u"connectionfile";
static constexpr SHORT kFileVersion = 1;
// Far above any real connection file; a bigger stream is not one.
static constexpr ULONGLONG kMaxStreamBytes = 1u << 20;
static constexpr CLSID kConnectionFileClasses[] = {CLSID_LTVServerConnectionName};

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
  static std::atomic<unsigned> s_next{0};
  return String(file) + String::Format(u".%d-%u.tmp", static_cast<int>(getpid()), ++s_next);
}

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
  RETURN_IF_FAILED(platform::StreamWriteInt32(stream, count));
  for (LONG i = 0; i < count; ++i) {
    Bstr text;
    RETURN_HR_IF(E_FAIL, FAILED(selection->Element(i, text.Put())));
    RETURN_HR_IF(E_FAIL, FAILED(platform::StringWrite(stream, text.View())));
  }
  return S_OK;
}

HRESULT SaveConnectionFileTo(const OLECHAR* file, IPropertySet* fileProperties) try {
  RETURN_IF_NULL_ARG(fileProperties);
  const std::u16string_view target(file ? file : u"");
  RETURN_HR_IF(E_FAIL, target.empty());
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
      stream = nullptr;
      if (SUCCEEDED(hr) && FAILED(storage->Commit(STGC_DEFAULT))) hr = E_FAIL;
    }
  }
  std::error_code error;
  if (SUCCEEDED(hr)) {
    std::filesystem::rename(PathOf(temporary), PathOf(target), error);
    if (error) hr = E_FAIL;
  }
  if (FAILED(hr)) std::filesystem::remove(PathOf(temporary), error);
  return hr;
} catch (...) {
  return HresultFromCaughtException();
}

static bool NamesConnectionFile(std::u16string_view file) {
  constexpr std::u16string_view kExtension = u".ltv";
  for (std::size_t i = 0; i + kExtension.size() <= file.size(); ++i) {
    if (EqualNoCase(file.substr(i, kExtension.size()), kExtension)) return true;
  }
  return false;
}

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

HRESULT LoadConnectionFileFrom(const OLECHAR* file, IPropertySet** outFileProperties) try {
  RETURN_IF_NULL_ARG(outFileProperties);
  *outFileProperties = nullptr;
  const std::u16string_view name(file ? file : u"");
  RETURN_HR_IF(E_INVALIDARG, !NamesConnectionFile(name));
  ComPtr<IStorage> storage;
  RETURN_HR_IF(E_FAIL, FAILED(StgOpenStorage(file, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE,
                                             nullptr, 0, storage.Put())));
  ComPtr<IStream> stream;
  RETURN_HR_IF(E_FAIL, FAILED(storage->OpenStream(kStreamName, nullptr,
                                                  STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                                  stream.Put())));
  ULONGLONG size = 0;
  RETURN_HR_IF(E_FAIL,
               FAILED(platform::StreamBytesLeft(stream.Get(), &size)) || size > kMaxStreamBytes);
  SHORT version = 0;
  RETURN_HR_IF(E_FAIL, FAILED(platform::StreamReadInt16(stream.Get(), &version)));
  RETURN_HR_IF(E_FAIL, version > kFileVersion);
  String displayName;
  RETURN_HR_IF(E_FAIL, FAILED(platform::StringRead(stream.Get(), displayName)));
  ComPtr<ILTVServerConnectionName> connectionName;
  RETURN_IF_FAILED(platform::LoadObject(connectionName.PutVoid(), IID_ILTVServerConnectionName,
                                        stream.Get(), nullptr, kConnectionFileClasses));
  ComPtr<IStringList> selection;
  RETURN_IF_FAILED(ReadSelection(stream.Get(), selection));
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
