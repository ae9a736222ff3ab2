// The catalog messages' UTF-8 forms, for the request component's own SOAP exchange.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/IRequestMessage.h"

namespace ltv::platform {

// Answered only by the request messages of CatalogRequestMessageFactory.
inline constexpr IID kIidCatalogRequestMessageObject = {
    0x3F8D6A21, 0x5C4E, 0x4B17, {0xA6, 0x0B, 0x92, 0x7E, 0xD1, 0x38, 0x4C, 0xF5}};

// The text of such a message as UTF-8, the same text get_MessageText gives as UTF-16; S_FALSE
// (and nothing) for a message of another kind.
HRESULT CatalogMessageUtf8(IRequestMessage* message, std::string& outText);

// ReadResponseMessage over the UTF-8 bytes of an answer: the result the UTF-16 form of the
// bytes would give, without making that form.
HRESULT ReadResponseMessageUtf8(std::string_view bytes, IResponseMessage** outAnswer);

}  // namespace ltv::platform
