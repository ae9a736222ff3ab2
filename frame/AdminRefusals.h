// AdminRefusals: how the administration classes refuse bad input, and the texts they refuse with.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/core/String.h"

namespace ltv {

// The texts with which the administrations refuse a missing or empty argument, one per kind.
namespace refusal_texts {
inline constexpr const char16_t* kResultPlace = u"A place for the result is needed.";
inline constexpr const char16_t* kArgument = u"An argument the operation needs is missing.";
inline constexpr const char16_t* kNameAndType = u"A service name and a service type are needed.";
inline constexpr const char16_t* kName = u"A name is needed.";
inline constexpr const char16_t* kConfiguration = u"A service configuration is needed.";
inline constexpr const char16_t* kProperties = u"A property set is needed.";
inline constexpr const char16_t* kFolderList = u"A list of folders is needed.";
}  // namespace refusal_texts

// Installs a new error object for the calling thread whose only content is `description`: the
// administrations' own failure texts carry a description and nothing else.
void InstallDescriptionOnly(const platform::String& description);

// Installs `text` as the only content of a new error object and returns `hr`: the
// administrations' own refusals say why in the description.
HRESULT RefuseWith(HRESULT hr, const char16_t* text);

// As RefuseWith, with the string `stringId` of the library's string table as the text.
HRESULT RefuseWithString(HRESULT hr, UINT stringId);

}  // namespace ltv
