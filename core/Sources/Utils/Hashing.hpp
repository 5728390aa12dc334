#pragma once

#include "platform/Base/Hashing.hpp"

namespace ZelCore {

// The one hash mix of the program, shared with the runtime layers.
using Platform::hashCombine;

}  // namespace ZelCore
