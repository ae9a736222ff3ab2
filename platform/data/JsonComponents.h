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
// A new JsonObject that has parsed `text` (well-formed UTF-8, as Parse reads its text once
// converted), failing as its Parse fails, error object included; *outNode is the object's node,
// valid while the object lives.
struct ObjectNode;
HRESULT ParseObject(std::string_view text, IJsonObject** outObject, ObjectNode** outNode);
}  // namespace json

}  // namespace ltv::platform
