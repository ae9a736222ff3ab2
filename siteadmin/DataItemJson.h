// DataItemJson: the site's JSON forms of a registered data item and of the data-store
// configuration, and the reader of a validation report.
#pragma once

#include "LTVClient/model/IMeridonDataSpaceItem.h"
#include "LTVClient/model/IMeridonDataStoreConfiguration.h"
#include "frame/ComPtr.h"
#include "platform/core/String.h"
#include "platform/data/IJsonObject.h"

namespace ltv {

// "datadir", "folder", "fgdb", "egdb", "dataset", "nosql" for 0 to 5; "" for any other value.
const char16_t* DataItemTypeText(LONG type);
// The number of a type text (letter case ignored); 0 for any other text.
LONG DataItemTypeFromText(const OLECHAR* text);

// {"path","type","id","clientPath","references":[...],"info":{...}}: the info's names with their
// first character lower-cased, its values kept with their JSON types. E_POINTER for NULL,
// E_FAIL without references or info.
HRESULT DataItemToJson(IMeridonDataSpaceItem* item, ComPtr<IJsonObject>& outJson);
// Fills `item` from its JSON form: members found and not empty are applied, "references" without
// empty entries and "/", "info" into a new property set. E_POINTER for NULL.
HRESULT DataItemFromJson(IJsonObject* json, IMeridonDataSpaceItem* item);

// "Machine: <name> [<item>: <message>, ...]" for the failed items of one machine's report
// ("no machine name" for an empty name); "" when none failed; string 26 without "dataItems".
platform::String FormatMachineValidationReport(IJsonObject* report);
// A report with a top-level "status" is valid without a message; otherwise the texts of the
// machines whose "status" is "error", joined by "," and two blanks, with tabs and line feeds
// made blanks (a new BSTR, "" when there is none). E_POINTER for NULL outputs.
HRESULT ReadValidationReport(IJsonObject* answer, VARIANT_BOOL* outValid, BSTR* outMessage);

// {"blockDataCopy":true|false}. E_POINTER for NULL.
HRESULT DataStoreConfigurationToJson(IMeridonDataStoreConfiguration* configuration,
                                     ComPtr<IJsonObject>& outJson);
// The block data copy of a data-store answer: the JSON boolean, or a text "true" in any letter
// case; false otherwise.
VARIANT_BOOL BlockDataCopyFromJson(IJsonObject* answer);

// Whether the item's info carries a password: a property whose name holds "password", or a text
// value holding "password=" (a connection string), letter case ignored.
bool DataItemCarriesPassword(IMeridonDataSpaceItem* item);

}  // namespace ltv
