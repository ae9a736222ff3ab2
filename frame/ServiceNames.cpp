// Service names: the folder split.
#include "frame/ServiceNames.h"

#include <string_view>
#include <utility>

namespace ltv {

void SplitFolderAndName(const OLECHAR* fullName, platform::String& outFolder,
                        platform::String& outName) {
  const std::u16string_view full(fullName ? fullName : u"");
  const std::size_t slash = full.find(u'/');
  if (slash == std::u16string_view::npos || slash == 0) {
    platform::String name(full);
    outFolder.clear();
    outName = std::move(name);
    return;
  }
  // Both parts are taken before either output changes: fullName may be one of them.
  platform::String folder(full.substr(0, slash));
  platform::String name(full.substr(slash + 1));
  outFolder = std::move(folder);
  outName = std::move(name);
}

}  // namespace ltv
