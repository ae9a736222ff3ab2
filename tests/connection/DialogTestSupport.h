// Helpers of the connection dialog tests: a scripted driver installed per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ConnectionTestSupport.h"
#include "LTVClient/connection/ISecurityDialogImpl.h"
#include "platform/ui/ScriptedDialogDriver.h"

namespace ltv::test {

using platform::DialogAction;
using platform::DialogStep;
using platform::MessageBoxStep;

class ScriptedDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_driver = std::make_shared<platform::ScriptedDialogDriver>();
    m_scope = std::make_unique<platform::ScopedDialogDriver>(m_driver);
  }
  void TearDown() override {
    m_none.reset();
    m_scope.reset();
    for (const auto& problem : m_driver->Problems()) ADD_FAILURE() << problem;
  }
  // The dialog class `clsid` from the object map, as a host creates it.
  ComPtr<ISecurityDialogImpl> Create(REFCLSID clsid) {
    ComPtr<ISecurityDialogImpl> dialog;
    EXPECT_EQ(CreateThroughObjectMap(clsid, dialog), S_OK);
    return dialog;
  }
  // Runs the rest of the test without any driver.
  void RemoveDriver() { m_none = std::make_unique<platform::ScopedDialogDriver>(nullptr); }

  std::shared_ptr<platform::ScriptedDialogDriver> m_driver;
  std::unique_ptr<platform::ScopedDialogDriver> m_scope;
  std::unique_ptr<platform::ScopedDialogDriver> m_none;
};

}  // namespace ltv::test
