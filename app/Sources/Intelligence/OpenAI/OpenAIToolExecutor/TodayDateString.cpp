/*
 * Turns an instant into a day string, with the argument-free overload passing in what the `date`
 * dependency returns.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/TodayDateString.hpp"

#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna {

std::string todayDateString(Platform::Date now) {
  // Built on each call, so the time zone is read afresh each time.
  const Platform::DateFormatter formatter("yyyy-MM-dd", Platform::Locale::enUSPOSIX(), Platform::TimeZone::current());
  return formatter.string(now);
}

std::string todayDateString() { return todayDateString(Platform::Dependency<Platform::DateKey>{}()()); }

}  // namespace Vorna
