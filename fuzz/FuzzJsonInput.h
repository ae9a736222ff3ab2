// FuzzJsonInput: the fuzz input parsed as a JSON object, as the JSON reader targets take it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "LTVClient/Clsids.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonObject.h"

namespace ltv::fuzz {

// The input as a parsed JSON object; NULL for an input above 64 KiB or one that is no object.
inline ComPtr<IJsonObject> ParseJsonInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return {};
  const Bstr text = Bstr::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
  ComPtr<IJsonObject> json;
  if (FAILED(BqCreateInstance(CLSID_JsonObject, json.Put())) || !json) return {};
  if (FAILED(json->Parse(text.Get()))) return {};
  return json;
}

}  // namespace ltv::fuzz
