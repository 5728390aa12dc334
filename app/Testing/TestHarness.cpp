/*
 * Builds one UI harness before the first test and destroys it after the last, through a global
 * GoogleTest environment.
 */
#include "app/Tests/Components/TestHarness.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace Vorna::Testing {

namespace {
std::unique_ptr<Platform::UI::Testing::Harness>& instance() {
  static std::unique_ptr<Platform::UI::Testing::Harness> h;
  return h;
}

// One QApplication for the whole test process.
class HarnessEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { instance() = std::make_unique<Platform::UI::Testing::Harness>(); }
  void TearDown() override { instance().reset(); }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new HarnessEnvironment);
}  // namespace

// Valid only between SetUp and TearDown; outside them the pointer is null, so static initialisers
// must not call it.
Platform::UI::Testing::Harness& harness() { return *instance(); }

}  // namespace Vorna::Testing
