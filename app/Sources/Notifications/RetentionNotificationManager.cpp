/*
 * Plans the next morning overview for each weekday, with a fallback title and body drawn from
 * localised lists. The plan is computed from the given moment, calendar and draw function alone,
 * apart from the texts, so a fixed draw gives a repeatable plan.
 */
#include "app/Sources/Notifications/RetentionNotificationManager.hpp"

#include <random>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/DateComponents.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace Vorna::RetentionNotificationManager {

namespace {

std::vector<std::string> localizedAll(std::initializer_list<const char*> keys) {
  std::vector<std::string> texts;
  for (const char* key : keys)
    texts.push_back(Platform::localized(key));
  return texts;
}

// The index is clamped to the list, so a draw that returns 9 for five texts picks the last one. An
// empty list gives the localised fallback without calling draw.
std::string drawn(std::span<const std::string> list, const char* fallback, const Draw& draw) {
  if (list.empty())
    return Platform::localized(fallback);
  return list[std::min(draw(list.size()), list.size() - 1)];
}

}  // namespace

Draw systemDraw() {
  return [](std::size_t count) {
    // One engine per thread, seeded on first use, so draws on different threads share no state and
    // need no lock.
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    // Both bounds are inclusive, hence count - 1. The count must be at least 1, as zero would wrap
    // round to the largest value.
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(engine);
  };
}

std::span<const std::string> morningTitles() {
  // Localised at the first call and kept until the process ends, which keeps the returned span
  // valid.
  static const auto titles =
      localizedAll({"Good morning!", "New day, new start!", "Let's review your tasks",
                    "Time to review your tasks", "Let's review your day"});
  return titles;
}

std::span<const std::string> morningBodies() {
  static const auto bodies =
      localizedAll({"Remember to keep your streak alive!", "Take some time to review your tasks.",
                    "Let's review your tasks and goals for today.",
                    "Get your day started with a review of your tasks and events."});
  return bodies;
}

std::vector<MorningOverviewPlanItem> morningOverviewPlan(Platform::Date now,
                                                         const Platform::Calendar& calendar,
                                                         const Draw& draw) {
  std::vector<MorningOverviewPlanItem> plan;
  plan.reserve(7);
  const Platform::Date today = calendar.startOfDay(now);
  // Stepping by calendar days rather than 24 hours keeps the date right across a clock change.
  const Platform::Date tomorrow =
      calendar.dateByAdding(Platform::Calendar::Component::day, 1, today).value_or(today);
  const Platform::Date dayAfter =
      calendar.dateByAdding(Platform::Calendar::Component::day, 2, today).value_or(today);
  for (int weekday = 1; weekday <= 7; ++weekday) {
    Platform::DateComponents matching;
    matching.weekday = weekday;
    matching.hour = 9;
    matching.minute = 0;
    // Searches from now, not from midnight: on a Wednesday at 08:00 weekday 4 gives today, at
    // 10:00 it gives Wednesday next week.
    const auto date = calendar.nextDate(now, matching);
    if (!date)
      continue;
    // Each item draws twice, title before body. Planned on a Wednesday, only the Thursday and
    // Friday items are marked for personalization.
    plan.push_back(
        {.weekday = weekday,
         .date = *date,
         .identifier = "morningOverview_" + std::to_string(weekday),
         .fallbackTitle = drawn(morningTitles(), "Good morning!", draw),
         .fallbackBody = drawn(morningBodies(), "Take some time to review your tasks.", draw),
         .shouldAttemptPersonalization = calendar.isDateInSameDayAs(*date, tomorrow) ||
                                         calendar.isDateInSameDayAs(*date, dayAfter)});
  }
  return plan;
}

}  // namespace Vorna::RetentionNotificationManager
