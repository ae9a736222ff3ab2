// JsonWriter: the output of IJsonObject::Write, a stream or a text in memory.
#include "platform/com/ComponentObject.h"
#include "platform/data/IStream.h"
#include "platform/data/JsonComponents.h"
#include "platform/data/JsonDocument.h"

#include <algorithm>
#include <limits>

namespace ltv::platform {

namespace {

// Sends written text to a stream, or keeps it in memory when no stream is set.
class JsonWriter final : public ComponentObject<JsonWriter, IJsonWriter> {
 public:
  HRESULT SetOutput(IUnknown* stream) override try {
    json::Ref<ISequentialStream> target;
    if (stream && FAILED(stream->QueryInterface(IID_ISequentialStream, target.PutVoid()))) {
      return E_INVALIDARG;
    }
    m_stream.Assign(target.Get());
    m_text.clear();
    return S_OK;
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT GetText(BSTR* outText) override try {
    if (!outText) return E_POINTER;
    *outText = json::ToBstr(m_text);
    return *outText ? S_OK : E_OUTOFMEMORY;
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT Append(std::string_view text) {
    if (!m_stream) {
      m_text.append(text);
      return S_OK;
    }
    while (!text.empty()) {
      const ULONG chunk = static_cast<ULONG>(
          std::min<std::size_t>(text.size(), std::numeric_limits<LONG>::max()));
      ULONG written = 0;
      const HRESULT hr = m_stream->Write(text.data(), chunk, &written);
      if (FAILED(hr)) return hr;
      // A stream that takes nothing would loop for ever.
      if (written == 0) return STG_E_MEDIUMFULL;
      text.remove_prefix(std::min<std::size_t>(written, text.size()));
    }
    return S_OK;
  }

 private:
  std::string m_text;
  json::Ref<ISequentialStream> m_stream;
};

}  // namespace

IClassFactory* JsonWriterFactory() { return ComponentFactory<JsonWriter>::Get(); }

namespace json {

HRESULT WriteOutput(IJsonWriter* writer, std::string_view text) try {
  auto* ours = dynamic_cast<JsonWriter*>(writer);
  if (!ours) return E_INVALIDARG;
  return ours->Append(text);
} catch (...) {
  return CaughtHresult();
}

}  // namespace json

}  // namespace ltv::platform
