// The umbrella header: every public interface, GUID and result code of the library.
#pragma once

#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"
#include "platform/com/IClone.h"
#include "platform/http/IRequestTimeout.h"

#include "LTVClient/Clsids.h"
#include "LTVClient/ResultCodes.h"
#include "LTVClient/frame/IClassID.h"
#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/frame/ISingleton.h"
