// ItemInfo: the item information of a service read from an item-information answer, with its
// thumbnail image; ItemMetadata: a service's metadata document.
#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/com/Holders.h"
#include "platform/com/IClone.h"
#include "platform/core/RegularFile.h"
#include "platform/core/String.h"
#include "platform/data/DataComponents.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/JsonComponents.h"
#include "platform/data/PersistHolders.h"
#include "platform/xml/IXMLSerialize.h"
#include "platform/xml/IXMLSerializeData.h"
#include "platform/xml/IXmlReader.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/IXmlWriter.h"
#include "platform/xml/XmlComponents.h"
#include "platform/xml/XmlNamespaceUtil.h"

namespace ltv::platform {

namespace {

// Larger files are not taken as a thumbnail or a metadata document.
constexpr std::size_t kMaxThumbnailBytes = 16u << 20;
// 32u << 20 is 33,554,432 bytes; ItemMetadata::Load compares against it after each chunk it reads.
constexpr std::size_t kMaxMetadataBytes = 32u << 20;

// Hands the caller a new BSTR that the caller must free. An empty text still gives a non-null BSTR
// of length 0, so a null result can be read as a failed allocation.
HRESULT CopyOut(const std::u16string& text, BSTR* outText) {
  if (!outText) return E_POINTER;
  *outText = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *outText ? S_OK : E_OUTOFMEMORY;
}

// A null BSTR is a valid way to say "empty" and clears the field. The length comes from
// SysStringLen and not from a terminator, so a text with an embedded null character is kept whole.
HRESULT CopyIn(std::u16string& field, BSTR text) try {
  field.assign(text ? text : u"", text ? SysStringLen(text) : 0);
  return S_OK;
} catch (...) {
  return E_OUTOFMEMORY;
}

// The texts of an item information, by the answer's member name.
enum Text {
  // These values index both kMembers and m_texts, so a new text needs its enumerator and its name
  // at the same position, before kTextCount.
  kTitle,
  kType,
  kName,
  kSnippet,
  kDescription,
  kTags,
  kAccess,
  kLicense,
  kCulture,
  kThumbnail,
  // Stays last: as the enumerators count up from 0, its value is the number of texts, here 10, and
  // sizes the arrays.
  kTextCount
};
// One name serves three formats: the JSON member, the child element of an item-information file
// and the element written by Serialize. Changing a name here changes what all three read and
// write.
constexpr std::array<const char16_t*, kTextCount> kMembers = {u"title",
                                                              u"type",
                                                              u"name",
                                                              u"snippet",
                                                              u"description",
                                                              u"tags",
                                                              u"accessInformation",
                                                              u"licenseInfo",
                                                              u"culture",
                                                              u"thumbnail"};

// The document element of an item-information file; its children are named as the members.
constexpr const char16_t* kFileElement = u"ItemInfo";
// The XML element that carries the thumbnail's bytes inside a manifest.
constexpr const char16_t* kThumbnailData = u"thumbnailData";

// Holds ten texts and the thumbnail's bytes, which are loaded and saved separately: the JSON and
// file methods carry the thumbnail's name but not its bytes, while Serialize, Deserialize, Assign
// and IsEqual cover both. LoadFromJson, LoadFromFile and Deserialize gather the texts in a local
// array and move it into m_texts as a last step, so a failure on the way leaves the former texts
// in place.
class ItemInfo final : public ComponentObject<ItemInfo, IItemInfo, IItemInfoIO, IClone,
                                              IXMLSerialize> {
 public:
  HRESULT get_Title(BSTR* outText) override { return CopyOut(m_texts[kTitle], outText); }
  HRESULT put_Title(BSTR text) override { return CopyIn(m_texts[kTitle], text); }
  HRESULT get_Type(BSTR* outText) override { return CopyOut(m_texts[kType], outText); }
  HRESULT put_Type(BSTR text) override { return CopyIn(m_texts[kType], text); }
  HRESULT get_Name(BSTR* outText) override { return CopyOut(m_texts[kName], outText); }
  HRESULT put_Name(BSTR text) override { return CopyIn(m_texts[kName], text); }
  HRESULT get_Snippet(BSTR* outText) override { return CopyOut(m_texts[kSnippet], outText); }
  HRESULT put_Snippet(BSTR text) override { return CopyIn(m_texts[kSnippet], text); }
  HRESULT get_Description(BSTR* outText) override {
    return CopyOut(m_texts[kDescription], outText);
  }
  HRESULT put_Description(BSTR text) override { return CopyIn(m_texts[kDescription], text); }
  HRESULT get_Tags(BSTR* outText) override { return CopyOut(m_texts[kTags], outText); }
  HRESULT put_Tags(BSTR text) override { return CopyIn(m_texts[kTags], text); }
  HRESULT get_AccessInformation(BSTR* outText) override {
    return CopyOut(m_texts[kAccess], outText);
  }
  HRESULT put_AccessInformation(BSTR text) override { return CopyIn(m_texts[kAccess], text); }
  HRESULT get_LicenseInfo(BSTR* outText) override { return CopyOut(m_texts[kLicense], outText); }
  HRESULT put_LicenseInfo(BSTR text) override { return CopyIn(m_texts[kLicense], text); }
  HRESULT get_Culture(BSTR* outText) override { return CopyOut(m_texts[kCulture], outText); }
  HRESULT put_Culture(BSTR text) override { return CopyIn(m_texts[kCulture], text); }
  HRESULT get_ThumbnailName(BSTR* outText) override {
    return CopyOut(m_texts[kThumbnail], outText);
  }
  HRESULT put_ThumbnailName(BSTR text) override { return CopyIn(m_texts[kThumbnail], text); }
  // Answers for the image bytes held in m_thumbnail; a thumbnail name set without bytes still
  // gives VARIANT_FALSE.
  HRESULT get_HasThumbnail(VARIANT_BOOL* outHas) override {
    if (!outHas) return E_POINTER;
    *outHas = m_thumbnail.empty() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }

  HRESULT LoadFromJson(IJsonObject* answer) override try {
    if (!answer) return E_POINTER;
    // Starts from the present texts, so a member the answer lacks keeps its old value.
    // LoadFromFile and Deserialize start from empty texts instead.
    std::array<std::u16string, kTextCount> texts = m_texts;
    for (std::size_t i = 0; i < kTextCount; ++i) {
      const persist::BstrHolder name(SysAllocString(kMembers[i]));
      // Tags are an array in the answer but one joined text here, so they can't go through
      // GetString like the rest.
      if (i == kTags) {
        ReadTags(answer, name.Get(), texts[i]);
        continue;
      }
      persist::BstrHolder value;
      VARIANT_BOOL found = VARIANT_FALSE;
      // A failed call and a member that isn't found are treated alike: the text stays as it was
      // and the loop goes on.
      if (SUCCEEDED(answer->GetString(name.Get(), value.Put(), &found)) && found == VARIANT_TRUE) {
        texts[i] = value.Text();
      }
    }
    m_texts = std::move(texts);
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }

  // Reads the whole file into a local buffer and replaces m_thumbnail after the checks have
  // passed, so a refused file leaves the earlier image in place.
  HRESULT LoadThumbnail(BSTR path) override try {
    if (!path) return E_POINTER;
    bool irregular = false;
    const int fd = OpenRegularFile(Utf16ToUtf8(path), irregular);
    // Tested before the descriptor, so that a path to something other than a regular file gets its
    // own error text and not "file not found".
    if (irregular) {
      return ReportComponentError(E_FAIL, IID_IItemInfoIO, u"ItemInfo", kNotARegularFile);
    }
    if (fd < 0) return STG_E_FILENOTFOUND;
    std::string bytes;
    const int error = ReadAndClose(fd, bytes, kMaxThumbnailBytes);
    // Too large a file is told apart from a failed read: the first is the caller's argument at
    // fault, the second gives STG_E_READFAULT.
    if (error == EFBIG) return E_INVALIDARG;
    if (error != 0) return STG_E_READFAULT;
    // An empty m_thumbnail stands for "no thumbnail", so an empty file can't be taken as an image.
    if (bytes.empty()) return E_INVALIDARG;
    m_thumbnail.assign(bytes.begin(), bytes.end());
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }

  HRESULT LoadFromFile(BSTR path) override try {
    if (!path) return E_POINTER;
    persist::Ref<IXmlStream> stream;
    persist::Ref<IXmlReader> reader;
    HRESULT hr = XmlStreamFactory()->CreateInstance(nullptr, IID_IXmlStream, stream.PutVoid());
    if (SUCCEEDED(hr)) {
      hr = XmlReaderFactory()->CreateInstance(nullptr, IID_IXmlReader, reader.PutVoid());
    }
    // The stream must hold the parsed document before the reader is given it as input; each step
    // runs only if the one before it succeeded.
    if (SUCCEEDED(hr)) hr = stream->LoadFromFile(path);
    if (SUCCEEDED(hr)) hr = reader->SetInput(stream.Get());
    if (FAILED(hr)) return hr;
    persist::BstrHolder name;
    // The reader stands on the document element at this point, so a file with another root is
    // refused before any text is read.
    if (FAILED(reader->GetName(name.Put())) || name.Text() != kFileElement) return E_INVALIDARG;
    std::array<std::u16string, kTextCount> texts;
    // If the element can't be entered, it is taken as having no children: the call still succeeds
    // and all texts become empty.
    if (SUCCEEDED(reader->EnterElement())) {
      do {
        if (FAILED(reader->GetName(name.Put()))) return E_INVALIDARG;
        // An element whose name isn't in kMembers is passed over. The names differ, so at most one
        // matches; if an element occurs twice, the later text replaces the earlier one.
        for (std::size_t i = 0; i < kTextCount; ++i) {
          if (name.Text() != kMembers[i]) continue;
          persist::BstrHolder text;
          if (FAILED(reader->GetText(text.Put()))) return E_INVALIDARG;
          texts[i] = text.Text();
        }
      } while (reader->MoveToNextSibling() == S_OK);
    }
    m_texts = std::move(texts);
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }

  // Builds the document in a stream object first and writes the file as the last step, so a
  // failure while building it doesn't touch the file at the path.
  HRESULT SaveToFile(BSTR path) override try {
    if (!path) return E_POINTER;
    persist::Ref<IXmlStream> stream;
    persist::Ref<IXmlWriter> writer;
    HRESULT hr = XmlStreamFactory()->CreateInstance(nullptr, IID_IXmlStream, stream.PutVoid());
    if (SUCCEEDED(hr)) {
      hr = XmlWriterFactory()->CreateInstance(nullptr, IID_IXmlWriter, writer.PutVoid());
    }
    if (SUCCEEDED(hr)) hr = writer->SetOutput(stream.Get());
    const persist::BstrHolder root(SysAllocString(kFileElement));
    if (SUCCEEDED(hr)) hr = writer->StartElement(root.Get(), nullptr, nullptr, nullptr, 0);
    // Every text gets an element, even an empty one. Tags are written as the joined text, which
    // LoadFromFile reads back unchanged.
    for (std::size_t i = 0; SUCCEEDED(hr) && i < kTextCount; ++i) {
      const persist::BstrHolder element(SysAllocString(kMembers[i]));
      const persist::BstrHolder text(
          SysAllocStringLen(m_texts[i].data(), static_cast<UINT>(m_texts[i].size())));
      hr = writer->StartElement(element.Get(), nullptr, nullptr, nullptr, 0);
      if (SUCCEEDED(hr)) hr = writer->WriteText(text.Get());
      if (SUCCEEDED(hr)) hr = writer->EndElement();
    }
    // Closes the root element opened before the loop; the elements of the texts were closed inside
    // it.
    if (SUCCEEDED(hr)) hr = writer->EndElement();
    if (SUCCEEDED(hr)) hr = stream->SaveToFile(path);
    return hr;
  } catch (...) {
    return E_OUTOFMEMORY;
  }

  // Builds a new object on each call, so later changes to it don't reach this item. The caller
  // receives the one reference that Detach gives up; on failure the holder releases the
  // half-filled object and the output stays null.
  HRESULT GetJsonObject(IJsonObject** outObject) override try {
    if (!outObject) return E_POINTER;
    *outObject = nullptr;
    persist::Ref<IJsonObject> json;
    HRESULT hr = JsonObjectFactory()->CreateInstance(nullptr, IID_IJsonObject, json.PutVoid());
    for (std::size_t i = 0; SUCCEEDED(hr) && i < kTextCount; ++i) {
      const persist::BstrHolder name(SysAllocString(kMembers[i]));
      if (!name.Get()) return E_OUTOFMEMORY;
      // The joined text is split into an array again, which gives the member the form that
      // LoadFromJson expects.
      if (i == kTags) {
        hr = WriteTags(json.Get(), name.Get(), m_texts[i]);
        continue;
      }
      const persist::BstrHolder text(
          SysAllocStringLen(m_texts[i].data(), static_cast<UINT>(m_texts[i].size())));
      hr = text.Get() ? json->AddString(name.Get(), text.Get()) : E_OUTOFMEMORY;
    }
    if (FAILED(hr)) return hr;
    *outObject = json.Detach();
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }

  HRESULT SaveThumbnail(BSTR path) override {
    if (!path) return E_POINTER;
    // Checked before the file is opened, because opening with trunc would empty a file that
    // already exists at the path.
    if (m_thumbnail.empty()) return E_FAIL;
    std::ofstream file(Utf16ToUtf8(path), std::ios::binary | std::ios::trunc);
    if (!file) return STG_E_ACCESSDENIED;
    file.write(reinterpret_cast<const char*>(m_thumbnail.data()),
               static_cast<std::streamsize>(m_thumbnail.size()));
    return file ? S_OK : STG_E_WRITEFAULT;
  }

  // IClone: a copy holds the same texts and thumbnail.
  HRESULT Clone(IClone** outCopy) override {
    if (!outCopy) return E_POINTER;
    *outCopy = nullptr;
    // The holder owns the new object until Detach, so a failed Assign releases it and the caller
    // gets null.
    persist::Ref<IClone> copy;
    HRESULT hr = ItemInfoFactory()->CreateInstance(nullptr, IID_IClone, copy.PutVoid());
    if (SUCCEEDED(hr)) hr = copy->Assign(this);
    if (FAILED(hr)) return hr;
    *outCopy = copy.Detach();
    return S_OK;
  }

  HRESULT Assign(IClone* source) override try {
    if (!source) return E_POINTER;
    // Needs the concrete class, as the private fields are read directly; another implementation of
    // IClone is refused with E_INVALIDARG.
    const auto* other = dynamic_cast<const ItemInfo*>(source);
    if (!other) return E_INVALIDARG;
    m_texts = other->m_texts;
    m_thumbnail = other->m_thumbnail;
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }

  HRESULT IsEqual(IClone* other, VARIANT_BOOL* outEqual) override {
    if (!outEqual) return E_POINTER;
    // A null or foreign object is a valid question with the answer VARIANT_FALSE, not an error.
    // Equal means that all ten texts and every thumbnail byte match.
    const auto* item = other ? dynamic_cast<const ItemInfo*>(other) : nullptr;
    *outEqual = item && item->m_texts == m_texts && item->m_thumbnail == m_thumbnail
                    ? VARIANT_TRUE
                    : VARIANT_FALSE;
    return S_OK;
  }

  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* outIdentical) override {
    // The class has several interface bases, so the cast names the one that stands for this object
    // in the comparison.
    return holders::AnswerIsIdentical(static_cast<IItemInfo*>(this), other, outIdentical);
  }

  // IXMLSerialize: the element "ItemInfo" with one text child per member and the thumbnail's
  // bytes, when it has one.
  HRESULT Serialize(IXMLSerializeData* data) override try {
    if (!data) return E_POINTER;
    const persist::BstrHolder typeNamespace(
        XmlNamespaceUtil::GetDocumentNamespace(data).MakeBSTR());
    const persist::BstrHolder typeName(SysAllocString(kFileElement));
    if (!typeNamespace.Get() || !typeName.Get()) return E_OUTOFMEMORY;
    HRESULT hr = data->SetTypeName(typeName.Get());
    if (SUCCEEDED(hr)) hr = data->SetTypeNamespace(typeNamespace.Get());
    for (std::size_t i = 0; SUCCEEDED(hr) && i < kTextCount; ++i) {
      const persist::BstrHolder name(SysAllocString(kMembers[i]));
      const persist::BstrHolder text(
          SysAllocStringLen(m_texts[i].data(), static_cast<UINT>(m_texts[i].size())));
      if (!name.Get() || !text.Get()) return E_OUTOFMEMORY;
      hr = data->WriteString(name.Get(), text.Get());
    }
    // Without a thumbnail no element is written for it, and Deserialize reads a missing element as
    // "no thumbnail".
    if (FAILED(hr) || m_thumbnail.empty()) return hr;
    // This method owns the array from here on; both the success and the failure path below run on
    // to SafeArrayDestroy.
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(m_thumbnail.size()));
    if (!bytes) return E_OUTOFMEMORY;
    void* target = nullptr;
    hr = SafeArrayAccessData(bytes, &target);
    if (SUCCEEDED(hr)) {
      std::copy(m_thumbnail.begin(), m_thumbnail.end(), static_cast<unsigned char*>(target));
      // The access must end before the array is passed on and destroyed, since SafeArrayDestroy
      // refuses an array that is still locked.
      SafeArrayUnaccessData(bytes);
      const persist::BstrHolder name(SysAllocString(kThumbnailData));
      hr = name.Get() ? data->WriteBinary(name.Get(), bytes) : E_OUTOFMEMORY;
    }
    SafeArrayDestroy(bytes);
    return hr;
  } catch (...) {
    return E_OUTOFMEMORY;
  }

  // A member that is absent leaves its text empty; a thumbnail larger than a thumbnail file may
  // be is refused.
  HRESULT Deserialize(IXMLSerializeData* data) override try {
    if (!data) return E_POINTER;
    // Begins empty, so what the item held before doesn't show through where an element is absent.
    std::array<std::u16string, kTextCount> texts;
    for (std::size_t i = 0; i < kTextCount; ++i) {
      const persist::BstrHolder name(SysAllocString(kMembers[i]));
      LONG index = -1;
      if (!name.Get()) return E_OUTOFMEMORY;
      // Compared with S_OK and not tested with SUCCEEDED, so that a success code such as S_FALSE
      // also counts as absent.
      if (data->Find(name.Get(), &index) != S_OK) continue;
      persist::BstrHolder text;
      // An element that is present but can't be read as text ends the call, unlike an absent one.
      if (const HRESULT hr = data->GetString(index, text.Put()); FAILED(hr)) return hr;
      texts[i] = text.Text();
    }
    std::vector<unsigned char> thumbnail;
    const persist::BstrHolder name(SysAllocString(kThumbnailData));
    LONG index = -1;
    if (name.Get() && data->Find(name.Get(), &index) == S_OK) {
      SAFEARRAY* bytes = nullptr;
      if (const HRESULT hr = data->GetBinary(index, &bytes); FAILED(hr)) return hr;
      HRESULT hr = S_OK;
      LONG upper = -1;
      void* source = nullptr;
      // The upper bound is inclusive, so an empty array gives -1. A null or empty array leaves the
      // local thumbnail empty, which means the item has none.
      if (bytes && SUCCEEDED(SafeArrayGetUBound(bytes, 1, &upper)) && upper >= 0) {
        // The count is the bound plus one: an upper bound of 16,777,215 is exactly 16 MiB and
        // passes, 16,777,216 is refused.
        if (static_cast<std::size_t>(upper) + 1 > kMaxThumbnailBytes) {
          hr = E_INVALIDARG;
        } else if (SUCCEEDED(hr = SafeArrayAccessData(bytes, &source))) {
          const auto* first = static_cast<const unsigned char*>(source);
          // The end pointer lies one past the last byte: an upper bound of 2 copies the three
          // bytes 0, 1 and 2.
          thumbnail.assign(first, first + upper + 1);
          SafeArrayUnaccessData(bytes);
        }
      }
      // The array from GetBinary is freed before hr is examined, so a refused thumbnail doesn't
      // leak it.
      if (bytes) SafeArrayDestroy(bytes);
      if (FAILED(hr)) return hr;
    }
    // Both fields change together, after everything has been read; an earlier return leaves the
    // item as it was.
    m_texts = std::move(texts);
    m_thumbnail = std::move(thumbnail);
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }

 private:
  // "tags": the texts of the array joined with ","; elements of another type are passed over.
  static void ReadTags(IJsonObject* answer, BSTR name, std::u16string& field) {
    persist::Ref<IJsonArray> tags;
    VARIANT_BOOL found = VARIANT_FALSE;
    // Returns without touching the field, so an answer with no tags array keeps the tags held
    // before.
    if (FAILED(answer->GetArray(name, tags.Put(), &found)) || found != VARIANT_TRUE || !tags) {
      return;
    }
    LONG count = 0;
    if (FAILED(tags->get_Count(&count))) return;
    std::u16string joined;
    for (LONG i = 0; i < count; ++i) {
      persist::BstrHolder tag;
      VARIANT_BOOL isText = VARIANT_FALSE;
      // A number or other non-text element is skipped without an error: ["a", 5, "b"] becomes
      // "a,b".
      if (FAILED(tags->GetString(i, tag.Put(), &isText)) || isText != VARIANT_TRUE) continue;
      if (!joined.empty()) joined += u',';
      joined += tag.Text();
    }
    // An array that is present but empty gets here with an empty text and so clears the field,
    // unlike a missing array.
    field = std::move(joined);
  }

  // "tags" as ReadTags reads it: the texts between the ","s, in order, empty ones left out.
  static HRESULT WriteTags(IJsonObject* json, BSTR name, const std::u16string& joined) {
    persist::Ref<IJsonArray> tags;
    // Added before the loop, so that an item without tags still gets the member, as an empty
    // array.
    HRESULT hr = json->AddNewArray(name, tags.Put());
    // For "a,,b" the starts are 0, 2 and 3: the first gives "a", the second is empty and skipped,
    // the third runs to the end and gives "b". Start then becomes 5, past the length 4, and the
    // loop ends.
    for (std::size_t start = 0; SUCCEEDED(hr) && start <= joined.size();) {
      std::size_t end = joined.find(u',', start);
      if (end == std::u16string::npos) end = joined.size();
      if (end > start) {
        const persist::BstrHolder tag(
            SysAllocStringLen(joined.data() + start, static_cast<UINT>(end - start)));
        hr = tag.Get() ? tags->AddString(tag.Get()) : E_OUTOFMEMORY;
      }
      start = end + 1;
    }
    return hr;
  }

  // Indexed by Text.
  std::array<std::u16string, kTextCount> m_texts;
  // The image file's bytes as read; empty means that there is no thumbnail.
  std::vector<unsigned char> m_thumbnail;
};

// The metadata document (UTF-8 XML) with a property set for the names a caller attaches.
class ItemMetadata final : public ComponentObject<ItemMetadata, IPropertySet, IPersistStreamInit> {
 public:
  // A constructor can't return an HRESULT, so a failed creation shows up later: m_set stays empty
  // and the property methods answer E_FAIL.
  ItemMetadata() {
    PropertySetFactory()->CreateInstance(nullptr, IID_IPropertySet, m_set.PutVoid());
  }

  HRESULT get_Count(LONG* outCount) override { return Set() ? m_set->get_Count(outCount) : E_FAIL; }
  HRESULT GetProperty(BSTR name, VARIANT* outValue) override {
    return Set() ? m_set->GetProperty(name, outValue) : E_FAIL;
  }
  HRESULT GetProperties(VARIANT names, VARIANT* outValues) override {
    return Set() ? m_set->GetProperties(names, outValues) : E_FAIL;
  }
  HRESULT GetAllProperties(VARIANT* outNames, VARIANT* outValues) override {
    return Set() ? m_set->GetAllProperties(outNames, outValues) : E_FAIL;
  }
  HRESULT SetProperty(BSTR name, VARIANT value) override {
    return Set() ? m_set->SetProperty(name, value) : E_FAIL;
  }
  HRESULT SetProperties(VARIANT names, VARIANT values) override {
    return Set() ? m_set->SetProperties(names, values) : E_FAIL;
  }
  HRESULT IsEqual(IPropertySet* other, VARIANT_BOOL* outEqual) override {
    // Compares the attached properties; the document's text isn't passed on and plays no part.
    return Set() ? m_set->IsEqual(other, outEqual) : E_FAIL;
  }
  HRESULT RemoveProperty(BSTR name) override {
    return Set() ? m_set->RemoveProperty(name) : E_FAIL;
  }

  HRESULT GetClassID(CLSID* outClassId) override {
    if (!outClassId) return E_POINTER;
    *outClassId = CLSID_ItemMetadata;
    return S_OK;
  }
  // S_FALSE is a success code too, so a caller has to compare the result with S_OK.
  HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }

  // Reads the stream to its end; what is not a well-formed XML document (an error page, a cut
  // download) is refused with E_INVALIDARG and leaves the document held before.
  HRESULT Load(IStream* stream) override try {
    if (!stream) return E_POINTER;
    std::string bytes;
    char buffer[65536];
    // The end is a read of zero bytes. A read that returns less than the buffer isn't the end, as
    // a stream may deliver its data in pieces.
    while (true) {
      ULONG read = 0;
      const HRESULT hr = stream->Read(buffer, sizeof buffer, &read);
      if (FAILED(hr)) return hr;
      if (read == 0) break;
      bytes.append(buffer, read);
      // Tested per chunk, so an oversized stream is dropped at most one 65,536-byte buffer past
      // the limit and isn't read to its end.
      if (bytes.size() > kMaxMetadataBytes) return E_INVALIDARG;
    }
    // Used to prove that the text parses; the parsed form is dropped at the end of the call.
    persist::Ref<IXmlStream> xml;
    HRESULT hr = XmlStreamFactory()->CreateInstance(nullptr, IID_IXmlStream, xml.PutVoid());
    if (FAILED(hr)) return hr;
    // The parser takes a BSTR, hence the UTF-16 copy. The original bytes are what is kept, so Save
    // writes back exactly what was read.
    const std::u16string wide = Utf8ToUtf16(bytes);
    const persist::BstrHolder text(SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size())));
    if (bytes.empty() || FAILED(xml->LoadFromText(text.Get()))) return E_INVALIDARG;
    m_document = std::move(bytes);
    m_dirty = false;
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }

  HRESULT Save(IStream* stream, BOOL clearDirty) override {
    if (!stream) return E_POINTER;
    ULONG written = 0;
    const HRESULT hr =
        stream->Write(m_document.data(), static_cast<ULONG>(m_document.size()), &written);
    if (FAILED(hr)) return hr;
    // A stream may report success for a partial write; that counts as a full medium, and the dirty
    // flag stays as it was.
    if (written != m_document.size()) return STG_E_MEDIUMFULL;
    if (clearDirty) m_dirty = false;
    return S_OK;
  }
  HRESULT GetSizeMax(ULARGE_INTEGER* outSize) override {
    if (!outSize) return E_POINTER;
    // The exact number of bytes that Save writes, not a rough upper bound.
    outSize->QuadPart = m_document.size();
    return S_OK;
  }
  // Empties the document but leaves the attached properties in m_set.
  HRESULT InitNew() override {
    m_document.clear();
    m_dirty = false;
    return S_OK;
  }

 private:
  bool Set() const { return static_cast<bool>(m_set); }

  persist::Ref<IPropertySet> m_set;
  std::string m_document;
  bool m_dirty = false;
};

}  // namespace

// Clone also creates its copies through this factory.
IClassFactory* ItemInfoFactory() { return ComponentFactory<ItemInfo>::Get(); }
IClassFactory* ItemMetadataFactory() { return ComponentFactory<ItemMetadata>::Get(); }

}  // namespace ltv::platform
