#pragma once

#include <string_view>

// The core module: records, repeat rules, field encryption and small helpers shared by every
// part of the program. Its sub-namespaces group models, services and utilities.
namespace ZelCore {

inline constexpr std::string_view version = "1.0.0";

namespace Models {}
namespace Services {}
namespace Utils {}

}  // namespace ZelCore
