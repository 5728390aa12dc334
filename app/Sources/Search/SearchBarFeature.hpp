#pragma once

// The search bar's logic: the typed text, the suggestions listed for it, and what choosing one
// does. Every change of the text cancels the pending search; a text that trims to nothing clears
// the list at once; any other text is searched 250 ms after the last change, over a copy of the
// tasks, events, projects and calendars taken when it was typed. The events are joined with the
// disk cache once per opening and per change of "allEvents" (the event index keeps the joined
// list), and the suggestions are built off the main actor; a result that arrives after a newer
// change (or after the bar closed) is dropped.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Search/SearchSuggestion.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct SearchBarFeature {
  static constexpr Platform::Duration searchDelay = std::chrono::milliseconds(250);

  struct State {
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Event>> allEvents{SharedKeys::allEvents};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks{SharedKeys::allTasks};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Project>> allProjects{SharedKeys::allProjects};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::UserCalendar>> allCalendars{SharedKeys::allCalendars};
    Platform::Shared<bool> showSearchBar{SharedKeys::showSearchBar};
    Platform::Shared<std::vector<std::string>> selectedEvents{SharedKeys::selectedEvents};
    Platform::Shared<std::optional<std::string>> selectedTask{SharedKeys::selectedTask};
    std::string searchText;
    std::vector<SearchSuggestion> suggestions;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allEvents, allTasks, allProjects, allCalendars, showSearchBar, selectedEvents, selectedTask,
                 searchText, suggestions)
  };

  struct SearchTextChanged {
    std::string text;
  };
  struct SuggestionsLoaded {
    std::vector<SearchSuggestion> suggestions;
  };
  struct SuggestionSelected {
    SearchSuggestion suggestion;
  };
  // The bar came into the window: it readies the task table and the joined events, and searches a
  // text it already holds while its list is empty.
  using Task = Platform::Tag<"task">;
  using OnDisappear = Platform::Tag<"onDisappear">;
  using ExitCommand = Platform::Tag<"exitCommand">;
  using Action = std::variant<SearchTextChanged, SuggestionsLoaded, SuggestionSelected, Task, OnDisappear, ExitCommand>;
  using Effect = Platform::Effect<Action>;
  enum class CancelID { search };

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
