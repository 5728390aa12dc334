#pragma once

// A small parent feature with three kinds of children, used by the store tests: a search box with a
// debounced, cancellable search; a pinned row (scope), an optional detail row (ifLet) and a list of
// rows (forEach), each row with its own delayed, cancellable increment.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/Composition.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Feature.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Feature/TaskResult.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Platform::Tests {

// A pointer the test knows is set, dereferenced with a check.
template <class T>
T& present(T* pointer) {
  if (pointer == nullptr) {
    throw std::logic_error("expected a value");
  }
  return *pointer;
}

using SearchClient = std::function<Async<std::vector<std::string>>(std::string)>;

struct SearchClientKey {
  using Value = SearchClient;
  static constexpr std::string_view name = "searchClient";
  static SearchClient liveValue();
};

struct RowFeature {
  struct State {
    std::string id;
    int count = 0;
    bool pending = false;
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, id, count, pending)
  };
  using Tapped = Tag<"tapped">;              // increments after one second; a new tap restarts it
  using CancelTapped = Tag<"cancelTapped">;  // stops the waiting increment
  using Incremented = Tag<"incremented">;
  using Action = std::variant<Tapped, CancelTapped, Incremented>;
  using Effect = Platform::Effect<Action>;
  using Send = Platform::Send<Action>;
  enum class CancelID { delay };

  Dependency<ContinuousClockKey> clock;
  Effect reduce(State& state, const Action& action) const;
};

struct SearchFeature {
  struct State {
    std::string query;
    bool isSearching = false;
    std::vector<std::string> results;
    std::optional<std::string> error;
    std::vector<std::string> log;  // what the parent's reduce saw, in order
    int ticks = 0;
    RowFeature::State pinned{"pinned"};
    std::optional<RowFeature::State> detail;
    IdentifiedArray<RowFeature::State> rows;
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, query, isSearching, results, error, log, ticks, pinned, detail, rows)
  };
  using Binding = BindingAction<State>;
  struct QueryChanged {
    std::string text;
  };
  using Perform = Tag<"perform">;
  struct SearchResponse {
    TaskResult<std::vector<std::string>> result;
  };
  using ClearTapped = Tag<"clearTapped">;
  struct Note {
    std::string text;
  };
  using NoteTwice = Tag<"noteTwice">;      // merge of two sends
  using NoteInOrder = Tag<"noteInOrder">;  // concatenation of two bodies
  using StartTicking = Tag<"startTicking">;
  using StopTicking = Tag<"stopTicking">;
  using Tick = Tag<"tick">;
  struct Pinned {
    RowFeature::Action action;
  };
  struct Detail {
    RowFeature::Action action;
  };
  struct Row {
    std::string id;
    RowFeature::Action action;
  };
  using Action = std::variant<Binding, QueryChanged, Perform, SearchResponse, ClearTapped, Note, NoteTwice,
                              NoteInOrder, StartTicking, StopTicking, Tick, Pinned, Detail, Row>;
  using Effect = Platform::Effect<Action>;
  using Send = Platform::Send<Action>;
  enum class CancelID { search, ticking };

  static auto children() {
    return steps(scope<&State::pinned, &Pinned::action>(RowFeature{}),
                 ifLet<&State::detail, &Detail::action>(RowFeature{}),
                 forEach<&State::rows, &Row::id, &Row::action>(RowFeature{}));
  }

  Dependency<ContinuousClockKey> clock;
  Dependency<SearchClientKey> search;
  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Platform::Tests
