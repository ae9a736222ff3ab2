// IItemInfo, IItemInfoIO and IPersistStreamInit: the item information of a service (title,
// summary, tags and the like, with a thumbnail image) and the metadata document component.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IJsonObject.h"
#include "LTVClient/platform/data/IStream.h"

// Answers IItemInfo and IItemInfoIO; a new one has empty texts and no thumbnail.
inline constexpr CLSID CLSID_ItemInfo = {
    0xB75A7B90, 0x51C5, 0x408E, {0x98, 0x07, 0xE6, 0x3A, 0xCE, 0x56, 0x04, 0x48}};
// A service's metadata document: answers IPropertySet and IPersistStreamInit; Load takes a
// well-formed XML document, InitNew makes an empty one.
inline constexpr CLSID CLSID_ItemMetadata = {
    0x99F50761, 0xC137, 0x11D2, {0x9F, 0x83, 0x00, 0xC0, 0x4F, 0x8E, 0xD2, 0x11}};

// Text getters hand out new copies (E_POINTER for NULL); setters copy (NULL stores "").
inline constexpr IID IID_IItemInfo = {
    0x506A8D89, 0xC3AF, 0x4C4B, {0x8F, 0x03, 0x8F, 0x83, 0xB3, 0x6B, 0x53, 0x29}};
struct IItemInfo : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT get_Title(BSTR* outText) = 0;        // slot 3
  virtual HRESULT put_Title(BSTR text) = 0;            // slot 4
  virtual HRESULT get_Type(BSTR* outText) = 0;         // slot 5
  virtual HRESULT put_Type(BSTR text) = 0;             // slot 6
  virtual HRESULT get_Name(BSTR* outText) = 0;         // slot 7
  virtual HRESULT put_Name(BSTR text) = 0;             // slot 8
  virtual HRESULT get_Snippet(BSTR* outText) = 0;      // slot 9
  virtual HRESULT put_Snippet(BSTR text) = 0;          // slot 10
  virtual HRESULT get_Description(BSTR* outText) = 0;  // slot 11
  virtual HRESULT put_Description(BSTR text) = 0;      // slot 12
  // The tags, joined with ",".
  virtual HRESULT get_Tags(BSTR* outText) = 0;               // slot 13
  virtual HRESULT put_Tags(BSTR text) = 0;                   // slot 14
  virtual HRESULT get_AccessInformation(BSTR* outText) = 0;  // slot 15
  virtual HRESULT put_AccessInformation(BSTR text) = 0;      // slot 16
  virtual HRESULT get_LicenseInfo(BSTR* outText) = 0;        // slot 17
  virtual HRESULT put_LicenseInfo(BSTR text) = 0;            // slot 18
  virtual HRESULT get_Culture(BSTR* outText) = 0;            // slot 19
  virtual HRESULT put_Culture(BSTR text) = 0;                // slot 20
  // The thumbnail's path as the server named it ("thumbnail/thumbnail.png").
  virtual HRESULT get_ThumbnailName(BSTR* outText) = 0;  // slot 21
  virtual HRESULT put_ThumbnailName(BSTR text) = 0;      // slot 22
  // Whether thumbnail image bytes are held.
  virtual HRESULT get_HasThumbnail(VARIANT_BOOL* outHas) = 0;  // slot 23
};
template <>
constexpr const IID& IidOf<IItemInfo>() {
  return IID_IItemInfo;
}

inline constexpr IID IID_IItemInfoIO = {
    0x3C0BEE38, 0x3036, 0x4909, {0xA1, 0xB5, 0x36, 0xFD, 0x88, 0x3D, 0x63, 0x46}};
struct IItemInfoIO : IUnknown {
  using BaseInterface = IUnknown;
  // Takes the texts of an item-information answer ("title", "type", "name", "snippet",
  // "description", "tags" (an array of texts), "accessInformation", "licenseInfo", "culture",
  // "thumbnail"); a member missing or of another type leaves its text. E_POINTER for NULL.
  virtual HRESULT LoadFromJson(IJsonObject* answer) = 0;  // slot 3
  // The thumbnail's bytes from an image file (at most 16 MB); the failure of the read, or
  // E_INVALIDARG for an empty or larger file, leaves the thumbnail held before.
  virtual HRESULT LoadThumbnail(BSTR path) = 0;  // slot 4
  // Writes the thumbnail's bytes to a file; E_FAIL without a thumbnail.
  virtual HRESULT SaveThumbnail(BSTR path) = 0;  // slot 5
  // Replaces the texts with those of an item-information file that SaveToFile wrote (an XML
  // document "ItemInfo" with one element per text); the thumbnail stays. The failure of the
  // read, or E_INVALIDARG for another document, leaves the texts.
  virtual HRESULT LoadFromFile(BSTR path) = 0;  // slot 6
  // Writes the texts as an item-information file.
  virtual HRESULT SaveToFile(BSTR path) = 0;  // slot 7
  // A new JSON object (with a reference for the caller) holding every text under the member
  // name LoadFromJson reads, empty texts included; "tags" is an array of the texts between the
  // ","s, empty ones left out. E_POINTER for NULL.
  virtual HRESULT GetJsonObject(IJsonObject** outObject) = 0;  // slot 8
};
template <>
constexpr const IID& IidOf<IItemInfoIO>() {
  return IID_IItemInfoIO;
}

inline constexpr IID IID_IPersistStreamInit = {
    0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
struct IPersistStreamInit : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT GetClassID(CLSID* outClassId) = 0;           // slot 3
  virtual HRESULT IsDirty() = 0;                               // slot 4
  virtual HRESULT Load(IStream* stream) = 0;                   // slot 5
  virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;  // slot 6
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* outSize) = 0;     // slot 7
  virtual HRESULT InitNew() = 0;                               // slot 8
};
template <>
constexpr const IID& IidOf<IPersistStreamInit>() {
  return IID_IPersistStreamInit;
}
