// The environment a hosting server would offer its connections: its entries as given.
#pragma once

#include <utility>

#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "platform/core/HxCoreUtil.h"
#include "platform/data/IPropertySet.h"

namespace ltv::test {

class TestServerEnvironment final : public ComObject<TestServerEnvironment, IServerEnvironment> {
 public:
  static constexpr const OLECHAR* kClassName = u"TestServerEnvironment";
  explicit TestServerEnvironment(ComPtr<IPropertySet> entries) : m_entries(std::move(entries)) {}
  HRESULT GetProperties(IPropertySet** outProperties) override {
    return m_entries.CopyTo(outProperties);
  }

 private:
  ~TestServerEnvironment() override = default;
  ComPtr<IPropertySet> m_entries;
};

}  // namespace ltv::test
