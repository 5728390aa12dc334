/*
 * Checks the records of completed tasks per day and the day summaries, with their JSON forms. The
 * history tests build records around one fixed noon and normalize them in the UTC calendar, so the
 * grouping into days does not hang on the current time. The decoding tests pair a full round trip
 * with inputs that lack keys or hold the wrong type, to separate what has a default from what must
 * be present.
 */
#include <gtest/gtest.h>

#include "app/Sources/Data/Models/DailyProgressHistoryPolicy.hpp"
#include "app/Sources/Data/Models/DaySummary.hpp"
#include "platform/Base/Json.hpp"

using Platform::Calendar;
using Platform::Date;
using Platform::Json;
using Platform::parseJson;
using Vorna::DailyProgress;
using Vorna::DailyProgressHistoryPolicy;
using Vorna::DayEvent;
using Vorna::DaySummary;

namespace {
// Noon on 2024-03-10 in UTC, and the day arithmetic of the UTC calendar.
const Date noon = Date::fromTimeIntervalSince1970(1710072000.0);
const Calendar& utc() { return Calendar::gregorianUTC(); }
// Steps by calendar days from the start of the fixed day: 0 gives midnight on 10 March 2024 and -1
// midnight on 9 March.
Date dayStart(int offset) { return *utc().dateByAdding(Platform::CalendarComponent::day, offset, utc().startOfDay(noon)); }
}  // namespace

TEST(DailyProgressHistoryPolicy, clampsDays) {
  // The range is 1 to 366, with both ends tested: zero and negative counts become 1, and 400
  // becomes 366.
  const std::pair<std::int64_t, std::int64_t> cases[] = {{-5, 1}, {0, 1}, {1, 1}, {30, 30}, {366, 366}, {400, 366}};
  for (const auto& [days, expected] : cases) EXPECT_EQ(DailyProgressHistoryPolicy::clampedDays(days), expected) << days;
  EXPECT_EQ(DailyProgressHistoryPolicy::maxEntries, 366);
}

TEST(DailyProgressHistoryPolicy, keepsTheLastRecordOfEachDayNewestFirst) {
  // Stored records keep their dates as read, so they can sit in the middle of a day.
  auto stored = [](const char* id, Date date, std::int64_t count) {
    // Built by decoding because the constructor moves a date to the start of its day, which would
    // make the morning and evening records equal in time.
    return DailyProgress::decode(Json{{"id", id}, {"date", date.timeIntervalSinceReferenceDate()}, {"tasksCompleted", count}});
  };
  const DailyProgress morning = stored("a", dayStart(0).addingTimeInterval(9 * 3600), 2);
  const DailyProgress evening = stored("b", dayStart(0).addingTimeInterval(17 * 3600), 5);
  const DailyProgress yesterday = stored("c", dayStart(-1).addingTimeInterval(3600), 1);
  EXPECT_EQ(morning.date, dayStart(0).addingTimeInterval(9 * 3600));  // decoding keeps the date

  // The input runs from oldest to newest and the result the other way round. Morning (9:00, 2
  // tasks) and evening (17:00, 5 tasks) share a day, so the evening record alone stays and the
  // counts are not added up.
  const auto history = DailyProgressHistoryPolicy::normalized({yesterday, morning, evening}, utc());
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].id, "b");
  EXPECT_EQ(history[0].tasksCompleted, 5);
  EXPECT_EQ(utc().startOfDay(history[0].date), dayStart(0));
  EXPECT_EQ(history[1].id, "c");
  EXPECT_TRUE(DailyProgressHistoryPolicy::normalized({}, utc()).empty());
}

TEST(DailyProgressHistoryPolicy, keepsTheNewest366Days) {
  std::vector<DailyProgress> history;
  // The count equals the record's age in days, so it identifies the day: ages 0 to 365 stay, and
  // the 34 older ones are dropped.
  for (int day = 0; day < 400; ++day) history.emplace_back(dayStart(-day), day);
  const auto normalized = DailyProgressHistoryPolicy::normalized(history, utc());
  ASSERT_EQ(normalized.size(), 366u);
  EXPECT_EQ(normalized.front().tasksCompleted, 0);
  EXPECT_EQ(normalized.back().tasksCompleted, 365);
  // Strictly greater, so a day appearing twice would fail as well as a wrong order.
  for (std::size_t i = 1; i < normalized.size(); ++i) EXPECT_GT(normalized[i - 1].date, normalized[i].date);
}

TEST(DailyProgress, roundTripsAndRequiresEveryKey) {
  const DailyProgress progress("id-1", noon, 4);
  // The constructor uses the current calendar, not UTC, so the expected value must be worked out
  // with the same one.
  EXPECT_EQ(progress.date, Calendar::current().startOfDay(noon));
  EXPECT_EQ(DailyProgress::decode(progress.toJson()), progress);
  for (const char* key : {"id", "date", "tasksCompleted"}) {
    SCOPED_TRACE(key);
    Json missing = progress.toJson();
    missing.erase(key);
    EXPECT_THROW(DailyProgress::decode(missing), Platform::JsonError);
  }
  Json mistyped = progress.toJson();
  // A number written as text is refused rather than converted.
  mistyped["tasksCompleted"] = "4";
  EXPECT_THROW(DailyProgress::decode(mistyped), Platform::JsonError);
}

TEST(DaySummary, roundTripsAndReadsItsDefaults) {
  // One list of events is filled and the other is present but empty, so the round trip covers both
  // forms.
  const DaySummary full{Date(9.0), "s", "Morning!", "On this day...",
                        std::vector<DayEvent>{{"e", "Launch", "It flew.", "🚀", false}}, true,
                        std::vector<DayEvent>{}, "u", false};
  EXPECT_EQ(DaySummary::decode(full.toJson()), full);

  const Date before = Date::now();
  // The null greeting reads as absent. The id, missing here, becomes a new UUID, and a summary
  // without the seen key counts as seen.
  const DaySummary bare = DaySummary::decode(parseJson(R"({"onThisDay":"x","greeting":null})"));
  EXPECT_TRUE(Platform::UUID::fromString(bare.id));
  EXPECT_GE(bare.creationDate, before);
  EXPECT_FALSE(bare.greeting);
  EXPECT_FALSE(bare.importantEvents);
  EXPECT_FALSE(bare.upcoming);
  EXPECT_TRUE(bare.seen);
  EXPECT_EQ(bare.userID, "");
  EXPECT_FALSE(bare.isEncrypted);
  std::vector<std::string> keys;
  const Json written = bare.toJson();
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  // Optional values that are absent write no key at all, not a null, while the defaults that were
  // filled in are written out.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "creationDate", "onThisDay", "seen", "userID", "isEncrypted"}));

  const struct {
    const char* what;
    const char* json;
  } failures[] = {
      {"no onThisDay", R"({"seen":true})"},
      {"event without title", R"({"onThisDay":"x","upcoming":[{"description":"d"}]})"},
      {"event without description", R"({"onThisDay":"x","importantEvents":[{"title":"t"}]})"},
      {"seen as text", R"({"onThisDay":"x","seen":"yes"})"},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(DaySummary::decode(parseJson(c.json)), Platform::JsonError);
  }
}

TEST(DayEvent, aMissingIdIsFreshAtEachReading) {
  const Json json = parseJson(R"({"title":"t","description":"d"})");
  const DayEvent first = DayEvent::decode(json);
  // Title and description are the same in both readings, so the new id alone makes the events
  // unequal. Code that compares events read from such data must decode once and keep the result.
  EXPECT_NE(first, DayEvent::decode(json));
  EXPECT_FALSE(first.emoji);
  EXPECT_FALSE(first.isEncrypted);
  EXPECT_FALSE(first.toJson().contains("emoji"));
}
