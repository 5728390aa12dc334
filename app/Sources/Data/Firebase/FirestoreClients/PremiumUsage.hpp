#pragma once

#include <cstdint>

#include "platform/Base/Date.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna {

// The assistant's token counter of the month, as the cloud's usage document holds it.
struct PremiumUsage {
  std::int64_t tokensUsed = 0;
  Platform::Date lastReset;
  bool operator==(const PremiumUsage&) const = default;
};

namespace SharedKeys {
// The counter of the signed-in user, mirrored from the cloud; (0, the first read's moment) before.
inline constexpr auto premiumUsage =
    Platform::SharedKey<PremiumUsage>::inMemory("premiumUsage", [] { return PremiumUsage{0, Platform::Date::now()}; });
}  // namespace SharedKeys

}  // namespace Vorna
