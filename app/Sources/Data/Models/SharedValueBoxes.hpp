#pragma once

// The boxes and handles of the shared keys' value types are compiled once, in SharedKeys.cpp,
// instead of in each of the many files that open a key: a box's members (its lock, its observers,
// its signal to the main actor) are several kilobytes of code for each type of value. Each header
// of keys lists the types of its own values (`VORNA_..._KEY_VALUE_TYPES`) and declares them here
// with `VORNA_SHARED_BOX_EXTERN`; the types that many keys share are declared below. A key of a
// new type works without being listed; listing its type only saves the copies.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Shared/Shared.hpp"

#define VORNA_SHARED_BOX_EXTERN(...)                                 \
  extern template class Platform::detail::SharedBox<__VA_ARGS__>; \
  extern template class Platform::Shared<__VA_ARGS__>;

#define VORNA_COMMON_KEY_VALUE_TYPES(X) \
  X(std::map<std::string, Platform::Date>) \
  X(std::optional<std::string>) \
  X(std::vector<std::string>) \
  X(Platform::Date) \
  X(std::string) \
  X(bool) \
  X(std::uint64_t) \
  X(double)

VORNA_COMMON_KEY_VALUE_TYPES(VORNA_SHARED_BOX_EXTERN)
