#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Feature/FeatureTest.hpp"

namespace Vorna {
namespace {

const Platform::Date t0(750'000'000);

ZelCore::Event event(std::string id, std::string eventID, double startHours, double endHours = 1) {
  ZelCore::Event e;
  e.id = std::move(id);
  e.eventID = std::move(eventID);
  e.source = ZelCore::CalendarSource::appleCalendar();
  e.startDate = t0.addingTimeInterval(startHours * 3600);
  e.endDate = t0.addingTimeInterval((startHours + endHours) * 3600);
  return e;
}

std::vector<std::string> ids(const std::vector<ZelCore::Event>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.id);
  return out;
}

TEST(EventCacheManager, TheJoinKeepsOneEventPerOccurrenceInTimeOrder) {
  struct Row {
    const char* name;
    std::vector<ZelCore::Event> given, cached;
    std::vector<std::string> expected;
  };
  const std::vector<Row> rows{
      {"by start, then end, then provider id", {event("c", "z", 2), event("b", "y", 1, 2), event("a", "x", 1, 1),
                                                 event("d", "w", 1, 1)},
       {}, {"d", "a", "b", "c"}},
      {"a repeated occurrence: the first stays", {event("first", "x", 1), event("again", "x", 1)}, {}, {"first"}},
      {"nothing given: the cache as it is", {}, {event("late", "y", 5), event("early", "x", 1)}, {"late", "early"}},
      {"the cache adds its other occurrences", {event("held", "x", 3)},
       {event("cachedSame", "x", 3), event("cachedOther", "y", 1)}, {"cachedOther", "held"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ids(EventCacheManager::join(row.given, row.cached)), row.expected);
  }
}

struct EventCacheManagerTest : Platform::FeatureTest {};

TEST_F(EventCacheManagerTest, TheCacheHoldsNothingYetSoTheJoinIsTheGivenEvents) {
  const auto cache = EventCacheManagerKey::testValue();
  const auto joined = loop.runToCompletion(cache->cachedEvents({event("b", "y", 2), event("a", "x", 1)}));
  EXPECT_EQ(ids(joined), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace Vorna
