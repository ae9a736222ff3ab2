// LTVClientUtils: builders of the parts of a multipart send (IRestRequester::SendMultipart).
#pragma once

#include "platform/http/IPropertySetArray.h"

namespace ltv::platform::LTVClientUtils {

// A text part: "partName" and "partValue".
LTV_PLATFORM_API HRESULT AddValuePart(IPropertySetArray* parts, BSTR name, BSTR value);
// A whole file: "partName", "fileToPost" (the local path) and "contentType".
LTV_PLATFORM_API HRESULT AddFilePart(IPropertySetArray* parts, BSTR name, BSTR path,
                                     BSTR contentType);
// A range of a file: "partName", "chunkFileName" (the name the part declares),
// "fileToPostChunked" (the local path), "fileByteOffset" (VT_UI8), "fileByteCount" (VT_I4) and
// "contentType".
LTV_PLATFORM_API HRESULT AddFileRangePart(IPropertySetArray* parts, BSTR name, BSTR chunkFileName,
                                          BSTR path, ULONGLONG offset, LONG count,
                                          BSTR contentType);

}  // namespace ltv::platform::LTVClientUtils
