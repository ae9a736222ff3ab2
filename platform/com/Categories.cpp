// The standard component categories manager: categories and class categories in the registry
// store, laid out under HKEY_CLASSES_ROOT as the component runtime expects.
#include "platform/com/Categories.h"

#include "platform/com/ComApi.h"
#include "platform/registry/RegistryHelpers.h"

#include <atomic>
#include <new>
#include <string>

namespace ltv::platform {

namespace {

// Answers ICatRegister; one object per CreateInstance, freed by its last Release.
class CategoriesManager final : public ICatRegister {
 public:
  HRESULT QueryInterface(REFIID iid, void** outObject) override;
  ULONG AddRef() override { return ++m_count; }
  ULONG Release() override;

  HRESULT RegisterCategories(ULONG count, CATEGORYINFO* categories) override;
  HRESULT UnRegisterCategories(ULONG count, CATID* categories) override;
  HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* categories) override;
  HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* categories) override;
  HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* categories) override;
  HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* categories) override;

 private:
  // Private, so the object can live only on the heap and end through Release, the one place that
  // deletes it.
  ~CategoriesManager() = default;
  // Starts at one for the code that creates the object; CreateInstance gives that reference back
  // after its QueryInterface.
  std::atomic<ULONG> m_count{1};
};

// The factory lives as long as the process; its count never reaches zero.
class CategoriesManagerClassFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** outObject) override;
  // Fixed nonzero counts: the object is a static that no Release may delete, so there is nothing
  // to track and QueryInterface need not call AddRef.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** outObject) override;
  HRESULT LockServer(BOOL) override { return S_OK; }
};

}  // namespace

// Ends in a backslash so that a GUID's text can be appended directly; the two list names below
// have none, and their users add the separators.
static constexpr char16_t kCategoriesKey[] = u"Component Categories\\";
static constexpr char16_t kImplementedKey[] = u"Implemented Categories";
static constexpr char16_t kRequiredKey[] = u"Required Categories";
// Length of the description array in characters, used as the upper bound when reading it.
static constexpr std::size_t kDescriptionMax = std::size(CATEGORYINFO{}.szDescription);

static std::u16string GuidText(REFGUID guid) {
  // The braced text of a GUID takes 38 characters plus the NUL, so 40 always suffice.
  char16_t text[40] = {};
  StringFromGUID2(guid, text, static_cast<INT>(std::size(text)));
  return text;
}

static HRESULT FromRegistryError(LONG error) {
  return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<std::uint32_t>(error));
}

// The value name of a description: the locale id in lower-case hex, "409" for 1033.
static std::u16string LocaleValueName(LCID locale) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string name;
  // The body runs before the test so that locale 0 yields "0" and not an empty name, which would
  // address the key's default value.
  do {
    // Digits come out lowest first, so each goes in front: 1033 gives 9, then 0, then 4, which
    // reads "409".
    name.insert(name.begin(), kDigits[locale % 16]);
    locale /= 16;
  } while (locale);
  return name;
}

// Records membership as one key per category under the class's list; the key's presence is the
// whole record, and no value is written. Creating a key that already exists opens it, so repeating
// a registration does no harm. The first error ends the loop and leaves the earlier keys in place.
// With a count of zero not even the list key is created.
static HRESULT RegisterClassCategories(REFCLSID clsid, ULONG count, const CATID* categories,
                                       const char16_t* listName) try {
  // A null array is accepted when the count is zero, because the loop then never reads it.
  if (count && !categories) return E_POINTER;
  const std::u16string listPath = u"CLSID\\" + GuidText(clsid) + u"\\" + listName;
  for (ULONG i = 0; i < count; ++i) {
    UniqueKey key;
    const std::u16string path = listPath + u"\\" + GuidText(categories[i]);
    if (const LONG error = RegCreateKeyW(HKEY_CLASSES_ROOT, path.c_str(), key.Put());
        error != ERROR_SUCCESS) {
      return FromRegistryError(error);
    }
  }
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// Removes the categories from the class's list, and the list when nothing is left in it.
static HRESULT UnregisterClassCategories(REFCLSID clsid, ULONG count, const CATID* categories,
                                         const char16_t* listName) try {
  if (count && !categories) return E_POINTER;
  const std::u16string listPath = u"CLSID\\" + GuidText(clsid) + u"\\" + listName;
  UniqueKey list;
  // A class without this list has nothing to remove, so the call succeeds.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, listPath.c_str(), 0, KEY_ALL_ACCESS, list.Put()) !=
      ERROR_SUCCESS) {
    return S_OK;
  }
  for (ULONG i = 0; i < count; ++i) {
    // The name is relative to the opened list. A category that is already absent counts as
    // removed, so a repeated call succeeds.
    const LONG error = RegDeleteKeyW(list.Get(), GuidText(categories[i]).c_str());
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) return FromRegistryError(error);
  }
  char16_t name[64];
  DWORD nameLength = static_cast<DWORD>(std::size(name));
  // The list is empty only if index 0 has neither a subkey nor a value. Any other result,
  // including a name too long for the buffer, counts as content and keeps the list. RegEnumKeyW
  // takes the length by value, so RegEnumValueW still receives the full 64.
  const bool empty = RegEnumKeyW(list.Get(), 0, name, nameLength) == ERROR_NO_MORE_ITEMS &&
                     RegEnumValueW(list.Get(), 0, name, &nameLength, nullptr, nullptr, nullptr,
                                   nullptr) == ERROR_NO_MORE_ITEMS;
  // Lets go of the list's handle before the key is deleted by its path.
  list.Reset();
  if (empty) {
    const LONG error = RegDeleteKeyW(HKEY_CLASSES_ROOT, listPath.c_str());
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) return FromRegistryError(error);
  }
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT CategoriesManager::QueryInterface(REFIID iid, void** outObject) {
  if (!outObject) return E_POINTER;
  *outObject = nullptr;
  if (iid != IID_IUnknown && iid != IID_ICatRegister) return E_NOINTERFACE;
  *outObject = static_cast<ICatRegister*>(this);
  AddRef();
  return S_OK;
}

ULONG CategoriesManager::Release() {
  // Keeps the result of this decrement in a local: reading m_count again could see another
  // thread's change, and after the delete the member no longer exists.
  const ULONG count = --m_count;
  if (count == 0) delete this;
  return count;
}

// Writes each description as a value under its category's key, named by locale. Entries with the
// same catid but different locales therefore share a key, while the same pair given twice keeps
// the later text. An error stops the loop without undoing earlier entries.
HRESULT CategoriesManager::RegisterCategories(ULONG count, CATEGORYINFO* categories) try {
  if (count && !categories) return E_POINTER;
  for (ULONG i = 0; i < count; ++i) {
    const CATEGORYINFO& info = categories[i];
    // The description need not be terminated within its array.
    const std::u16string_view described(info.szDescription, kDescriptionMax);
    // Without a NUL, find returns npos and substr keeps the whole array; otherwise the text ends
    // before the first NUL.
    const std::u16string description(described.substr(0, described.find(u'\0')));
    const LONG error = WriteRegistryText(HKEY_CLASSES_ROOT, kCategoriesKey + GuidText(info.catid),
                                         LocaleValueName(info.lcid).c_str(), description);
    if (error != ERROR_SUCCESS) return FromRegistryError(error);
  }
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// Deletes the category's own key and with it the descriptions of every locale. The lists under the
// class keys are not touched, so classes may still name the category afterwards.
HRESULT CategoriesManager::UnRegisterCategories(ULONG count, CATID* categories) try {
  if (count && !categories) return E_POINTER;
  for (ULONG i = 0; i < count; ++i) {
    const std::u16string path = kCategoriesKey + GuidText(categories[i]);
    const LONG error = RegDeleteKeyW(HKEY_CLASSES_ROOT, path.c_str());
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) return FromRegistryError(error);
  }
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// This and the next three methods differ only in the list they name and in whether they add or
// remove.
HRESULT CategoriesManager::RegisterClassImplCategories(REFCLSID clsid, ULONG count,
                                                       CATID* categories) {
  return RegisterClassCategories(clsid, count, categories, kImplementedKey);
}

HRESULT CategoriesManager::UnRegisterClassImplCategories(REFCLSID clsid, ULONG count,
                                                         CATID* categories) {
  return UnregisterClassCategories(clsid, count, categories, kImplementedKey);
}

HRESULT CategoriesManager::RegisterClassReqCategories(REFCLSID clsid, ULONG count,
                                                      CATID* categories) {
  return RegisterClassCategories(clsid, count, categories, kRequiredKey);
}

HRESULT CategoriesManager::UnRegisterClassReqCategories(REFCLSID clsid, ULONG count,
                                                        CATID* categories) {
  return UnregisterClassCategories(clsid, count, categories, kRequiredKey);
}

HRESULT CategoriesManagerClassFactory::QueryInterface(REFIID iid, void** outObject) {
  if (!outObject) return E_POINTER;
  *outObject = nullptr;
  if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
  *outObject = static_cast<IClassFactory*>(this);
  return S_OK;
}

HRESULT CategoriesManagerClassFactory::CreateInstance(IUnknown* outer, REFIID iid,
                                                      void** outObject) {
  if (!outObject) return E_POINTER;
  *outObject = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto manager = new (std::nothrow) CategoriesManager();
  if (!manager) return E_OUTOFMEMORY;
  // On success the count goes from 1 to 2 and the Release below returns it to 1, owned by the
  // caller. For an unsupported interface it goes from 1 to 0, so that same Release deletes the
  // object.
  const HRESULT hr = manager->QueryInterface(iid, outObject);
  manager->Release();
  return hr;
}

IClassFactory* CategoriesManagerFactory() {
  // Constructed on the first call, once even if threads race; the pointer is returned without a
  // reference the caller must release.
  static CategoriesManagerClassFactory s_factory;
  return &s_factory;
}

}  // namespace ltv::platform
