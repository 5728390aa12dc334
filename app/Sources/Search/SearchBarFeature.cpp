#include "app/Sources/Search/SearchBarFeature.hpp"

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventSearchIndex.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Search/LocalSearch.hpp"
#include "app/Sources/Search/TaskSearchIndex.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Feature/Feature.hpp"

namespace Vorna {

namespace {

using Action = SearchBarFeature::Action;
using BarEffect = SearchBarFeature::Effect;
using BarSend = Platform::Send<Action>;
using Platform::IdentifiedArray;

// The whole build, on a task of its own: both searches, the mapping and the order. Everything it
// reads is passed in.
Platform::Async<std::vector<SearchSuggestion>> buildInBackground(
    std::string query, EventSearchIndex::Events events, IdentifiedArray<ZelCore::UserCalendar> calendars,
    IdentifiedArray<ZelCore::TaskDo> tasks, IdentifiedArray<ZelCore::Project> projects, Platform::Date now,
    Platform::Locale locale, LocalSearch::Searches searches) {
  co_return LocalSearch::buildSuggestions(query, *events, calendars, tasks, projects, now, locale, searches);
}

// "allEvents" joined with the disk cache: the list kept for this revision of the key, else joined
// now and kept, with its texts folded for the index (off the main actor: effects run on the pool).
Platform::Async<EventSearchIndex::Events> joinedEvents(IdentifiedArray<ZelCore::Event> events) {
  const auto index = Platform::Dependency<EventSearchIndexKey>{}();
  if (auto kept = index->joinedEvents(events.revision())) co_return kept;
  const auto cache = Platform::Dependency<EventCacheManagerKey>{}();
  auto joining = cache->cachedEvents(events.elements());
  std::vector<ZelCore::Event> joined = co_await std::move(joining);
  auto shared = std::make_shared<const std::vector<ZelCore::Event>>(std::move(joined));
  index->keepJoinedEvents(events.revision(), shared);
  co_return shared;
}

// Every awaited call is made into a named local first: g++ 12 mishandles temporaries inside a
// co_await expression.
Platform::Async<void> searchEffect(BarSend send, std::string query, IdentifiedArray<ZelCore::Event> events,
                                   IdentifiedArray<ZelCore::TaskDo> tasks, IdentifiedArray<ZelCore::Project> projects,
                                   IdentifiedArray<ZelCore::UserCalendar> calendars) {
  auto joining = joinedEvents(std::move(events));
  EventSearchIndex::Events joined = co_await std::move(joining);
  const auto index = Platform::Dependency<TaskSearchIndexKey>{}();
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  const Platform::Locale locale = Platform::Locale::current();
  // The program's own event search is asked through its index, which gives exactly its hits; a
  // search put in its place is asked as it is.
  EventSearchKey::Value eventSearch = Platform::Dependency<EventSearchKey>{}();
  if (EventSearchKey::isOwnSearch(eventSearch)) {
    eventSearch = [eventIndex = Platform::Dependency<EventSearchIndexKey>{}(), now, locale](
                      const auto& list, const auto& lists, const EventSearchOptions& options) {
      return eventIndex->search(list, lists, options, now, locale);
    };
  }
  LocalSearch::Searches searches{
      .events = std::move(eventSearch),
      .tasks = [index](const auto& t, const auto& p, const auto& options, Platform::Date at,
                       const Platform::Locale& taskLocale) { return index->search(t, p, options, at, taskLocale); }};
  // Detached: a newer keystroke cancels this effect, not the build, whose result is then dropped.
  auto build = Platform::spawn(buildInBackground(std::move(query), std::move(joined), std::move(calendars),
                                                 std::move(tasks), std::move(projects), now, locale,
                                                 std::move(searches)),
                               Platform::TaskPriority::userInitiated);
  auto building = build.value();
  std::vector<SearchSuggestion> suggestions = co_await std::move(building);
  auto delivering = send(SearchBarFeature::SuggestionsLoaded{std::move(suggestions)});
  co_await std::move(delivering);
}

// The bar opened: the task table is readied, and the events are joined with the cache afresh (it
// may have changed while the bar was closed) and folded.
Platform::Async<void> prepareEffect(BarSend, IdentifiedArray<ZelCore::TaskDo> tasks,
                                    IdentifiedArray<ZelCore::Event> events) {
  const auto index = Platform::Dependency<TaskSearchIndexKey>{}();
  index->prepare(tasks, Platform::Locale::current());
  Platform::Dependency<EventSearchIndexKey>{}()->forgetJoinedEvents();
  auto joining = joinedEvents(std::move(events));
  co_await std::move(joining);
}

Platform::Async<void> loadDayEffect(BarSend, Platform::Date start) {
  Platform::Dependency<AppleCalendarControlKey>{}()->refreshDisplayedEvents({start}, Platform::TaskPriority::userInitiated,
                                                                            0);
  co_return;
}

BarEffect scheduleSearch(SearchBarFeature::State& state, const std::string& text) {
  const std::string query = Platform::Text::trimmingWhitespaceAndNewlines(text);
  if (query.empty()) {
    state.suggestions.clear();
    return BarEffect::cancel(SearchBarFeature::CancelID::search);
  }
  // The copy is taken now (shared storage, nothing is copied until the keys change): what
  // changes during the wait is not seen by this search.
  return BarEffect::run(searchEffect, query, state.allEvents.value(), state.allTasks.value(),
                     state.allProjects.value(), state.allCalendars.value())
      .debounce(SearchBarFeature::CancelID::search, SearchBarFeature::searchDelay);
}

BarEffect select(SearchBarFeature::State& state, const SearchSuggestion& suggestion) {
  BarEffect effect;
  if (suggestion.kind == SearchSuggestion::Kind::task) {
    state.selectedEvents.set({});
    state.selectedTask.set(suggestion.id);
  } else {
    state.selectedTask.set(std::nullopt);
    if (!suggestion.event) {
      state.selectedEvents.set({suggestion.id});
    } else {
      const auto chosen = LocalSearch::mergeChosenEvent(*suggestion.event, state.allEvents.value());
      state.selectedEvents.set({chosen.idToSelect});
      if (chosen.loadsItsDay) effect = BarEffect::run(loadDayEffect, suggestion.event->startDate);
    }
  }
  state.showSearchBar.set(false);
  return effect;
}

}  // namespace

BarEffect SearchBarFeature::reduce(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [&](const SearchTextChanged& changed) -> BarEffect {
            state.searchText = changed.text;
            return scheduleSearch(state, changed.text);
          },
          [&](const SuggestionsLoaded& loaded) -> BarEffect {
            state.suggestions = loaded.suggestions;
            return {};
          },
          [&](const SuggestionSelected& selected) -> BarEffect { return select(state, selected.suggestion); },
          [&](const Task&) -> BarEffect {
            BarEffect prepare = BarEffect::run(prepareEffect, state.allTasks.value(), state.allEvents.value());
            if (!state.suggestions.empty() || state.searchText.empty()) return prepare;
            return BarEffect::merge(std::move(prepare), scheduleSearch(state, state.searchText));
          },
          [&](const OnDisappear&) -> BarEffect { return BarEffect::cancel(CancelID::search); },
          [&](const ExitCommand&) -> BarEffect {
            state.showSearchBar.withLock([](bool& shown) { shown = false; });
            return {};
          },
      },
      action);
}

}  // namespace Vorna
