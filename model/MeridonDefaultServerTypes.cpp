// MeridonDefaultServerTypes: reading ServerTypes.dat into service types and extension types.
#include "model/MeridonDefaultServerTypes.h"

#include <cstdint>
#include <limits>

#include "LTVClient/model/IServerObjectExtensionType3.h"
#include "LTVClient/model/IServerObjectType4.h"
#include "LTVClient/model/IServerObjectTypeImpl.h"
#include "frame/AdminRefusals.h"
#include "frame/Bstr.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "model/ModelHelpers.h"
#include "model/SitePooling.h"
#include "model/ValueFields.h"
#include "platform/com/ComApi.h"
#include "platform/core/FileSystemPath.h"
#include "platform/resources/Resources.h"
#include "platform/xml/IXmlReader.h"
#include "platform/xml/IXmlStream.h"

namespace ltv {

// The text of every answer of a catalog whose file could not be read.
static constexpr const char16_t* kCatalogUnread =
    u"The catalog of service types (Bin/ServerTypes.dat in the installation folder) could not be "
    u"read.";

// Element names are matched without regard to case. A null name is replaced before the comparison,
// so the compare function never receives a null pointer.
static bool IsElement(const Bstr& name, const char16_t* expected) {
  return platform::WideCompareNoCase(name.Get() ? name.Get() : u"", expected) == 0;
}

// The runtime's decimal conversion: leading blanks and a sign, digits up to the first other
// character, 0 without digits. Values beyond 32 bits are held at the nearest limit.
static LONG DecimalPrefix(const Bstr& text) {
  std::u16string_view rest = text.View();
  // Besides the space, the range from tab to carriage return counts as blank. The text "  -12ab"
  // gives -12.
  while (!rest.empty() && (rest[0] == u' ' || (rest[0] >= u'\t' && rest[0] <= u'\r'))) {
    rest.remove_prefix(1);
  }
  bool negative = false;
  if (!rest.empty() && (rest[0] == u'+' || rest[0] == u'-')) {
    negative = rest[0] == u'-';
    rest.remove_prefix(1);
  }
  constexpr std::int64_t kMax = std::numeric_limits<LONG>::max();
  constexpr std::int64_t kMin = std::numeric_limits<LONG>::min();
  std::int64_t value = 0;
  for (char16_t c : rest) {
    if (c < u'0' || c > u'9') break;
    value = value * 10 + (c - u'0');
    // Stopping just past the limit keeps the 64-bit value from overflowing on long digit runs. The
    // bound is kMax + 1 because the lowest LONG has that magnitude: "-2147483648" converts
    // exactly, while "2147483648" is held at 2147483647.
    if (value > kMax + 1) break;
  }
  if (negative) value = -value;
  if (value > kMax) return static_cast<LONG>(kMax);
  if (value < kMin) return static_cast<LONG>(kMin);
  return static_cast<LONG>(value);
}

// Every child element of the current Info element becomes a string property of `set`.
static HRESULT ReadInfo(IXmlReader* reader, IPropertySet* set) {
  const HRESULT entered = detail::EnterChildElements(reader);
  // An element without children is no error: the set stays as it is, and LeaveElement is not
  // called because nothing was entered.
  if (entered != S_OK) return FAILED(entered) ? entered : S_OK;
  HRESULT last = S_OK;
  do {
    Bstr name;
    Bstr text;
    last = reader->GetName(name.Put());
    if (FAILED(last)) break;
    last = reader->GetText(text.Put());
    if (FAILED(last)) break;
    Variant value = Variant::FromString(text.Get());
    set->SetProperty(name.Get(), value);
  } while (last == S_OK && reader->MoveToNextSibling() == S_OK);
  // Reached after failures as well, so the reader is back on the Info element when the caller
  // moves to the next sibling.
  reader->LeaveElement();
  return FAILED(last) ? last : S_OK;
}

// A new property set filled from the current Info element.
static HRESULT ReadNewInfo(IXmlReader* reader, ComPtr<IPropertySet>& outInfo) {
  RETURN_IF_FAILED(detail::CreatePropertySet(outInfo));
  return ReadInfo(reader, outInfo.Get());
}

// Reads one ExtensionType element's children into `type`; a failing read ends it early.
static HRESULT ReadExtensionType(IXmlReader* reader, IServerObjectExtensionType3* type) {
  // The caller has already entered the element and leaves it afterwards, so this function only
  // walks the siblings.
  HRESULT last = S_OK;
  do {
    Bstr name;
    Bstr text;
    last = reader->GetName(name.Put());
    if (FAILED(last)) break;
    if (IsElement(name, u"Info")) {
      ComPtr<IPropertySet> info;
      last = ReadNewInfo(reader, info);
      // A failed read drops the partly filled set before it reaches the type.
      if (FAILED(last)) break;
      type->put_Info(info.Get());
      continue;
    }
    const bool known = IsElement(name, u"Name") || IsElement(name, u"DisplayName") ||
                       IsElement(name, u"Description") || IsElement(name, u"PROGID");
    // In a do-while loop, continue jumps to the condition, so an unknown element is skipped and
    // the reader still advances.
    if (!known) continue;
    last = reader->GetText(text.Put());
    if (FAILED(last)) break;
    if (IsElement(name, u"Name")) {
      type->put_Name(text.Get());
    } else if (IsElement(name, u"DisplayName")) {
      type->put_DisplayName(text.Get());
    } else if (IsElement(name, u"Description")) {
      type->put_Description(text.Get());
    } else {
      type->put_ProgID(text.Get());
    }
  } while (reader->MoveToNextSibling() == S_OK);
  return FAILED(last) ? last : S_OK;
}

MeridonDefaultServerTypes::MeridonDefaultServerTypes(IUnknown* outer) : ComObject(outer) {
  // The file is read once, at construction. A failure does not stop the object from being created;
  // it is remembered and reported by the two query methods.
  m_loadResult = Load();
}

// The map stores plain pointers, each carrying the one reference that ReadExtensionTypes gave up,
// so each is released here before the entries are removed.
MeridonDefaultServerTypes::~MeridonDefaultServerTypes() {
  StringHashMap::Position position = m_extensionTypes.GetStartPosition();
  platform::String key;
  StringHashMap::Value value = nullptr;
  while (m_extensionTypes.GetNextAssoc(position, key, value)) {
    static_cast<IEnumServerObjectExtensionType*>(value)->Release();
  }
  m_extensionTypes.RemoveAll();
}

// Being noexcept with a catch-all, this turns exceptions into a result, so the constructor does
// not throw because of it.
HRESULT MeridonDefaultServerTypes::Load() noexcept try {
  // The list is created before the file is looked for. Its own failure code is kept, while the
  // file and reader steps below all report E_FAIL.
  RETURN_IF_FAILED(MakeAtlObject(m_types));
  platform::String folder;
  if (!QUORSxS::GetCurrentInstallDir(folder)) return E_FAIL;
  platform::FileSystemPath path(folder.c_str());
  path.AppendFile(u"Bin");
  path.AppendFile(u"ServerTypes.dat");
  if (!path.IsFile()) return E_FAIL;
  ComPtr<IXmlStream> stream;
  RETURN_HR_IF(E_FAIL, FAILED(BqCreateInstance(CLSID_XmlStream, stream.Put())));
  const Bstr pathText(path.Get());
  RETURN_HR_IF(E_FAIL, FAILED(stream->LoadFromFile(pathText.Get())));
  ComPtr<IXmlReader> reader;
  RETURN_HR_IF(E_FAIL, FAILED(BqCreateInstance(CLSID_XmlReader, reader.Put())));
  RETURN_HR_IF(E_FAIL, FAILED(reader->SetInput(stream.Get())));
  // Returns nothing, so trouble inside the document does not fail the load: the types read up to
  // that point are served.
  ReadServerObjectTypes(reader.Get());
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

void MeridonDefaultServerTypes::ReadServerObjectTypes(IXmlReader* reader) {
  // Each successful EnterElement goes down one level and needs its LeaveElement, or the next
  // MoveToNextSibling would move among the wrong elements.
  if (FAILED(reader->EnterElement())) return;
  // The extension-type lists are filed under the most recent type name read in the file.
  platform::String currentTypeName;
  do {
    Bstr name;
    if (FAILED(reader->GetName(name.Put()))) break;
    if (!IsElement(name, u"ServerObjectType")) continue;
    VARIANT_BOOL hasChildren = VARIANT_FALSE;
    if (FAILED(reader->HasChildElements(&hasChildren))) break;
    // An element without children is skipped. A false result stops the loop over all the types,
    // while those already added stay in the list.
    if (hasChildren && !ReadServerObjectType(reader, currentTypeName)) break;
  } while (reader->MoveToNextSibling() == S_OK);
  reader->LeaveElement();
}

// False when the reading of the whole file must end.
bool MeridonDefaultServerTypes::ReadServerObjectType(IXmlReader* reader,
                                                     platform::String& currentTypeName) {
  if (FAILED(reader->EnterElement())) return false;
  ComPtr<IServerObjectType4> type;
  if (FAILED(BqCreateInstance(CLSID_MeridonServerObjectType, type.Put()))) {
    reader->LeaveElement();
    return false;
  }
  // The factory ProgID can be set only through this second interface. If the type does not offer
  // it, that one element is ignored.
  const ComPtr<IServerObjectTypeImpl> typeImpl = type.TryAs<IServerObjectTypeImpl>();
  bool isPrivate = false;
  HRESULT last = S_OK;
  do {
    Bstr name;
    last = reader->GetName(name.Put());
    if (last != S_OK) break;
    if (IsElement(name, u"Private")) {
      // The marker ends the reading of this type, which is then not added below. An extension list
      // filed before the marker was met stays in the map.
      isPrivate = true;
      break;
    }
    if (IsElement(name, u"Info")) {
      ComPtr<IPropertySet> info;
      last = ReadNewInfo(reader, info);
      if (FAILED(last)) break;
      type->put_Info(info.Get());
      continue;
    }
    if (IsElement(name, u"ExtensionTypes")) {
      // Filed under currentTypeName, so in the file a type's Name has to come before its
      // ExtensionTypes for the list to be found under that name.
      last = ReadExtensionTypes(reader, currentTypeName);
      if (last != S_OK) break;
      continue;
    }
    static constexpr const char16_t* kTextElements[] = {u"Name",
                                                        u"DisplayName",
                                                        u"CLSID",
                                                        u"ObjectFactoryCLSID",
                                                        u"Description",
                                                        u"CfgFactoryPROGID",
                                                        u"ConfigurationsLimit",
                                                        u"isolation"};
    // The name is checked against the table before the text is fetched, so unknown elements cost
    // no read. A new text element needs an entry in the table and a branch below, since the last
    // branch takes whatever is left as the isolation.
    bool known = false;
    for (const char16_t* element : kTextElements) known = known || IsElement(name, element);
    if (!known) continue;
    Bstr text;
    last = reader->GetText(text.Put());
    if (last != S_OK) break;
    if (IsElement(name, u"Name")) {
      type->put_Name(text.Get());
      currentTypeName = text.ToString();
    } else if (IsElement(name, u"DisplayName")) {
      type->put_DisplayName(text.Get());
    } else if (IsElement(name, u"CLSID")) {
      type->put_CLSID(text.Get());
    } else if (IsElement(name, u"ObjectFactoryCLSID")) {
      // An object factory's class id is marked by a trailing "*"; it stays text.
      const Bstr marked(platform::String(text.View()) + u"*");
      // The same setter serves CLSID and ObjectFactoryCLSID, so if a type has both, the later one
      // in the file is the last to reach it. A text "abc" is passed on as "abc*".
      type->put_CLSID(marked.Get());
    } else if (IsElement(name, u"Description")) {
      type->put_Description(text.Get());
    } else if (IsElement(name, u"CfgFactoryPROGID")) {
      if (typeImpl) typeImpl->put_CfgFactoryProgID(text.Get());
    } else if (IsElement(name, u"ConfigurationsLimit")) {
      // Text after the digits is ignored, so "5 max" gives 5, and a text without digits gives 0.
      type->put_ConfigurationsLimit(DecimalPrefix(text));
    } else {
      // Only the low word selects low isolation; any other text counts as high.
      type->put_Isolation(IsElement(text, site_pooling::kLowWord) ? site_pooling::kLowIsolation
                                                                  : site_pooling::kHighIsolation);
    }
  } while (reader->MoveToNextSibling() == S_OK);
  reader->LeaveElement();
  // A read that failed partway does not drop the type: it is added with what was read, and the
  // walk goes on to the next one.
  if (!isPrivate) m_types->Add(type.Get(), true);
  return true;
}

HRESULT MeridonDefaultServerTypes::ReadExtensionTypes(IXmlReader* reader,
                                                      const platform::String& typeName) {
  RETURN_IF_FAILED(reader->EnterElement());
  ComPtr<CEnumServerObjectExtensionType> list;
  // The creation result seeds the loop condition, so without a list the loop is skipped, but the
  // reader still leaves the element before the error is returned.
  HRESULT last = MakeAtlObject(list);
  while (SUCCEEDED(last)) {
    Bstr name;
    last = reader->GetName(name.Put());
    if (FAILED(last)) break;
    if (IsElement(name, u"ExtensionType")) {
      VARIANT_BOOL hasChildren = VARIANT_FALSE;
      last = reader->HasChildElements(&hasChildren);
      // An ExtensionType without children adds nothing to the list.
      if (SUCCEEDED(last) && hasChildren) {
        last = reader->EnterElement();
        if (FAILED(last)) break;
        ComPtr<IServerObjectExtensionType3> type;
        last = BqCreateInstance(CLSID_MeridonServerObjectExtensionType, type.Put());
        if (SUCCEEDED(last)) last = ReadExtensionType(reader, type.Get());
        // Left before the result is examined, so the reader's level stays balanced when creating
        // or reading the type failed.
        reader->LeaveElement();
        if (type) list->Add(type.Get(), true);
      }
      if (FAILED(last)) break;
    }
    if (reader->MoveToNextSibling() != S_OK) break;
  }
  reader->LeaveElement();
  // One failed extension type discards the whole list, including the entries already added.
  RETURN_IF_FAILED(last);
  StringHashMap::Value filed = nullptr;
  if (m_extensionTypes.Lookup(typeName.c_str(), filed)) return S_OK;  // the first list stays
  ComPtr<IEnumServerObjectExtensionType> listed;
  // The map gives back an untyped value that is later cast to this interface, so exactly this
  // interface pointer must be stored, not one to the implementing class.
  RETURN_IF_FAILED(list.As(listed.Put()));
  HRESULT added = S_OK;
  m_extensionTypes.SetAt(typeName.c_str(), listed.Get(), &added);
  RETURN_IF_FAILED(added);
  // Ownership passes to the map only after SetAt succeeded. Detaching earlier would leak the list
  // on failure; not detaching would leave the map with a released pointer.
  listed.Detach();
  return S_OK;
}

// A failed load is answered with the stored code and the explaining text, not with an empty list
// that would look like a valid catalog.
HRESULT MeridonDefaultServerTypes::GetServerObjectTypes(IEnumServerObjectType** outTypes) {
  RETURN_IF_NULL_ARG(outTypes);
  *outTypes = nullptr;
  if (FAILED(m_loadResult)) return RefuseWith(m_loadResult, kCatalogUnread);
  return m_types.As(outTypes);
}

HRESULT MeridonDefaultServerTypes::GetExtensionTypes(BSTR typeName,
                                                     IEnumServerObjectExtensionType** outTypes) {
  // A missing name or out pointer gives E_FAIL here, and the out value is not written in that
  // case.
  RETURN_HR_IF(E_FAIL, !typeName || !*typeName || !outTypes);
  *outTypes = nullptr;
  if (FAILED(m_loadResult)) return RefuseWith(m_loadResult, kCatalogUnread);
  StringHashMap::Value filed = nullptr;
  // An unknown type name is no error: the call returns S_OK and the out value stays null, so
  // callers must check the pointer too.
  if (m_extensionTypes.Lookup(typeName, filed)) {
    auto* list = static_cast<IEnumServerObjectExtensionType*>(filed);
    // The map keeps its own reference, and the caller gets an additional one to release. The list
    // handed out is the stored object itself, shared between callers.
    list->AddRef();
    *outTypes = list;
  }
  return S_OK;
}

}  // namespace ltv
