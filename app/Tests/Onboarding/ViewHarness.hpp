#pragma once

// The shared harness under its older name.
#include "app/Tests/Components/TestHarness.hpp"
