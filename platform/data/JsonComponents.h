// Class factories of the JSON components and the links between objects, readers and writers.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IJsonReader.h"
#include "platform/data/IJsonWriter.h"

#include <string>
#include <string_view>

namespace ltv::platform {

IClassFactory* JsonObjectFactory();
IClassFactory* JsonArrayFactory();
IClassFactory* JsonValueFactory();
IClassFactory* JsonReaderFactory();
IClassFactory* JsonWriterFactory();

namespace json {
// The whole input of a JsonReader as UTF-8; E_INVALIDARG for another implementation or a
// reader without input, else the stream's failure.
HRESULT ReadInput(IJsonReader* reader, std::string& outText);
// Appends `text` to the output of a JsonWriter; E_INVALIDARG for another implementation, else
// the stream's result.
HRESULT WriteOutput(IJsonWriter* writer, std::string_view text);
// IJsonObject::Parse of a JsonObject with the text as well-formed UTF-8 (as Parse reads it
// once converted); E_INVALIDARG for another implementation.
HRESULT ParseUtf8(IJsonObject* object, std::string_view text);
}  // namespace json

}  // namespace ltv::platform
