/*
 * Feeds lists of provider-neutral field changes through the two converters, one for Google and one
 * for the local calendar store, and compares each resulting list as a whole. Since vectors are
 * compared, a row fixes the order and number of the converted fields as well as their values. A
 * change that one provider doesn't take has to be missing from that provider's list, not present
 * with an empty value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarEventField.hpp"

namespace Vorna {
namespace {

using F = CalendarEventField;
using G = GoogleCalendarEventField;
using K = EKEventField;

TEST(CalendarEventField, ConvertsToEachProvidersChanges) {
  // The two instants differ by 3,600 s, so a converter that swapped start and end would fail the
  // first row.
  const Platform::Date start(800'000'000), end(800'003'600);
  const ZelCore::Participant ann(std::nullopt, std::nullopt, "Ann", "ann@example.com", false,
                                 ZelCore::ResponseStatus::needsAction);
  struct Row {
    const char* name;
    std::vector<F> fields;
    std::vector<G> google;
    std::vector<K> local;
  };
  // The input lists EndDate before StartDate on purpose: a converter that sorted or regrouped
  // fields would break the first row. In the calendar row the Google list is empty, and in the
  // status row the local one is.
  const std::vector<Row> rows{
      {"title, notes, times and all-day keep their order",
       {{F::EndDate{end}}, {F::Summary{"Standup"}}, {F::Description{"Notes"}}, {F::IsAllDay{true}}, {F::StartDate{start}}},
       {{G::EndDate{end}}, {G::Summary{"Standup"}}, {G::Description{"Notes"}}, {G::IsAllDay{true}}, {G::StartDate{start}}},
       {{K::EndDate{end}}, {K::Title{"Standup"}}, {K::Notes{"Notes"}}, {K::IsAllDay{true}}, {K::StartDate{start}}}},
      {"a calendar change is the local store's only", {{F::CalendarID{"work"}}}, {}, {{K::CalendarID{"work"}}}},
      {"repeat rules reach both", {{F::Recurrence{{"RRULE:FREQ=DAILY"}}}}, {{G::Recurrence{{"RRULE:FREQ=DAILY"}}}},
       {{K::Recurrence{{"RRULE:FREQ=DAILY"}}}}},
      {"status, own answer and kind are Google's only",
       {{F::Status{"tentative"}},
        {F::AttendeeResponseStatus{ZelCore::ResponseStatus::declined}},
        {F::StatusEventProperties{ZelCore::EventType::focusTime, ZelCore::EventAutoDeclineMode::declineAllConflictingInvitations}}},
       {{G::Status{"tentative"}},
        {G::AttendeeResponseStatus{ZelCore::ResponseStatus::declined}},
        {G::StatusEventProperties{ZelCore::EventType::focusTime, ZelCore::EventAutoDeclineMode::declineAllConflictingInvitations}}},
       {}},
      {"an empty location stays an empty text", {{F::Location{""}}}, {{G::Location{""}}},
       {{K::Location{std::optional<std::string>("")}}}},
      {"no meeting link clears the URL", {{F::ConferenceLink{std::nullopt}}}, {{G::ConferenceLink{std::nullopt}}},
       {{K::Url{std::nullopt}}}},
      {"a meeting link becomes the URL", {{F::ConferenceLink{"https://meet.example.com/a"}}},
       {{G::ConferenceLink{"https://meet.example.com/a"}}}, {{K::Url{"https://meet.example.com/a"}}}},
      {"attendees reach both", {{F::Attendees{{ann}}}}, {{G::Attendees{{ann}}}}, {{K::Attendees{{ann}}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both converters read the same input, and EXPECT lets the second run even when the first
    // disagrees.
    EXPECT_EQ(F::googleFields(row.fields), row.google);
    EXPECT_EQ(F::eventKitFields(row.fields), row.local);
  }
}

}  // namespace
}  // namespace Vorna
