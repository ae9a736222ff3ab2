// XmlFragment and the replica description stand-in: elements kept as read and written back as
// they were, attributes, text and children alike.
#include "platform/xml/XmlFragment.h"

#include <new>

#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/com/Holders.h"
#include "platform/com/IClone.h"
#include "platform/data/IReplicaDescription.h"
#include "platform/data/PersistHolders.h"
#include "platform/xml/IXMLSerialize.h"
#include "platform/xml/XmlSerializeData.h"

namespace ltv::platform {

namespace {

// The element's content: its attributes (the recorded type among them), text and children.
// The name is the one its parent gives it when it is written.
// `kTypeName` is written for an element read from nowhere (a new object).
template <class Derived, const char16_t* kTypeName, class... Extra>
class KeptElement : public ComponentObject<Derived, IXMLSerialize, IClone, Extra...> {
 public:
  // Needs the concrete XmlSerializeData, since IXMLSerializeData has no way to write an element's
  // own attributes and text; NULL or another implementation gives E_INVALIDARG. Text and children
  // are added after whatever the target node already holds.
  HRESULT Serialize(IXMLSerializeData* data) override try {
    auto* target = dynamic_cast<xml::XmlSerializeData*>(data);
    if (!target) return E_INVALIDARG;
    xml::XmlNode& written = target->Written();
    // A recorded type wins over kTypeName. A new ReplicaDescription gets the type
    // "ReplicaDescription", and so does one read from an element without the type attribute;
    // XmlFragment has an empty kTypeName, so no type is ever added to it.
    if (*kTypeName && !m_content.Attribute(xml::kTypeAttribute)) {
      written.SetAttribute(xml::kTypeAttribute, kTypeName);
    }
    for (const auto& [name, value] : m_content.attributes) written.SetAttribute(name, value);
    written.text += m_content.text;
    written.children.insert(written.children.end(), m_content.children.begin(),
                            m_content.children.end());
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  HRESULT Deserialize(IXMLSerializeData* data) override try {
    const auto* source = dynamic_cast<xml::XmlSerializeData*>(data);
    if (!source) return E_INVALIDARG;
    // The copy is made in a local, so running out of memory leaves the former content in place.
    // Its name is cleared because the parent supplies one on writing, and because IsEqual would
    // otherwise tell apart equal contents read under different names.
    xml::XmlNode content = source->Current();
    content.name.clear();
    m_content = std::move(content);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  HRESULT Clone(IClone** outCopy) override try {
    if (!outCopy) return E_POINTER;
    *outCopy = nullptr;
    auto* copy = new Derived();
    copy->m_content = m_content;
    *outCopy = static_cast<IClone*>(copy);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  HRESULT Assign(IClone* source) override try {
    // The cast is to Derived, not to the shared base, so an XmlFragment cannot take over the
    // content of a ReplicaDescription or the reverse.
    const auto* other = source ? dynamic_cast<const Derived*>(source) : nullptr;
    if (!other) return E_INVALIDARG;
    m_content = other->m_content;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  HRESULT IsEqual(IClone* other, VARIANT_BOOL* outEqual) override {
    if (!outEqual) return E_POINTER;
    // NULL or an object of another class is an ordinary "not equal" with S_OK, not an error as in
    // Assign.
    const auto* kept = other ? dynamic_cast<const Derived*>(other) : nullptr;
    *outEqual = kept && Same(kept->m_content, m_content) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* outIdentical) override {
    return holders::AnswerIsIdentical(static_cast<IClone*>(this), other, outIdentical);
  }

 private:
  // Compares whole subtrees, pairing children by position, so the same children in another order
  // are unequal. Names matter below the top element only, as Deserialize clears the top one.
  static bool Same(const xml::XmlNode& a, const xml::XmlNode& b) {
    if (a.name != b.name || a.Namespace() != b.Namespace() || a.attributes != b.attributes ||
        a.text != b.text || a.children.size() != b.children.size()) {
      return false;
    }
    for (std::size_t i = 0; i < a.children.size(); ++i) {
      if (!Same(a.children[i], b.children[i])) return false;
    }
    return true;
  }

  xml::XmlNode m_content;
};

// These are named arrays because a string literal cannot be a template argument, while the address
// of a static array can.
constexpr char16_t kNoTypeName[] = u"";
constexpr char16_t kReplicaDescription[] = u"ReplicaDescription";

class XmlFragment final : public KeptElement<XmlFragment, kNoTypeName> {};

class ReplicaDescription final
    : public KeptElement<ReplicaDescription, kReplicaDescription, IReplicaDescription> {};

}  // namespace

IClassFactory* XmlFragmentFactory() { return ComponentFactory<XmlFragment>::Get(); }

IClassFactory* ReplicaDescriptionFactory() { return ComponentFactory<ReplicaDescription>::Get(); }

}  // namespace ltv::platform
