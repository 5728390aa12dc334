/*
 * Drives SearchBarFeature through a test store whose clock the tests advance. A text change starts
 * a 250 ms wait; the search then runs and its list arrives as SuggestionsLoaded, which a test
 * compares with the list LocalSearch builds from the same tasks and events. Tasks, events, the
 * selection and the bar's visibility live in shared keys, so a test sets them before it makes the
 * store, or changes them midway to see which values the search uses. The last test covers the
 * other end, where a chosen suggestion becomes the selection and the bar closes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventSearchIndex.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"
#include "app/Sources/Search/LocalSearch.hpp"
#include "app/Sources/Search/SearchBarFeature.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Feature/FeatureTest.hpp"

namespace Vorna {
namespace {

using namespace std::chrono_literals;
using F = SearchBarFeature;
using State = F::State;
using ZelCore::TaskDo;

// Records the days the search asks the calendars to load.
struct RecordingCalendarControl final : AppleCalendarControl {
  mutable std::vector<std::string> calls;
  RecordingCalendarControl() : AppleCalendarControl(false) {}
  void refreshDisplayedEvents(std::vector<Platform::Date> dates, Platform::TaskPriority priority,
                              double interval) const override {
    // Writes the request down and does not call the base, so no calendar is read. It takes the
    // first date, so the list must not be empty.
    calls.push_back(fmt::format("{} dates from {}, {}, every {}s", dates.size(), dates.front().timeIntervalSinceReferenceDate(),
                                priority == Platform::TaskPriority::userInitiated ? "user-initiated" : "other", interval));
  }
};

TaskDo task(std::string id, std::string title, std::string notes = "") {
  TaskDo::Fields f;
  f.id = std::move(id);
  f.title = std::move(title);
  f.notes = std::move(notes);
  f.projectID = "inbox";
  f.sectionID = "inbox";
  return TaskDo(std::move(f));
}

ZelCore::Event event(std::string id, std::string eventID, Platform::Date start, std::string title) {
  ZelCore::Event e;
  e.id = std::move(id);
  e.eventID = std::move(eventID);
  e.title = std::move(title);
  e.source = ZelCore::CalendarSource::appleCalendar();
  e.startDate = start;
  e.endDate = start.addingTimeInterval(1800);
  return e;
}

struct SearchBarFeatureTest : Platform::FeatureTest {
  // One recorder for every store made by bar, so a test with several stores must clear its calls
  // in between.
  std::shared_ptr<RecordingCalendarControl> calendars = std::make_shared<RecordingCalendarControl>();
  // The event search finds every event whose title holds the query, in list order.
  EventSearchKey::Value eventSearch = [](const std::vector<ZelCore::Event>& events, const auto&,
                                         const EventSearchOptions& options) {
    std::vector<EventSearchHit> hits;
    for (const auto& e : events) {
      // find minds case: "pay" does not match "Pay day", so a test that wants that event types the
      // capital. The score is fixed at 20.
      if (e.title.find(options.query) != std::string::npos) {
        hits.push_back({.id = e.id, .title = e.title, .startDate = e.startDate, .calendarTitle = "Calendar", .score = 20});
      }
    }
    return hits;
  };
  const Platform::Date now = pinnedDate;

  // The texts are chosen for "pay": T1 has it in the title, T2 in the notes, and T3 not at all.
  // The locale is pinned because comparing titles and ignoring case can depend on it.
  SearchBarFeatureTest() {
    Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
    Platform::Shared(SharedKeys::allTasks)
        .set(Platform::IdentifiedArray<TaskDo>{task("T1", "Pay rent"), task("T2", "Call mom", "ask to pay back"),
                                               task("T3", "Paint fence")});
  }
  // The locale is process-wide and would otherwise leak into later tests.
  ~SearchBarFeatureTest() override { Platform::Locale::setProcessDefault(std::nullopt); }

  Platform::TestStore<F> bar() {
    return testStore<F>(State{}, [this](Platform::DependencyValues& deps) {
      deps.set<EventSearchKey>(eventSearch);
      deps.set<AppleCalendarControlKey>(calendars);
    });
  }
  // What the bar lists for the query over the keys' values now, by the plain searches.
  std::vector<SearchSuggestion> expected(const std::string& query) const {
    // Reads the keys when it is called, so a test that changes them midway must call it at the
    // point whose values the search should use. The event search is the same lambda the bar gets,
    // and the task search is the plain function.
    const LocalSearch::Searches searches{
        .events = eventSearch,
        .tasks = [](const auto& tasks, const auto& projects, const auto& options, Platform::Date at,
                    const Platform::Locale& locale) {
          return TaskUtils::searchTasks(tasks.elements(), projects, options, at, locale);
        }};
    return LocalSearch::buildSuggestions(query, Platform::Shared(SharedKeys::allEvents).value().elements(), {},
                                         Platform::Shared(SharedKeys::allTasks).value(), {}, now,
                                         Platform::Locale("en_US"), searches);
  }
};

TEST_F(SearchBarFeatureTest, ABurstOfTypingSearchesOnceForTheWholeText250MsAfterTheLastKey) {
  auto store = bar();
  store.send(F::SearchTextChanged{"p"}, [](State& s) { s.searchText = "p"; });
  store.advance(100ms);
  store.send(F::SearchTextChanged{"pa"}, [](State& s) { s.searchText = "pa"; });
  store.advance(100ms);
  store.send(F::SearchTextChanged{" pay"}, [](State& s) { s.searchText = " pay"; });
  // The last key came at 200 ms, so the search is due at 450 ms. This step stops at 449 and the
  // next one reaches it; had the wait not restarted, the first key's search would have come at
  // 250.
  store.advance(249ms);
  store.advance(1ms);
  // Asked without the leading space: the state keeps the text as typed, but the search trims it.
  const auto found = expected("pay");
  ASSERT_EQ(found.size(), 2U);  // the title first, then the notes
  store.receive(F::SuggestionsLoaded{found}, [&](State& s) { s.suggestions = found; });
  EXPECT_EQ(store.state().suggestions[0].id, "T1");
  EXPECT_TRUE(store.state().suggestions[1].highlightedSnippet.has_value());
}

TEST_F(SearchBarFeatureTest, AnEmptiedOrBlankTextClearsAtOnceAndNoLateResultArrives) {
  struct Row {
    const char* name;
    std::string second;
  };
  for (const Row& row : std::vector<Row>{{"deleted during the wait", ""}, {"spaces and newlines", " \n\t "}}) {
    SCOPED_TRACE(row.name);
    auto store = bar();
    store.send(F::SearchTextChanged{"pay"}, [](State& s) { s.searchText = "pay"; });
    store.advance(300ms);
    const auto found = expected("pay");
    store.receive(F::SuggestionsLoaded{found}, [&](State& s) { s.suggestions = found; });
    store.send(F::SearchTextChanged{"pai"}, [](State& s) { s.searchText = "pai"; });
    store.advance(100ms);
    store.send(F::SearchTextChanged{row.second}, [&](State& s) {
      s.searchText = row.second;
      // Cleared in the same action as the text, without the 250 ms wait.
      s.suggestions.clear();
    });
    // The wait for "pai" had 150 ms left; a second goes well past it, and no list may arrive.
    store.advance(1s);
    store.finish();
  }
}

TEST_F(SearchBarFeatureTest, ClosingDuringTheWaitAppliesNothing) {
  Platform::Shared(SharedKeys::showSearchBar).set(true);
  auto store = bar();
  store.send(F::SearchTextChanged{"pay"}, [](State& s) { s.searchText = "pay"; });
  store.advance(100ms);
  store.send(F::ExitCommand{}, [](State& s) { s.showSearchBar.set(false); });
  store.send(F::OnDisappear{});
  store.advance(1s);
}

TEST_F(SearchBarFeatureTest, TheSearchSeesTheKeysAsTheyWereWhenTheTextChanged) {
  auto store = bar();
  // Built before T4 is added, so it is the list for the keys as they stand at the text change.
  const auto found = expected("pay");
  store.send(F::SearchTextChanged{"pay"}, [](State& s) { s.searchText = "pay"; });
  Platform::Shared(SharedKeys::allTasks).upsert(task("T4", "Pay taxes"));  // during the wait
  store.advance(250ms);
  store.receive(F::SuggestionsLoaded{found}, [&](State& s) {
    // The state follows the shared key and now holds T4, while the list comes from the tasks as
    // they were at the text change and lacks it.
    s.allTasks.upsert(task("T4", "Pay taxes"));
    s.suggestions = found;
  });
  EXPECT_EQ(store.state().suggestions.size(), 2U);
}

TEST_F(SearchBarFeatureTest, EventsComeFromTheEventSearchWithTheirWholeEvent) {
  Platform::Shared(SharedKeys::allEvents)
      .set(Platform::IdentifiedArray<ZelCore::Event>{event("E1", "ev1", now, "Pay day"), event("E2", "ev2", now, "Lunch")});
  auto store = bar();
  store.send(F::SearchTextChanged{"Pay"}, [](State& s) { s.searchText = "Pay"; });
  store.advance(250ms);
  const auto found = expected("Pay");
  store.receive(F::SuggestionsLoaded{found}, [&](State& s) { s.suggestions = found; });
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0].kind, SearchSuggestion::Kind::event);
  EXPECT_EQ(found[0].event->title, "Pay day");
}

TEST_F(SearchBarFeatureTest, TheOwnEventSearchRunsThroughTheIndexOverEventsJoinedOncePerChange) {
  Platform::Shared(SharedKeys::allEvents)
      .set(Platform::IdentifiedArray<ZelCore::Event>{event("E1", "ev1", now, "Weekly sync"),
                                                     event("E2", "ev2", now.addingTimeInterval(3600), "Sync notes")});
  // Kept by the test as well, to look at the joined list inside it. EventSearchKey is left unset
  // here, so the feature's own event search runs.
  const auto index = std::make_shared<EventSearchIndex>();
  auto store = testStore<F>(State{}, [&](Platform::DependencyValues& deps) {
    deps.set<EventSearchIndexKey>(index);
    deps.set<AppleCalendarControlKey>(calendars);
  });
  // What the bar lists by the plain event search over the key's events now.
  const auto plain = [&](const std::string& query) {
    // Searches without the index, so equal lists show that the index gives the same results as a
    // plain search.
    const LocalSearch::Searches searches{
        .events = [&](const auto& events, const auto& lists, const EventSearchOptions& options) {
          return EventUtils::searchEvents(events, lists, options, now, Platform::Locale("en_US"));
        },
        .tasks = [](const auto& tasks, const auto& projects, const auto& options, Platform::Date at,
                    const Platform::Locale& locale) {
          return TaskUtils::searchTasks(tasks.elements(), projects, options, at, locale);
        }};
    return LocalSearch::buildSuggestions(query, Platform::Shared(SharedKeys::allEvents).value().elements(), {},
                                         Platform::Shared(SharedKeys::allTasks).value(), {}, now,
                                         Platform::Locale("en_US"), searches);
  };
  const auto revision = [] { return Platform::Shared(SharedKeys::allEvents).value().revision(); };

  store.send(F::SearchTextChanged{"syn"}, [](State& s) { s.searchText = "syn"; });
  store.advance(250ms);
  const auto first = plain("syn");
  ASSERT_EQ(first.size(), 2U);
  store.receive(F::SuggestionsLoaded{first}, [&](State& s) { s.suggestions = first; });
  const auto joined = index->joinedEvents(revision());
  // Needed for the comparison below: if both were null, they would count as the same list.
  ASSERT_NE(joined, nullptr);

  store.send(F::SearchTextChanged{"sync"}, [](State& s) { s.searchText = "sync"; });
  store.advance(250ms);
  const auto second = plain("sync");
  store.receive(F::SuggestionsLoaded{second}, [&](State& s) { s.suggestions = second; });
  EXPECT_EQ(index->joinedEvents(revision()), joined);  // the same list: not joined again

  const auto added = event("E3", "ev3", now, "Sync review");
  Platform::Shared(SharedKeys::allEvents).upsert(added);
  store.send(F::SearchTextChanged{"sync r"}, [&](State& s) {
    s.allEvents.upsert(added);
    s.searchText = "sync r";
  });
  store.advance(250ms);
  const auto third = plain("sync r");
  store.receive(F::SuggestionsLoaded{third}, [&](State& s) { s.suggestions = third; });
  const auto rejoined = index->joinedEvents(revision());
  ASSERT_NE(rejoined, nullptr);
  EXPECT_NE(rejoined, joined);
  EXPECT_EQ(rejoined->size(), 3U);

  // Opening the bar again joins afresh.
  store.send(F::Task{});
  // The list for "sync r" is still shown, so no new search follows; finishing lets the fresh join
  // complete before the index is read.
  store.finish();
  // Differing from the old list is not enough, as null would also differ; the next line rules that
  // out.
  EXPECT_NE(index->joinedEvents(revision()), rejoined);
  EXPECT_NE(index->joinedEvents(revision()), nullptr);
}

TEST_F(SearchBarFeatureTest, ShownAgainWithATextAndNoListItSearchesIt) {
  State start;
  // A text and an empty list: opening alone must start the search, after the usual 250 ms wait.
  start.searchText = "paint";
  auto store = testStore<F>(std::move(start), [this](Platform::DependencyValues& deps) {
    deps.set<EventSearchKey>(eventSearch);
  });
  store.send(F::Task{});
  store.advance(250ms);
  const auto found = expected("paint");
  store.receive(F::SuggestionsLoaded{found}, [&](State& s) { s.suggestions = found; });
  // With a list, or without a text, it only readies the table.
  store.send(F::Task{});
  // Ends with no further SuggestionsLoaded, since the list from the first opening is still there.
  store.finish();
  auto empty = bar();
  empty.send(F::Task{});
}

TEST_F(SearchBarFeatureTest, ChoosingASuggestionSelectsItAndClosesTheBar) {
  const auto held = event("E1", "ev1", now, "Standup");
  Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{held});
  // E9 and T9 are leftovers for the first row to replace; each later row inherits the selection of
  // the one before. Choosing a task clears the events, and choosing an event clears the task.
  Platform::Shared(SharedKeys::selectedEvents).set({"E9"});
  Platform::Shared(SharedKeys::selectedTask).set("T9");
  Platform::Shared(SharedKeys::showSearchBar).set(true);
  const auto eventSuggestion = [](std::string id, std::optional<ZelCore::Event> e) {
    SearchSuggestion s;
    s.id = std::move(id);
    s.kind = SearchSuggestion::Kind::event;
    s.event = std::move(e);
    return s;
  };
  SearchSuggestion taskSuggestion;
  taskSuggestion.id = "T1";
  struct Row {
    const char* name;
    SearchSuggestion chosen;
    std::optional<std::string> task;
    std::vector<std::string> events;
    std::vector<std::string> calendarCalls;
  };
  // Same eventID and start as held but another id, so the selection must be E1, the id under which
  // allEvents has it.
  const auto fetchedAgain = event("E1-new-key", "ev1", now, "Standup");
  // A day later and not in allEvents, so its id is selected as it is and the calendar is asked to
  // load that one day.
  const auto onlyCached = event("C1", "cached", now.addingTimeInterval(86'400), "Standup");
  const std::vector<Row> rows{
      {"a task", taskSuggestion, "T1", {}, {}},
      {"an event held as it is", eventSuggestion("E1", held), std::nullopt, {"E1"}, {}},
      {"an event held under another key", eventSuggestion("E1-new-key", fetchedAgain), std::nullopt, {"E1"}, {}},
      {"an event without its event", eventSuggestion("X", std::nullopt), std::nullopt, {"X"}, {}},
      {"an event only in the disk cache", eventSuggestion("C1", onlyCached), std::nullopt, {"C1"},
       {fmt::format("1 dates from {}, user-initiated, every 0s", onlyCached.startDate.timeIntervalSinceReferenceDate())}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The recorder and the shared keys outlive the store of the row before, which also closed the
    // bar.
    calendars->calls.clear();
    Platform::Shared(SharedKeys::showSearchBar).set(true);
    auto store = bar();
    store.send(F::SuggestionSelected{row.chosen}, [&](State& s) {
      s.selectedTask.set(row.task);
      s.selectedEvents.set(row.events);
      s.showSearchBar.set(false);
    });
    store.finish();
    EXPECT_EQ(calendars->calls, row.calendarCalls);
    // Choosing writes nothing to the events: the one that was only cached is not added.
    EXPECT_EQ(Platform::Shared(SharedKeys::allEvents).value(), Platform::IdentifiedArray<ZelCore::Event>{held});
  }
}

}  // namespace
}  // namespace Vorna
