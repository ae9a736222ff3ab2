// SVCLookups: the extension lookup by type name.
#include "servicedef/SVCLookups.h"

#include "frame/Bstr.h"
#include "platform/core/String.h"

namespace ltv::SVCLookups {

// Walks the collection by index in one pass, skips elements that cannot be fetched, and stops at
// the first match.
ComPtr<ISVCExtension> GetSVCExtension(ISVCExtensions* extensions, BSTR typeName) {
  if (!extensions) return {};
  LONG count = 0;
  extensions->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ISVCExtension> extension;
    if (FAILED(extensions->Element(i, extension.Put())) || !extension) continue;
    Bstr name;
    extension->get_TypeName(name.Put());
    // A NULL name on either side is replaced by the same literal, so two NULL names match.
    if (platform::WideCompareNoCase(name.Get() ? name.Get() : u"", typeName ? typeName : u"") ==
        0) {
      return extension;
    }
  }
  return {};
}

}  // namespace ltv::SVCLookups
