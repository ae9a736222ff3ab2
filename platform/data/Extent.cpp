// Extent: a rectangle of four coordinates, with copies, a stream form and an XML form.
#include <array>
#include <cstring>

#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/com/IClone.h"
#include "platform/data/DataComponents.h"
#include "platform/data/IExtent.h"
#include "platform/data/IPersistStream.h"
#include "platform/data/Persist.h"
#include "platform/data/PersistHolders.h"
#include "platform/xml/IXMLSerialize.h"
#include "platform/xml/IXMLSerializeData.h"
#include "platform/xml/XmlNamespaceUtil.h"

namespace ltv::platform {

namespace {

// The stream form: version (32-bit, 1), then xmin, ymin, xmax, ymax as doubles.
constexpr LONG kStreamVersion = 1;
constexpr const char16_t* kXmlTypeName = u"Extent";
// The XML children, in the order of the coordinates.
constexpr const char16_t* kXmlNames[] = {u"XMin", u"YMin", u"XMax", u"YMax"};

using Coords = std::array<double, 4>;

// The order xmin, ymin, xmax, ymax is the index order of m_coords, and the accessors, the stream
// form and kXmlNames rely on it. Operations that take coordinates from elsewhere (Assign, Load,
// Deserialize) collect them in a local array and store it only when all four have arrived, so a
// failure halfway changes nothing. m_dirty is set by each change and cleared by Load, or by Save
// on request.
class Extent final
    : public ComponentObject<Extent, IExtent, IClone, IPersistStream, IXMLSerialize> {
 public:
  HRESULT get_XMin(double* outValue) override { return Get(0, outValue); }
  HRESULT put_XMin(double value) override { return Put(0, value); }
  HRESULT get_YMin(double* outValue) override { return Get(1, outValue); }
  HRESULT put_YMin(double value) override { return Put(1, value); }
  HRESULT get_XMax(double* outValue) override { return Get(2, outValue); }
  HRESULT put_XMax(double value) override { return Put(2, value); }
  HRESULT get_YMax(double* outValue) override { return Get(3, outValue); }
  HRESULT put_YMax(double value) override { return Put(3, value); }

  HRESULT PutCoords(double xMin, double yMin, double xMax, double yMax) override {
    m_coords = {xMin, yMin, xMax, yMax};
    m_dirty = true;
    return S_OK;
  }

  HRESULT QueryCoords(double* outXMin, double* outYMin, double* outXMax, double* outYMax) override {
    // All four pointers are checked before the first write, so a failing call leaves none of the
    // caller's values half replaced.
    if (!outXMin || !outYMin || !outXMax || !outYMax) return E_POINTER;
    *outXMin = m_coords[0];
    *outYMin = m_coords[1];
    *outXMax = m_coords[2];
    *outYMax = m_coords[3];
    return S_OK;
  }

  // IClone
  HRESULT Clone(IClone** outCopy) override {
    if (!outCopy) return E_POINTER;
    *outCopy = nullptr;
    persist::Ref<IClone> copy;
    // The new extent is created as an IClone and pulls the coordinates from this one through its
    // own Assign. Since Assign sets the dirty flag, a clone starts out dirty even when its source
    // is not.
    HRESULT hr = ExtentFactory()->CreateInstance(nullptr, IID_IClone, copy.PutVoid());
    if (FAILED(hr)) return hr;
    hr = copy->Assign(this);
    if (FAILED(hr)) return hr;
    *outCopy = copy.Detach();
    return S_OK;
  }

  HRESULT Assign(IClone* source) override {
    if (!source) return E_POINTER;
    // Filled first and stored afterwards, so a source that is not an extent leaves both the
    // coordinates and the dirty flag as they were.
    Coords coords{};
    const HRESULT hr = CoordsOf(source, coords);
    if (FAILED(hr)) return hr;
    m_coords = coords;
    m_dirty = true;
    return S_OK;
  }

  // Equal when the other is an extent with the same four coordinates (bit for bit, so that a
  // copy is equal to its source even for NaN).
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* outEqual) override {
    if (!outEqual) return E_POINTER;
    *outEqual = VARIANT_FALSE;
    if (!other) return S_OK;
    Coords coords{};
    // An object without IExtent counts as unequal, not as an error, just as NULL does above.
    // Comparing bytes also means that 0.0 and -0.0 differ here, although == would call them equal.
    if (SUCCEEDED(CoordsOf(other, coords)) &&
        std::memcmp(coords.data(), m_coords.data(), sizeof(Coords)) == 0) {
      *outEqual = VARIANT_TRUE;
    }
    return S_OK;
  }

  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* outIdentical) override {
    return holders::AnswerIsIdentical(static_cast<IExtent*>(this), other, outIdentical);
  }

  // IPersistStream
  HRESULT GetClassID(CLSID* outClassId) override {
    if (!outClassId) return E_POINTER;
    *outClassId = CLSID_Extent;
    return S_OK;
  }

  // Both answers are success codes, so a caller must compare with S_OK; SUCCEEDED is true either
  // way.
  HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }

  HRESULT Load(IStream* stream) override {
    if (!stream) return E_POINTER;
    LONG version = 0;
    HRESULT hr = StreamReadInt32(stream, &version);
    if (FAILED(hr)) return hr;
    // With kStreamVersion at 1 only version 1 passes; 0 and 2 both give STG_E_OLDFORMAT. Raising
    // the constant lets older versions through as well, and the reads below would then have to
    // tell them apart.
    if (version < 1 || version > kStreamVersion) return STG_E_OLDFORMAT;
    Coords coords{};
    for (double& value : coords) {
      hr = StreamReadDouble(stream, &value);
      if (FAILED(hr)) return hr;
    }
    m_coords = coords;
    m_dirty = false;
    return S_OK;
  }

  HRESULT Save(IStream* stream, BOOL clearDirty) override {
    if (!stream) return E_POINTER;
    HRESULT hr = StreamWriteInt32(stream, kStreamVersion);
    // The result of the version write feeds the loop condition, so the first failing write ends
    // the work and its code is returned with the dirty flag untouched.
    for (std::size_t i = 0; SUCCEEDED(hr) && i < m_coords.size(); ++i) {
      hr = StreamWriteDouble(stream, m_coords[i]);
    }
    if (FAILED(hr)) return hr;
    // Reached only after the whole form is written. A caller saving a side copy passes FALSE and
    // the extent still counts as changed.
    if (clearDirty) m_dirty = false;
    return S_OK;
  }

  HRESULT GetSizeMax(ULARGE_INTEGER* outSize) override {
    if (!outSize) return E_POINTER;
    // Exactly what Save writes: 4 bytes of version plus 4 × 8 bytes of coordinates, 36 in all. A
    // change to the stream form must be matched here.
    outSize->QuadPart = sizeof(LONG) + sizeof(Coords);
    return S_OK;
  }

  // IXMLSerialize: the element "Extent" in the document namespace, one double child per
  // coordinate.
  HRESULT Serialize(IXMLSerializeData* data) override try {
    if (!data) return E_POINTER;
    persist::BstrHolder typeNamespace(XmlNamespaceUtil::GetDocumentNamespace(data).MakeBSTR());
    persist::BstrHolder typeName(SysAllocString(kXmlTypeName));
    // Both strings are checked before either is set, so lack of memory here cannot leave a type
    // name without its namespace.
    if (!typeNamespace.Get() || !typeName.Get()) return E_OUTOFMEMORY;
    HRESULT hr = data->SetTypeName(typeName.Get());
    if (SUCCEEDED(hr)) hr = data->SetTypeNamespace(typeNamespace.Get());
    for (std::size_t i = 0; SUCCEEDED(hr) && i < m_coords.size(); ++i) {
      persist::BstrHolder name(SysAllocString(kXmlNames[i]));
      if (!name.Get()) return E_OUTOFMEMORY;
      hr = data->WriteDouble(name.Get(), m_coords[i]);
    }
    return hr;
  } catch (...) {
    return persist::CaughtHresult();
  }

  // Every coordinate must be present; a missing or unreadable one leaves the extent unchanged.
  HRESULT Deserialize(IXMLSerializeData* data) override try {
    if (!data) return E_POINTER;
    Coords coords{};
    for (std::size_t i = 0; i < coords.size(); ++i) {
      persist::BstrHolder name(SysAllocString(kXmlNames[i]));
      if (!name.Get()) return E_OUTOFMEMORY;
      LONG index = -1;
      HRESULT hr = data->Find(name.Get(), &index);
      if (FAILED(hr)) return hr;
      // A success code other than S_OK, such as S_FALSE, counts as a missing child; index is used
      // only after S_OK.
      if (hr != S_OK) return E_FAIL;
      hr = data->GetDouble(index, &coords[i]);
      if (FAILED(hr)) return hr;
    }
    m_coords = coords;
    // Unlike Load, this marks the extent as changed: the values came from XML and have not been
    // saved to a stream.
    m_dirty = true;
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

 private:
  // The index is not checked; callers pass the constants 0 to 3.
  HRESULT Get(std::size_t which, double* outValue) const {
    if (!outValue) return E_POINTER;
    *outValue = m_coords[which];
    return S_OK;
  }
  HRESULT Put(std::size_t which, double value) {
    m_coords[which] = value;
    m_dirty = true;
    return S_OK;
  }
  // The coordinates of another extent; E_INVALIDARG when it is none.
  static HRESULT CoordsOf(IUnknown* object, Coords& outCoords) {
    persist::Ref<IExtent> extent;
    // Asking for the interface accepts any object that answers IExtent, not just this class. The
    // callers have already ruled out NULL.
    if (FAILED(object->QueryInterface(IID_IExtent, extent.PutVoid()))) return E_INVALIDARG;
    return extent->QueryCoords(&outCoords[0], &outCoords[1], &outCoords[2], &outCoords[3]);
  }

  Coords m_coords{};
  bool m_dirty = false;
};

}  // namespace

IClassFactory* ExtentFactory() { return ComponentFactory<Extent>::Get(); }

}  // namespace ltv::platform
