// The shared readers of connection properties and their masked trace text.
#include "connection/ConnectionProperties.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/PropertySetWalk.h"
#include "platform/http/SecretText.h"

namespace ltv {

// Reads, writes, removes and compares the properties that describe a connection, and renders them
// as masked trace text. In VisitProperties a set that offers IPropertyLender lends its own values,
// while any other set is asked name by name and each copy is wiped after the visitor has seen it.
// ReadTextProperty and StagingFolderOf get there through ReadProperties, which carries a visitor's
// exception past the call; ReadProperty asks the set directly and leaves the copy to its caller.
// LowerCase is the one folding rule behind both EqualNoCase and FoldNoCase.
void VisitProperties(IPropertySet* properties, std::span<const platform::PropertyName> names,
                     platform::PropertyVisitor visit, void* context) {
  if (!properties) return;
  if (const ComPtr<IPropertyLender> lender = TryAs<IPropertyLender>(properties)) {
    lender->VisitProperties(names.data(), static_cast<ULONG>(names.size()), visit, context);
    return;
  }
  Variant value;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const InlineBstr name(names[i].text);
    if (FAILED(properties->GetProperty(name.Get(), value.Put()))) continue;
    // The answer is held until the copy has been wiped, so a visitor that stops the pass leaves no
    // text behind. Names the set does not hold are passed over, but `i` still counts them.
    const bool more = visit(context, i, value);
    // The copy may be a password or a token.
    WipeVariantText(value);
    if (!more) return;
  }
}

bool ReadProperty(IPropertySet* properties, const char16_t* key, Variant& outValue) {
  outValue.Clear();
  if (!properties) return false;
  const InlineBstr name(key);
  if (FAILED(properties->GetProperty(name.Get(), outValue.Put()))) {
    outValue.Clear();
    return false;
  }
  return true;
}

bool ReadTextProperty(IPropertySet* properties, const char16_t* key, platform::String& outText) {
  outText.clear();
  // No name matches NULL, as GetProperty finds nothing for it.
  if (!key) return false;
  const platform::PropertyName name = platform::PropertyName::Runtime(key);
  bool text = false;
  ReadProperties(properties, std::span(&name, 1), [&](std::size_t, const VARIANT& value) {
    text = value.vt == VT_BSTR;
    // SysStringLen supplies the length, so a NUL inside the text survives. A null BSTR counts as
    // text of length 0, and the method then answers true.
    if (text) outText.assign(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal));
    return true;
  });
  return text;
}

void WipeVariantText(Variant& value) {
  if (value.vt == VT_BSTR && value.bstrVal) {
    // SysStringLen counts UTF-16 units, hence the scaling: 8 units wipe 16 bytes. This has to come
    // before Clear, which frees the memory.
    platform::WipeBytes(value.bstrVal, SysStringLen(value.bstrVal) * sizeof(OLECHAR));
  }
  value.Clear();
}

HRESULT WriteProperty(IPropertySet* properties, const char16_t* key, const VARIANT& value) {
  if (!properties) return E_POINTER;
  const InlineBstr name(key);
  return properties->SetProperty(name.Get(), value);
}

HRESULT WriteTextProperty(IPropertySet* properties, const char16_t* key,
                          std::u16string_view head, std::u16string_view tail) {
  if (!properties) return E_POINTER;
  // The text ends at its first NUL, as a C text would.
  if (const std::size_t nul = head.find(u'\0'); nul != std::u16string_view::npos) {
    head = head.substr(0, nul);
    tail = {};
  } else if (const std::size_t tailNul = tail.find(u'\0'); tailNul != std::u16string_view::npos) {
    tail = tail.substr(0, tailNul);
  }
  // The set copies the value, so the text is lent from the stack; only a long one is allocated.
  const std::size_t length = head.size() + tail.size();
  // Mirrors a BSTR in memory: the four bytes right before the text hold its length in bytes, and
  // the padding puts the text on an 8-byte boundary. SysStringLen reads that prefix, so the fields
  // must keep this order, and the lent text must never reach SysFreeString.
  struct alignas(8) Block {
    std::uint32_t padding = 0;
    std::uint32_t byteLength = 0;
    OLECHAR text[256];
  } block;
  Bstr allocated;
  BSTR text = block.text;
  // Strictly less, because the closing NUL needs a unit too: 255 units fit the block and 256 are
  // allocated. A head of 8 units and a tail of 4 give a length of 12 and a byteLength of 24.
  if (length < std::size(block.text)) {
    block.byteLength = static_cast<std::uint32_t>(length * sizeof(OLECHAR));
  } else {
    allocated = Bstr::Adopt(SysAllocStringLen(nullptr, static_cast<UINT>(length)));
    if (!allocated.Get()) throw std::bad_alloc();
    text = allocated.Get();
  }
  std::copy(head.begin(), head.end(), text);
  std::copy(tail.begin(), tail.end(), text + head.size());
  text[length] = 0;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = text;
  return WriteProperty(properties, key, value);
}

platform::String TextThen(std::u16string_view head, std::u16string_view tail) {
  // Without a NUL, find gives npos and min keeps the whole head. The tail is not cut, so a NUL
  // inside it stays in the result.
  head = head.substr(0, std::min(head.size(), head.find(u'\0')));
  platform::String text;
  text.reserve(head.size() + tail.size());
  text.append(head);
  text.append(tail);
  return text;
}

void RemovePropertyQuietly(IPropertySet* properties, const char16_t* key) {
  if (!properties) return;
  const InlineBstr name(key);
  properties->RemoveProperty(name.Get());
}

void RemovePropertiesQuietly(IPropertySet* properties,
                             std::span<const platform::PropertyName> names) {
  if (!properties) return;
  // One bit per name, which is where the limit of 64 comes from. A set that cannot lend keeps all
  // bits set and has each name tried. A lender starts from 0: if it holds the first and third of
  // three names, the mask is binary 101 and two removals follow, after the visit has ended.
  std::uint64_t held = ~std::uint64_t{0};
  if (const ComPtr<IPropertyLender> lender = TryAs<IPropertyLender>(properties)) {
    held = 0;
    lender->VisitProperties(
        names.data(), static_cast<ULONG>(names.size()),
        [](void* context, std::size_t index, const VARIANT&) {
          *static_cast<std::uint64_t*>(context) |= std::uint64_t{1} << index;
          return true;
        },
        &held);
  }
  for (std::size_t i = 0; i < names.size() && i < 64; ++i) {
    if (held & (std::uint64_t{1} << i)) RemovePropertyQuietly(properties, names[i].text);
  }
}

platform::String StagingFolderOf(IPropertySet* properties) {
  static constexpr platform::PropertyName kNames[] = {connection_keys::kUseDefaultStagingFolder,
                                                      connection_keys::kStagingFolder};
  platform::String folder;
  ReadProperties(properties, kNames, [&](std::size_t index, const VARIANT& value) {
    // Index 0 is USEDEFAULTSTAGINGFOLDER, so kNames must keep its order: a true value there ends
    // the pass before STAGINGFOLDER is read, and the folder stays empty.
    if (index == 0) return !(value.vt == VT_BOOL && value.boolVal == VARIANT_TRUE);
    if (value.vt == VT_BSTR && value.bstrVal) folder.assign(value.bstrVal, SysStringLen(value.bstrVal));
    return true;
  });
  return folder;
}

std::u16string_view MaskSecret(std::u16string_view secret) {
  return secret.empty() ? std::u16string_view() : std::u16string_view(u"********");
}

// Any key that carries a secret has to be listed here, or PropertiesToTraceText writes its value
// out in full. Letter case is ignored, as it is in the property set.
static bool IsSecretKey(const char16_t* name) {
  using namespace connection_keys;
  return platform::WideCompareNoCase(name, kPassword) == 0 ||
         platform::WideCompareNoCase(name, kEncryptedPassword) == 0 ||
         platform::WideCompareNoCase(name, kExternalToken) == 0;
}

static platform::String ValueText(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY:
      return u"<empty>";
    case VT_NULL:
      return u"<null>";
    case VT_BSTR:
      return platform::String(value.bstrVal);
    case VT_BOOL:
      return value.boolVal == VARIANT_TRUE ? u"true" : u"false";
    case VT_I4:
      return platform::String::Format(u"%d", static_cast<int>(value.lVal));
    case VT_R8:
      return platform::String::Format(u"%g", value.dblVal);
    default:
      // Other types show only their number: a byte array, VT_ARRAY | VT_UI1, gives "<type 8209>".
      return platform::String::Format(u"<type %u>", static_cast<unsigned>(value.vt));
  }
}

platform::String PropertiesToTraceText(IPropertySet* properties) {
  platform::String text;
  if (!properties) return text;
  Variant names;
  Variant values;
  if (FAILED(properties->GetAllProperties(names.Put(), values.Put())) || !(names.vt & VT_ARRAY) ||
      !(values.vt & VT_ARRAY) || !names.parray || !values.parray) {
    return text;
  }
  WalkPropertyArrays(names.parray, values.parray,
                     [&](HRESULT read, const Bstr& name, const Variant& value) {
                       if (FAILED(read)) return;
                       const char16_t* nameText = name.Get() ? name.Get() : u"";
                       text += nameText;
                       text += u'=';
                       if (IsSecretKey(nameText)) {
                         text += u"********";
                       } else {
                         text += ValueText(value);
                       }
                       text += u'\n';
                     });
  return text;
}

// ASCII, which keys, URLs and most user names are, is lowered here without a call.
static char16_t LowerCase(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  return platform::WideToLower(c);
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  // Folding goes unit by unit and never changes a length, so texts of different sizes cannot be
  // equal.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && LowerCase(a[i]) != LowerCase(b[i])) return false;
  }
  return true;
}

std::u16string FoldNoCase(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) c = LowerCase(c);
  return folded;
}

// The result is a narrower view of the caller's storage and must not outlive it. Inner blanks
// stay: " a b\r\n" gives "a b", and blanks alone give an empty view.
std::u16string_view TrimBlanks(std::u16string_view text) {
  const auto isBlank = [](char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
  };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace ltv
