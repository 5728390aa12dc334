/*
 * Ties one shared Harness to the googletest run: an environment registered during static
 * initialisation builds it before the first test and destroys it after the last.
 */
#include "platform/Tests/UI/TestHarness.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace Platform::UI::Testing {

namespace {
std::unique_ptr<Harness>& instance() {
  static std::unique_ptr<Harness> h;
  return h;
}

// One QApplication for the whole test process.
class HarnessEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { instance() = std::make_unique<Harness>(); }
  void TearDown() override { instance().reset(); }
};

// Googletest takes ownership of the environment and deletes it.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new HarnessEnvironment);
}  // namespace

// Valid between SetUp and TearDown; outside that span the pointer is null.
Harness& harness() { return *instance(); }

}  // namespace Platform::UI::Testing
