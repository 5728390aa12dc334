#pragma once

#include "platform/UI/UITesting.hpp"

namespace Platform::UI::Testing {
// The process's harness, made by the test environment before the first test.
Harness& harness();
}  // namespace Platform::UI::Testing
