// LTVClientUtils: temporary files (mkstemps) and folders (mkdtemp).
#include "platform/core/LTVClientUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/QuorOSDir.h"

namespace ltv::platform {

// Makes uniquely named, empty temporary files and folders inside the folder that
// QuorOSDir::GetTempPathW gives. Both functions clear the output first, build a name pattern, let
// the C library fill it in and create the entry, then return the resulting path; nothing here
// deletes the entry later.
HRESULT LTVClientUtils::GenerateTempFile(const char16_t* extension, String& outPath) try {
  outPath.clear();
  const std::string suffix = Utf16ToUtf8(extension ? extension : u"");
  if (suffix.find_first_of("/\\") != std::string::npos) return E_INVALIDARG;
  String folder;
  const HRESULT hr = QuorOSDir::GetTempPathW(folder);
  if (FAILED(hr)) return hr;
  std::string pattern = folder.ToUtf8() + "ltv" + "XXXXXX" + suffix;
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkstemps creates the file with mode 0600 and fails rather than reuse an existing name.
  const int fd = ::mkstemps(buffer.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return E_FAIL;
  ::close(fd);
  outPath = String::FromUtf8(buffer.data());
  return S_OK;
} catch (...) {
  return E_OUTOFMEMORY;
}

HRESULT LTVClientUtils::GenerateTempFolder(String& outPath) try {
  outPath.clear();
  String folder;
  const HRESULT hr = QuorOSDir::GetTempPathW(folder);
  if (FAILED(hr)) return hr;
  // mkdtemp takes no suffix, so the X's must come last.
  std::string pattern = folder.ToUtf8() + "ltvXXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return E_FAIL;
  outPath = String::FromUtf8(buffer.data());
  return S_OK;
} catch (...) {
  return E_OUTOFMEMORY;
}

}  // namespace ltv::platform
