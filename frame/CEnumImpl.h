// BasicEnum and CEnumImpl: the counted enumerators of interface pointers, filled by their builder.
#pragma once

#include <new>
#include <utility>
#include <vector>

#include "frame/AtlObject.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "platform/com/IClone.h"

namespace ltv {

// The element store: one reference per element, handed out in the order added.
template <class IX>
class BasicEnum {
 public:
  virtual ~BasicEnum() {
    for (ComPtr<IX>& element : m_elements) element.Reset();
    m_elements.clear();
  }
  BasicEnum(const BasicEnum&) = delete;
  BasicEnum& operator=(const BasicEnum&) = delete;

  virtual HRESULT Reset() {
    m_cursor = 0;
    return S_OK;
  }

  virtual HRESULT Next(IX** outItem) {
    RETURN_IF_NULL_ARG(outItem);
    *outItem = nullptr;
    if (m_cursor >= m_elements.size()) return S_FALSE;
    RETURN_IF_FAILED(m_elements[m_cursor].As(outItem));
    ++m_cursor;
    return S_OK;
  }

  virtual HRESULT Count(LONG* outCount) {
    RETURN_IF_NULL_ARG(outCount);
    *outCount = static_cast<LONG>(m_elements.size());
    return S_OK;
  }

  // Appends `item` with a reference of its own (the caller keeps its reference), or with
  // byCopy an independent copy made through IClone. Fails, storing nothing, for NULL
  // (E_POINTER), for an item that does not answer IX or, with byCopy, IClone, when cloning
  // fails and when memory runs out.
  HRESULT Add(IX* item, bool byCopy) {
    RETURN_IF_NULL_ARG(item);
    ComPtr<IX> element;
    if (byCopy) {
      ComPtr<IClone> source;
      RETURN_IF_FAILED(item->QueryInterface(IidOf<IClone>(), source.PutVoid()));
      ComPtr<IClone> copy;
      RETURN_IF_FAILED(source->Clone(copy.Put()));
      RETURN_HR_IF(E_POINTER, !copy);
      RETURN_IF_FAILED(copy.As(element.Put()));
    } else {
      RETURN_IF_FAILED(item->QueryInterface(IidOf<IX>(), element.PutVoid()));
    }
    RETURN_HR_IF(E_NOINTERFACE, !element);
    try {
      m_elements.push_back(std::move(element));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

 protected:
  BasicEnum() = default;

 private:
  std::vector<ComPtr<IX>> m_elements;
  ULONG m_cursor = 0;
};

// IEnumX (Next, Reset, Count) over a BasicEnum, hosted as AtlObject<CEnumImpl<IEnumX, IX>>.
template <class IEnumX, class IX>
class CEnumImpl : public AtlObjectRoot, public BasicEnum<IX>, public IEnumX {
 public:
  using HostedInterface = IEnumX;

  HRESULT Next(IX** outItem) override { return BasicEnum<IX>::Next(outItem); }
  HRESULT Reset() override { return BasicEnum<IX>::Reset(); }
  HRESULT Count(LONG* outCount) override { return BasicEnum<IX>::Count(outCount); }

 protected:
  CEnumImpl() = default;
  ~CEnumImpl() override = default;
};

}  // namespace ltv
