// PropertySetArray: property sets in the order added, held by reference.
#include <vector>

#include "platform/com/ComponentObject.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpHolders.h"
#include "platform/http/IPropertySetArray.h"

namespace ltv::platform {

using namespace http;

namespace {

// The list behind a multipart send's parts.
class PropertySetArray final : public ComponentObject<PropertySetArray, IPropertySetArray> {
 public:
  HRESULT get_Count(LONG* outCount) override {
    if (!outCount) return E_POINTER;
    *outCount = static_cast<LONG>(m_sets.size());
    return S_OK;
  }
  HRESULT get_Element(LONG index, IPropertySet** outSet) override {
    if (!outSet) return E_POINTER;
    *outSet = nullptr;
    // With three sets the valid indexes are 0 to 2. `outSet` is already null here, so a refused
    // call leaves no stale pointer.
    if (index < 0 || static_cast<std::size_t>(index) >= m_sets.size()) return E_INVALIDARG;
    // Gives out the stored set itself, so changes made through it show in the list.
    return m_sets[index].CopyTo(outSet);
  }
  HRESULT Add(IPropertySet* set) override try {
    if (!set) return E_POINTER;
    // Duplicates are not looked for: a set added twice takes two places.
    m_sets.emplace_back(set);
    return S_OK;
  } catch (...) {
    return HresultFromException();
  }
  HRESULT Remove(LONG index) override {
    if (index < 0 || static_cast<std::size_t>(index) >= m_sets.size()) return E_INVALIDARG;
    // Later sets move down by one: after removing index 1, the former index 2 is 1. Remove several
    // from the highest index down.
    m_sets.erase(m_sets.begin() + index);
    return S_OK;
  }
  HRESULT RemoveAll() override {
    m_sets.clear();
    return S_OK;
  }

 private:
  std::vector<Ref<IPropertySet>> m_sets;
};

}  // namespace

IClassFactory* PropertySetArrayFactory() { return ComponentFactory<PropertySetArray>::Get(); }

}  // namespace ltv::platform
