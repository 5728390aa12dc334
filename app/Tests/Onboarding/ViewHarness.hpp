#pragma once

#include "platform/UI/UITesting.hpp"

namespace Vorna::Testing {
// The process's harness, made by the test environment before the first test.
Platform::UI::Testing::Harness& harness();
}  // namespace Vorna::Testing
