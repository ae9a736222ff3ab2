// The shared owning holders (platform/com/Holders.h) under the names the data components use.
#pragma once

#include "platform/com/Holders.h"

namespace ltv::platform::persist {

using holders::BstrHolder;
using holders::CaughtHresult;
using holders::Ref;
using holders::SafeArrayHolder;
using holders::VariantHolder;

}  // namespace ltv::platform::persist
