// The conventions shared by the service-definition model's classes: accessors, the XML element
// writer and reader, deep copies, and the enumerations written as text.
#pragma once

#include <span>

#include "LTVClient/servicedef/ISVCServerItem.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "platform/com/IClone.h"
#include "platform/xml/IXMLSerializeData.h"

namespace ltv::detail {

// Accessors: E_POINTER for a NULL out-pointer; texts are copied both ways (NULL stores the
// empty text); objects are shared, not copied.
HRESULT GetModelText(const Bstr& field, BSTR* outText);
HRESULT PutModelText(Bstr& field, BSTR text);
template <class T>
HRESULT GetModelValue(const T& field, T* outValue) {
  RETURN_IF_NULL_ARG(outValue);
  *outValue = field;
  return S_OK;
}
template <class T>
HRESULT PutModelValue(T& field, T value) {
  field = value;
  return S_OK;
}
template <class I>
HRESULT GetModelObject(const ComPtr<I>& field, I** outObject) {
  RETURN_IF_NULL_ARG(outObject);
  return field.CopyTo(outObject);
}
template <class I>
HRESULT PutModelObject(ComPtr<I>& field, I* object) {
  field = ComPtr<I>(object);
  return S_OK;
}

// A new member object of class `clsid`; NULL (and no failure) when it cannot be created, as the
// constructors of the model leave such a member empty.
template <class I>
ComPtr<I> CreateMember(REFCLSID clsid) {
  ComPtr<I> object;
  if (FAILED(BqCreateInstance(clsid, object.Put()))) object.Reset();
  return object;
}

// One value of an enumeration and its text.
struct EnumText {
  LONG value;
  const char16_t* text;
};
// The text of `value`; a value outside the table gives the text of value 0.
const char16_t* EnumToText(std::span<const EnumText> table, LONG value);
// The value of the first row whose text equals `text`; any other text gives 0.
LONG TextToEnum(std::span<const EnumText> table, std::u16string_view text);

std::span<const EnumText> ServiceDefinitionTypeTexts();
std::span<const EnumText> SDStateTexts();
std::span<const EnumText> SVCServerTypeTexts();
std::span<const EnumText> UpdateDirectionTexts();

// Writes one model element: sets its type name and the default namespace, then appends
// children. The results of the writes are not looked at (a model's Serialize succeeds).
class ElementWriter {
 public:
  ElementWriter(IXMLSerializeData* data, const char16_t* typeName);
  void Text(const char16_t* name, const Bstr& value);
  void Flag(const char16_t* name, VARIANT_BOOL value);
  void Integer(const char16_t* name, LONG value);
  void Double(const char16_t* name, double value);
  void Enum(const char16_t* name, std::span<const EnumText> table, LONG value);
  // Writes the object even when it is NULL.
  void Object(const char16_t* name, IUnknown* object);
  // Writes the object only when it is not NULL.
  void OptionalObject(const char16_t* name, IUnknown* object);
  // The environment flag `name`, false when the environment has none.
  bool EnvironmentFlag(const char16_t* name);

 private:
  IXMLSerializeData* m_data;
};

// Reads one model element by child names: an absent child leaves the field as it is; a
// present one that cannot be read ends the read with the failure.
class ElementReader {
 public:
  explicit ElementReader(IXMLSerializeData* data) : m_data(data) {}
  HRESULT Text(const char16_t* name, Bstr& field);
  HRESULT Flag(const char16_t* name, VARIANT_BOOL& field);
  HRESULT Integer(const char16_t* name, LONG& field);
  HRESULT Double(const char16_t* name, double& field);
  HRESULT Enum(const char16_t* name, std::span<const EnumText> table, LONG& field);
  // The object of the child as the serializer builds it, whatever its type (NULL for a child
  // written from NULL).
  HRESULT Object(const char16_t* name, ComPtr<IUnknown>& field);
  // The object of the child queried for I; an object of another type empties the field.
  template <class I>
  HRESULT Object(const char16_t* name, ComPtr<I>& field) {
    ComPtr<IUnknown> object;
    bool found = false;
    RETURN_IF_FAILED(ReadObject(name, object, found));
    if (found) field = object.TryAs<I>();
    return S_OK;
  }
  // S_OK and the child's index when present, S_FALSE when absent.
  HRESULT Find(const char16_t* name, LONG& outIndex);

 private:
  HRESULT ReadObject(const char16_t* name, ComPtr<IUnknown>& outObject, bool& outFound);
  template <class T>
  HRESULT ReadValue(const char16_t* name, T& field, HRESULT (IXMLSerializeData::*get)(LONG, T*));
  IXMLSerializeData* m_data;
};

// The member rule of a deep copy: a copy of `source` (NULL stays NULL) through its IClone
// (E_FAIL when it has none), else through its stream form, queried for I (E_FAIL when the copy
// does not answer it).
HRESULT CopyMemberObject(IUnknown* source, REFIID iid, void** outCopy);
template <class I>
HRESULT CopyMember(const ComPtr<I>& source, ComPtr<I>& outCopy) {
  outCopy.Reset();
  if (!source) return S_OK;
  return CopyMemberObject(source.Get(), IidOf<I>(), outCopy.PutVoid());
}

// The list rule of a deep copy: a new empty list of class `clsid` holding clones of the
// elements of `source` (when it is not NULL) in order.
template <class ListI, class ElementI>
HRESULT CopyList(REFCLSID clsid, ListI* source, ComPtr<ListI>& outCopy) {
  ComPtr<ListI> list;
  RETURN_IF_FAILED(BqCreateInstance(clsid, list.Put()));
  if (source) {
    LONG count = 0;
    RETURN_IF_FAILED(source->Count(&count));
    for (LONG i = 0; i < count; ++i) {
      ComPtr<ElementI> element;
      RETURN_IF_FAILED(source->Element(i, element.Put()));
      const ComPtr<IClone> cloneable = element.template TryAs<IClone>();
      RETURN_HR_IF(E_FAIL, !cloneable);
      ComPtr<IClone> clone;
      RETURN_IF_FAILED(cloneable->Clone(clone.Put()));
      const ComPtr<ElementI> copy = clone.template TryAs<ElementI>();
      RETURN_HR_IF(E_FAIL, !copy);
      RETURN_IF_FAILED(list->Add(copy.Get()));
    }
  }
  outCopy = std::move(list);
  return S_OK;
}

// The unused IClone operations of the model classes.
class ModelCloneStubs : public IClone {
 public:
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
};

// Clone of a model class T: a new T filled by T::CopyInto, handed out on success only.
template <class T>
HRESULT CloneModel(const T& self, IClone** outCopy) try {
  RETURN_IF_NULL_ARG(outCopy);
  *outCopy = nullptr;
  auto copy = MakeObject<T>();
  RETURN_IF_FAILED(self.CopyInto(*static_cast<T*>(copy.Get())));
  return copy.As(outCopy);
} catch (...) {
  return HresultFromCaughtException();
}

// The identity and paths of a server item, the fields behind ISVCServerItem.
struct ServerItemFields {
  Bstr id{u""};
  Bstr name{u""};
  Bstr onServerName{u""};
  Bstr onPremisePath{u""};
  Bstr stagingPath{u""};
  Bstr serverPath{u""};
  Bstr inPackagePath{u""};
};

class ElementWriter;
class ElementReader;
// Writes and reads "ID", "Name", "OnPremisePath", ["StagingPath",] "ServerPath" and
// "InPackagePath", the order every item class keeps them in.
void WriteItemPaths(ElementWriter& out, const ServerItemFields& item, bool withStagingPath);
HRESULT ReadItemPaths(ElementReader& in, ServerItemFields& item, bool withStagingPath);

// ISVCServerItem over ServerItemFields; the staging path answers only where a class enables
// it.
class ServerItem : public ISVCServerItem {
 public:
  HRESULT get_ID(BSTR* outValue) override { return GetModelText(m_item.id, outValue); }
  HRESULT put_ID(BSTR value) override { return PutModelText(m_item.id, value); }
  HRESULT get_Name(BSTR* outValue) override { return GetModelText(m_item.name, outValue); }
  HRESULT put_Name(BSTR value) override { return PutModelText(m_item.name, value); }
  HRESULT get_OnPremisePath(BSTR* outValue) override {
    return GetModelText(m_item.onPremisePath, outValue);
  }
  HRESULT put_OnPremisePath(BSTR value) override {
    return PutModelText(m_item.onPremisePath, value);
  }
  HRESULT get_StagingPath(BSTR* outValue) override {
    return m_hasStagingPath ? GetModelText(m_item.stagingPath, outValue) : E_NOTIMPL;
  }
  HRESULT put_StagingPath(BSTR value) override {
    return m_hasStagingPath ? PutModelText(m_item.stagingPath, value) : E_NOTIMPL;
  }
  HRESULT get_ServerPath(BSTR* outValue) override {
    return GetModelText(m_item.serverPath, outValue);
  }
  HRESULT put_ServerPath(BSTR value) override { return PutModelText(m_item.serverPath, value); }
  HRESULT get_InPackagePath(BSTR* outValue) override {
    return GetModelText(m_item.inPackagePath, outValue);
  }
  HRESULT put_InPackagePath(BSTR value) override {
    return PutModelText(m_item.inPackagePath, value);
  }
  HRESULT get_OnServerName(BSTR* outValue) override {
    return GetModelText(m_item.onServerName, outValue);
  }
  HRESULT put_OnServerName(BSTR value) override { return PutModelText(m_item.onServerName, value); }

 protected:
  void EnableStagingPath() { m_hasStagingPath = true; }

  ServerItemFields m_item;

 private:
  bool m_hasStagingPath = false;
};

}  // namespace ltv::detail

template <>
constexpr const IID& IidOf<ltv::detail::ServerItem>() {
  return IID_ISVCServerItem;
}
template <>
constexpr const IID& IidOf<ltv::detail::ModelCloneStubs>() {
  return IID_IClone;
}
