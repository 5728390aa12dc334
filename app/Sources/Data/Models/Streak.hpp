#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Vorna {

// The user's completion streak; the streak store decides how it advances and breaks.
struct Streak {
  std::string id;
  std::int64_t currentCount = 0;
  std::int64_t bestCount = 0;
  std::optional<Platform::Date> lastStreakDate;
  std::int64_t threshold = 1;

  Streak(std::string streakID, std::int64_t current, std::int64_t best, std::optional<Platform::Date> last,
         std::int64_t streakThreshold)
      : id(std::move(streakID)), currentCount(current), bestCount(best), lastStreakDate(last), threshold(streakThreshold) {}

  // A fresh streak: a new random id, both counts 0, no last date, threshold 1.
  static Streak fresh();

  bool operator==(const Streak&) const = default;

  // Keys "id", "currentCount", "bestCount", "lastStreakDate" (only when present), "threshold".
  Platform::Json toJson() const;
  static Streak decode(const Platform::Json& json);
};

}  // namespace Vorna
