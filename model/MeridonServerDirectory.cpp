// MeridonServerDirectory: accessors, the type and clean-up rules and copying.
#include "model/MeridonServerDirectory.h"

#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

namespace {

// The directory type governs other properties here: setting it can reset the clean-up mode and
// rewrite the type flags, and it decides whether a later clean-up mode is accepted. Callers
// therefore set the type first, then the mode and flags. Clone and Assign both hand CopyDirectory
// to a shared helper, and that function keeps this order while going through the public setters.
// Equality is narrower than copying, as it looks only at physical path and name.
enum DirectoryType : LONG { kOutput = 0, kCache = 1, kJobs = 2, kSystem = 5 };
constexpr LONG kCleanupNone = 0;

}  // namespace

using detail::GetTextField;
using detail::GetValueField;
using detail::SetRequiredText;

HRESULT MeridonServerDirectory::get_PhysicalPath(BSTR* outPhysicalPath) {
  return GetTextField(m_physicalPath, outPhysicalPath);
}
HRESULT MeridonServerDirectory::put_PhysicalPath(BSTR physicalPath) {
  return SetRequiredText(m_physicalPath, physicalPath);
}
HRESULT MeridonServerDirectory::get_VirtualPath(BSTR* outVirtualPath) {
  return GetTextField(m_virtualPath, outVirtualPath);
}
HRESULT MeridonServerDirectory::put_VirtualPath(BSTR virtualPath) {
  return SetRequiredText(m_virtualPath, virtualPath);
}
HRESULT MeridonServerDirectory::get_Description(BSTR* outDescription) {
  return GetTextField(m_description, outDescription);
}
HRESULT MeridonServerDirectory::put_Description(BSTR description) {
  return SetRequiredText(m_description, description);
}
HRESULT MeridonServerDirectory::get_CleanupMode(LONG* outMode) {
  return GetValueField(m_cleanupMode, outMode);
}
HRESULT MeridonServerDirectory::put_CleanupMode(LONG mode) {
  // A refused mode returns S_FALSE, which SUCCEEDED counts as success; compare with S_OK to learn
  // whether it was stored. A fresh object has type 9, so a mode set before the type is refused and
  // the initial 1 stays.
  if (m_directoryType != kOutput && m_directoryType != kJobs && m_directoryType != kSystem) {
    return S_FALSE;
  }
  m_cleanupMode = mode;
  return S_OK;
}
HRESULT MeridonServerDirectory::get_MaxFileAge(LONG* outMaxFileAge) {
  return GetValueField(m_maxFileAge, outMaxFileAge);
}
HRESULT MeridonServerDirectory::put_MaxFileAge(LONG maxFileAge) {
  m_maxFileAge = maxFileAge;
  return S_OK;
}
HRESULT MeridonServerDirectory::get_DirectoryType(LONG* outType) {
  return GetValueField(m_directoryType, outType);
}

HRESULT MeridonServerDirectory::put_DirectoryType(LONG type) {
  m_directoryType = type;
  // kSystem is reset here too, although put_CleanupMode accepts a mode for it. Going from type 0
  // with mode 1 to type 5 leaves mode 0, and a following put_CleanupMode(1) stores 1 again.
  if (type != kOutput && type != kJobs) m_cleanupMode = kCleanupNone;
  // For these types the flags are overwritten, so flags set by hand must come after the type.
  // Other values, such as the initial 9, leave them alone.
  if (type == kOutput || type == kCache || type == kJobs || type == kSystem) {
    m_typeFlags[0] = VARIANT_FALSE;
    m_typeFlags[3] = VARIANT_TRUE;
    // kSystem keeps the second and third flag as they were. On a fresh object type 5 gives false,
    // false, false, true; after type 0 it gives false, true, true, true.
    if (type != kSystem) m_typeFlags[1] = m_typeFlags[2] = VARIANT_TRUE;
  }
  return S_OK;
}

HRESULT MeridonServerDirectory::get_Name(BSTR* outName) { return GetTextField(m_name, outName); }
HRESULT MeridonServerDirectory::put_Name(BSTR name) { return SetRequiredText(m_name, name); }
HRESULT MeridonServerDirectory::get_TypeFlag1(VARIANT_BOOL* outFlag) {
  return GetValueField(m_typeFlags[0], outFlag);
}
HRESULT MeridonServerDirectory::get_TypeFlag2(VARIANT_BOOL* outFlag) {
  return GetValueField(m_typeFlags[1], outFlag);
}
HRESULT MeridonServerDirectory::get_TypeFlag3(VARIANT_BOOL* outFlag) {
  return GetValueField(m_typeFlags[2], outFlag);
}
HRESULT MeridonServerDirectory::get_TypeFlag4(VARIANT_BOOL* outFlag) {
  return GetValueField(m_typeFlags[3], outFlag);
}
HRESULT MeridonServerDirectory::put_TypeFlag1(VARIANT_BOOL flag) {
  m_typeFlags[0] = flag;
  return S_OK;
}
HRESULT MeridonServerDirectory::put_TypeFlag2(VARIANT_BOOL flag) {
  m_typeFlags[1] = flag;
  return S_OK;
}
HRESULT MeridonServerDirectory::put_TypeFlag3(VARIANT_BOOL flag) {
  m_typeFlags[2] = flag;
  return S_OK;
}
HRESULT MeridonServerDirectory::put_TypeFlag4(VARIANT_BOOL flag) {
  m_typeFlags[3] = flag;
  return S_OK;
}

// Copies `source` into `target` through their setters, in the order that lets the type rule
// decide the clean-up mode; single results are not looked at.
static void CopyDirectory(IServerDirectory* source, IServerDirectory* target) {
  using TextGetter = HRESULT (IServerDirectory::*)(BSTR*);
  using TextSetter = HRESULT (IServerDirectory::*)(BSTR);
  const struct {
    TextGetter get;
    TextSetter put;
  } texts[] = {{&IServerDirectory::get_PhysicalPath, &IServerDirectory::put_PhysicalPath},
               {&IServerDirectory::get_VirtualPath, &IServerDirectory::put_VirtualPath},
               {&IServerDirectory::get_Description, &IServerDirectory::put_Description}};
  Bstr text;
  for (const auto& field : texts) {
    // A text that cannot be read is skipped, and the target keeps its own value for that field.
    if (SUCCEEDED((source->*field.get)(text.Put()))) (target->*field.put)(text.Get());
  }
  // The type, name and flags need IServerDirectory3 on both sides. If either lacks it, only the
  // three texts, the clean-up mode and the file age are copied.
  const ComPtr<IServerDirectory3> from = TryAs<IServerDirectory3>(source);
  const ComPtr<IServerDirectory3> to = TryAs<IServerDirectory3>(target);
  LONG value = 0;
  // Must come before the mode. With a fresh MeridonServerDirectory as target and a source of type
  // 0 and mode 0, copying the mode first would be refused under type 9, and the target would end
  // with mode 1.
  if (from && to && SUCCEEDED(from->get_DirectoryType(&value))) to->put_DirectoryType(value);
  if (SUCCEEDED(source->get_CleanupMode(&value))) target->put_CleanupMode(value);
  if (SUCCEEDED(source->get_MaxFileAge(&value))) target->put_MaxFileAge(value);
  if (!from || !to) return;
  if (SUCCEEDED(from->get_Name(text.Put()))) to->put_Name(text.Get());
  // The flag setters are on a separate interface from the getters, so a target without it keeps
  // the flags that its type setter left.
  const ComPtr<IServerDirectoryImpl> flags = TryAs<IServerDirectoryImpl>(target);
  if (!flags) return;
  VARIANT_BOOL flag = VARIANT_FALSE;
  // Copied after the type, whose setter rewrites flags; the other way round, values set by hand on
  // the source would be lost.
  if (SUCCEEDED(from->get_TypeFlag1(&flag))) flags->put_TypeFlag1(flag);
  if (SUCCEEDED(from->get_TypeFlag2(&flag))) flags->put_TypeFlag2(flag);
  if (SUCCEEDED(from->get_TypeFlag3(&flag))) flags->put_TypeFlag3(flag);
  if (SUCCEEDED(from->get_TypeFlag4(&flag))) flags->put_TypeFlag4(flag);
}

HRESULT MeridonServerDirectory::Clone(IClone** outCopy) {
  return detail::CloneThrough<IServerDirectory>(kClsid, this, &CopyDirectory, outCopy);
}
HRESULT MeridonServerDirectory::Assign(IClone* source) {
  return detail::AssignThrough<IServerDirectory>(source, this, &CopyDirectory);
}

HRESULT MeridonServerDirectory::IsEqual(IClone* other, VARIANT_BOOL* outEqual) {
  RETURN_HR_IF(E_POINTER, !other || !outEqual);
  const ComPtr<IServerDirectory3> directory = TryAs<IServerDirectory3>(other);
  // An object of another kind is an error here, not "unequal". On this and the getter failures
  // below *outEqual is not written, so check the HRESULT before reading it.
  RETURN_HR_IF(E_INVALIDARG, !directory);
  Bstr path;
  Bstr name;
  RETURN_IF_FAILED(directory->get_PhysicalPath(path.Put()));
  RETURN_IF_FAILED(directory->get_Name(name.Put()));
  // Type, mode, age, flags, virtual path and description do not count: two directories at "D:\Out"
  // and "d:\out" with the same name are equal even if their types differ.
  const bool equal = detail::EqualsNoCase(path.Get(), m_physicalPath.Get()) &&
                     detail::EqualsNoCase(name.Get(), m_name.Get());
  *outEqual = equal ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// The output is left untouched, so callers must not read it after this result.
HRESULT MeridonServerDirectory::IsIdentical(IClone*, VARIANT_BOOL*) { return E_NOTIMPL; }

}  // namespace ltv
