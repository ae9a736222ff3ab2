// JsonReader: the input of IJsonObject::Load, a text or a stream read to its end.
#include "platform/com/ComponentObject.h"
#include "platform/data/IStream.h"
#include "platform/data/JsonComponents.h"
#include "platform/data/JsonDocument.h"

namespace ltv::platform {

namespace {

// A stream larger than this is refused rather than read into memory.
constexpr std::size_t kMaxInputBytes = std::size_t{1} << 30;
constexpr ULONG kChunkBytes = 64 * 1024;

// Holds a text or a stream until an object loads from it.
class JsonReader final : public ComponentObject<JsonReader, IJsonReader> {
 public:
  HRESULT SetInput(VARIANT input) override try {
    if (input.vt == VT_BSTR) {
      m_stream.Reset();
      m_text = json::ToUtf8(input.bstrVal);
      m_hasInput = true;
      return S_OK;
    }
    if ((input.vt == VT_UNKNOWN || input.vt == VT_DISPATCH) && input.punkVal) {
      json::Ref<ISequentialStream> stream;
      if (FAILED(input.punkVal->QueryInterface(IID_ISequentialStream, stream.PutVoid()))) {
        return E_INVALIDARG;
      }
      m_stream.Assign(stream.Get());
      m_text.clear();
      m_hasInput = true;
      return S_OK;
    }
    return E_INVALIDARG;
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT TakeInput(std::string& outText) {
    if (!m_hasInput) return E_INVALIDARG;
    if (!m_stream) {
      outText = m_text;
      return S_OK;
    }
    outText.clear();
    for (;;) {
      const std::size_t start = outText.size();
      if (start >= kMaxInputBytes) return E_OUTOFMEMORY;
      outText.resize(start + kChunkBytes);
      ULONG read = 0;
      const HRESULT hr = m_stream->Read(outText.data() + start, kChunkBytes, &read);
      if (FAILED(hr)) return hr;
      outText.resize(start + std::min<ULONG>(read, kChunkBytes));
      if (read == 0) return S_OK;
    }
  }

 private:
  bool m_hasInput = false;
  std::string m_text;
  json::Ref<ISequentialStream> m_stream;
};

}  // namespace

IClassFactory* JsonReaderFactory() { return ComponentFactory<JsonReader>::Get(); }

namespace json {

HRESULT ReadInput(IJsonReader* reader, std::string& outText) try {
  auto* ours = dynamic_cast<JsonReader*>(reader);
  if (!ours) return E_INVALIDARG;
  return ours->TakeInput(outText);
} catch (...) {
  return CaughtHresult();
}

}  // namespace json

}  // namespace ltv::platform
