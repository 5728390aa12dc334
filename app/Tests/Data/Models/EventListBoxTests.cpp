/*
 * Checks that EventListBox acts as a plain value although its copies share their events: a change
 * through one copy leaves the others alone, and equality compares the events in order, whoever
 * holds them. The tests build short lists from events that differ only in their ids.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Sources/Data/Models/EventListBox.hpp"

namespace Vorna {
namespace {

using ZelCore::Event;

Event event(const std::string& id) {
  Event out;
  // The other fields keep their defaults, so two events made from the same id compare equal.
  out.id = out.eventID = id;
  return out;
}

std::vector<std::string> ids(const EventListBox& list) {
  std::vector<std::string> out;
  for (const Event& e : list) out.push_back(e.id);
  return out;
}

// A change made through one copy never shows in another: every way of changing a copy that shares
// its events with others.
TEST(EventListBox, AChangedCopyLeavesTheOthersAsTheyWere) {
  const EventListBox original{event("a"), event("b")};
  struct Row {
    const char* name;
    void (*change)(EventListBox&);
    std::vector<std::string> after;
  };
  // The emplace_back row writes through the returned reference, so that element must already
  // belong to the copy's own events.
  const Row rows[] = {
      {"push_back", [](EventListBox& l) { l.push_back(event("c")); }, {"a", "b", "c"}},
      {"emplace_back", [](EventListBox& l) { l.emplace_back().id = "c"; }, {"a", "b", "c"}},
      {"clear", [](EventListBox& l) { l.clear(); }, {}},
      {"assigned", [](EventListBox& l) { l = {event("z")}; }, {"z"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EventListBox copy = original;
    // Without sharing at this point the row would prove nothing about the change staying private.
    ASSERT_TRUE(copy.sharesEventsWith(original));
    row.change(copy);
    EXPECT_EQ(ids(copy), row.after);
    EXPECT_EQ(ids(original), (std::vector<std::string>{"a", "b"}));
  }
}

TEST(EventListBox, EqualByTheEventsNotByTheirHolder) {
  const EventListBox a{event("a"), event("b")};
  const EventListBox sameEvents{event("a"), event("b")};
  const EventListBox reordered{event("b"), event("a")};
  // Separate holders first, so the equality below cannot come from shared storage.
  EXPECT_FALSE(a.sharesEventsWith(sameEvents));
  EXPECT_EQ(a, sameEvents);
  EXPECT_NE(a, reordered);
  EXPECT_EQ(a, (std::vector<Event>{event("a"), event("b")}));
  EXPECT_EQ(EventListBox{}, EventListBox(std::vector<Event>{}));
  EXPECT_TRUE(EventListBox{}.empty());
  EXPECT_EQ(a.size(), 2U);
  EXPECT_EQ(a[1].id, "b");
}

}  // namespace
}  // namespace Vorna
