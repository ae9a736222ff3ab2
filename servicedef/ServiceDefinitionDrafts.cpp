// ServiceDefinitionIO: drafts (".sddraft"), the complete manifest in one XML file.
#include "servicedef/ServiceDefinitionIO.h"

#include <stdio.h>

#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "platform/core/FileSystemPath.h"
#include "platform/kernel/FileApi.h"
#include "servicedef/DefinitionFiles.h"
#include "servicedef/ServiceDefinitionTexts.h"
#include "servicedef/WebCapabilities.h"

namespace ltv {

// Saves a manifest as a single XML draft and loads it again. Saving prepares the capabilities on
// the manifest, settles the target name, switches the serializer to unsplit output, writes a
// temporary file and renames it over the target. Loading parses the file and accepts the result
// when it is a manifest. Both rely on the XML routines and error reporting of ServiceDefinitionIO.
static constexpr const char16_t* kDraftExtension = u".sddraft";

// A name for the draft being written beside `target`: hidden, and unique through a new GUID.
static HRESULT PartialDraftPath(const platform::FileSystemPath& target, std::u16string& outPath) {
  GUID guid{};
  RETURN_IF_FAILED(CoCreateGuid(&guid));
  OLECHAR text[40] = {};
  // A GUID in braces takes 38 characters and a terminator, 39 in all, so 40 is enough; zero would
  // mean that the buffer was too small.
  RETURN_HR_IF(E_FAIL, StringFromGUID2(guid, text, 40) == 0);
  const platform::String folder = target.GetDirectory();
  // Staying in the target's folder keeps the later rename within one directory, since a rename
  // across volumes can fail. A bare file name has no folder, so "." is used.
  outPath = detail::JoinPath(folder.empty() ? u"." : std::u16string_view(folder),
                             u"." + target.GetFile() + u"." + text + u".partial");
  return S_OK;
}

HRESULT ServiceDefinitionIO::SaveDraft(ISVCManifest* manifest, BSTR path,
                                       ILTVServerConnectionName*) try {
  if (!manifest) return Fail(E_INVALIDARG, sdtext::kNoManifest);
  if (!path || SysStringLen(path) == 0) return Fail(E_INVALIDARG, sdtext::kNoPath);
  const HRESULT prepared = detail::PrepareDraftCapabilities(manifest);
  if (FAILED(prepared)) return Fail(prepared, sdtext::kCapabilities);
  platform::FileSystemPath target(Bstr(path).ToString().c_str());
  // Another extension is changed to the draft one, so the file written can have a different name
  // from `path`.
  if (target.GetExtension() != kDraftExtension) target.SetExtension(kDraftExtension);
  const platform::String folder = target.GetDirectory();
  // An empty folder means the current directory and needs no check.
  if (!folder.empty() && !detail::IsFolder(folder)) return Fail(E_FAIL, sdtext::kDraftNotWritten);
  std::u16string partial;
  RETURN_IF_FAILED(PartialDraftPath(target, partial));
  // The flag outlives each call, so an earlier WriteFolder may have left it true; it must be reset
  // before the XML is written.
  RETURN_IF_FAILED(SetSplitManifest(false));
  // The draft is complete before it replaces the earlier one, so a failed write leaves that.
  const HRESULT written = WriteXmlFile(manifest, partial);
  if (FAILED(written)) {
    DeleteFileW(partial.c_str());
    return written;
  }
  // Under POSIX rules rename replaces an existing target in one step. It takes narrow strings,
  // hence the UTF-8 conversion of both paths.
  if (::rename(platform::Utf16ToUtf8(partial).c_str(), target.Get().ToUtf8().c_str()) != 0) {
    DeleteFileW(partial.c_str());
    return Fail(E_FAIL, sdtext::kDraftNotWritten);
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT ServiceDefinitionIO::ReadDraft(BSTR path, ISVCManifest** outManifest) try {
  RETURN_IF_NULL_ARG(outManifest);
  *outManifest = nullptr;
  ComPtr<IUnknown> object;
  RETURN_IF_FAILED(ReadXmlFile(std::u16string(Bstr(path).View()), object.Put()));
  const auto manifest = object.TryAs<ISVCManifest>();
  // Well-formed XML that holds some other object ends here, with the output still null.
  if (!manifest) return Fail(E_FAIL, sdtext::kDraftNotAManifest);
  *outManifest = ComPtr<ISVCManifest>(manifest).Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
