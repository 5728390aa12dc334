/*
 * Rates an event by substring search in its lower-cased title, notes and location. score first
 * rules out events holding an excluded phrase, then walks the table from categories and adds
 * weights, then adds single points for other details. The table is built on first use and shared
 * by later calls.
 */
#include "app/Sources/Intelligence/EventScoringConfig.hpp"

#include <algorithm>
#include <array>

#include "app/Sources/Data/Calendar/EventUtils/EventSearchHit.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna::EventScoringConfig {

namespace {

// Keywords are stored just as the lookup returns them, while score searches lower-cased text, so
// translations must be in lower case to match.
Category category(std::string_view name, std::int64_t weight,
                  std::initializer_list<std::string_view> keys) {
  Category made{.name = name, .weight = weight, .keywords = {}};
  for (const auto key : keys)
    made.keywords.push_back(Platform::localized(key));
  return made;
}

constexpr std::array<std::string_view, 6> exclusions = {"focus time", "out of office", "ooo",
                                                        "busy",       "block",         "blocked"};

}  // namespace

std::span<const Category> categories() {
  // A static vector that is never changed afterwards, so the returned span stays valid for
  // callers.
  static const std::vector<Category> all = {
      category(
          "deadlineKeywords", 12,
          {"deadline", "exam", "submission", "deliverable", "important", "priority", "prioritize",
           "urgent", "test", "midterm", "final", "interview", "presentation", "pitch"}),
      category("meetingKeywords", 8,
               {"meeting", "call", "appointment", "doctor", "dentist", "flight", "video call"}),
      category("celebrationKeywords", 8,
               {"birthday", "bday", "b-day", "anniversary", "wedding", "graduation", "baby shower",
                "bridal shower", "engagement party", "retirement party", "celebration"}),
      category("healthKeywords", 6,
               {"doctor", "dentist", "therapy", "therapist", "psychologist", "psychiatry", "physio",
                "physical therapy", "checkup", "health check", "blood test", "lab work",
                "vaccination", "haircut", "massage", "spa"}),
      category("socialKeywords", 4,
               {"dinner", "lunch", "date", "party", "hangout", "hang out", "drinks"}),
      category("fitnessKeywords", 2,
               {"gym",      "workout", "training", "run",        "running", "jog",
                "jogging",  "walk",    "walking",  "yoga",       "pilates", "swim",
                "swimming", "bike",    "biking",   "cycling",    "lifting", "strength",
                "crossfit", "soccer",  "tennis",   "basketball", "practice"}),
      category(
          "studyKeywords", 2,
          {"class", "lecture", "seminar", "workshop", "webinar", "course", "study session",
           "study group", "review session", "office hours", "tutoring", "exam prep", "revision"}),
  };
  return all;
}

std::span<const std::string_view> excludedPhrases() {
  return exclusions;
}

std::int64_t score(const EventSearchHit& event) {
  const std::string text = Platform::Text::lowercased(event.title) + " " +
                           Platform::Text::lowercased(event.notes) + " " +
                           Platform::Text::lowercased(event.location.value_or(""));
  // Matches inside words too: "date" is found in "update" and "run" in "brunch", which matters
  // when choosing new keywords. An empty string would be found in every text, so it is refused.
  const auto holds = [&text](std::string_view part) {
    return !part.empty() && text.find(part) != std::string::npos;
  };
  if (std::ranges::any_of(exclusions, holds))
    return 0;
  std::int64_t total = 0;
  // With English keywords, "Dentist appointment" at "Main Street" for an hour, without notes or
  // tags, gets 8 for meeting, though two keywords match, and 6 for health, then 1 for the location
  // and 1 for the length: 16.
  for (const auto& each : categories()) {
    if (std::ranges::any_of(each.keywords, holds))
      total += each.weight;
  }
  if (event.location && !event.location->empty())
    total += 1;
  if (!event.tags.empty())
    total += 1;
  if (event.endDate.timeIntervalSinceReferenceDate() -
          event.startDate.timeIntervalSinceReferenceDate() >=
      2700.0) {
    total += 1;
  }
  // The weights add up to 42 and the extras to 3, so the cap starts to cut only once a weight is
  // raised or a category added.
  return std::min<std::int64_t>(total, 45);
}

}  // namespace Vorna::EventScoringConfig
