/*
 * Turns row and search actions into state changes and supplies the coroutine bodies that their
 * effects run. Both reducers change the state in place and return an effect. A body waits on the
 * clock or the search client, then sends another action, which passes through the reducer to
 * record the outcome. Work that can be stopped early runs under a CancelID, and a later action
 * cancels it by the same id.
 */
#include "platform/Tests/Feature/ExampleFeatures.hpp"

#include <chrono>
#include <stdexcept>

#include "platform/Concurrency/Asio.hpp"
#include "platform/Feature/EffectRun.hpp"

using namespace std::chrono_literals;

namespace Platform::Tests {

SearchClient SearchClientKey::liveValue() {
  // The lambda is not a coroutine, so it throws at the call itself, before any Async exists. In
  // searchEffect that call sits outside taskResult, so the exception leaves the effect instead of
  // arriving as a SearchResponse.
  return [](std::string) -> Async<std::vector<std::string>> { throw std::logic_error("no live search"); };
}

namespace {

// The parameters are taken by value so that the coroutine frame owns them across the suspension.
Async<void> delayedIncrement(RowFeature::Send send, ClockRef clock) {
  auto wait = clock->sleep(1s);
  co_await std::move(wait);
  auto sent = send(RowFeature::Incremented{});
  co_await std::move(sent);
}

Async<void> searchEffect(SearchFeature::Send send, SearchClient client, std::string query) {
  auto search = client(std::move(query));
  // taskResult turns a failure while awaiting into a value, so a failed search still sends a
  // SearchResponse and the reducer can reset isSearching.
  auto result = co_await taskResult(std::move(search));
  auto sent = send(SearchFeature::SearchResponse{std::move(result)});
  co_await std::move(sent);
}

Async<void> noteEffect(SearchFeature::Send send, ClockRef clock, Duration delay, std::string text) {
  auto wait = clock->sleep(delay);
  co_await std::move(wait);
  auto sent = send(SearchFeature::Note{std::move(text)});
  co_await std::move(sent);
}

Async<void> tickEffect(SearchFeature::Send send, ClockRef clock) {
  // The loop has no exit of its own and ends only from outside, through the ticking id. Ticks go
  // out after 1 s, 2 s and so on.
  for (;;) {
    auto wait = clock->sleep(1s);
    co_await std::move(wait);
    auto sent = send(SearchFeature::Tick{});
    co_await std::move(sent);
  }
}

}  // namespace

RowFeature::Effect RowFeature::reduce(State& state, const Action& action) const {
  return std::visit(overloaded{
                        [&](const Tapped&) -> Effect {
                          state.pending = true;
                          return Effect::run(delayedIncrement, clock()).cancellable(CancelID::delay, true);
                        },
                        [&](const CancelTapped&) -> Effect {
                          // The cancelled body will not send Incremented, so pending has to be
                          // cleared here.
                          state.pending = false;
                          return Effect::cancel(CancelID::delay);
                        },
                        [&](const Incremented&) -> Effect {
                          state.pending = false;
                          ++state.count;
                          return {};
                        },
                    },
                    action);
}

SearchFeature::Effect SearchFeature::reduce(State& state, const Action& action) const {
  return std::visit(
      overloaded{
          [&](const QueryChanged& a) -> Effect {
            state.query = a.text;
            // The wait shares its id with the search that Perform starts, so the single cancel in
            // ClearTapped covers both stages.
            return Effect::send(Perform{}).debounce(CancelID::search, 120ms);
          },
          [&](const Perform&) -> Effect {
            state.isSearching = true;
            return Effect::run(searchEffect, search(), state.query).cancellable(CancelID::search, true);
          },
          [&](const SearchResponse& a) -> Effect {
            state.isSearching = false;
            // A failure leaves the earlier results in place beside the new error, while a success
            // replaces the results and removes the old error.
            if (a.result) {
              state.results = *a.result;
              state.error.reset();
            } else {
              state.error = a.result.error().localizedDescription();
            }
            return {};
          },
          [&](const ClearTapped&) -> Effect {
            state.query.clear();
            // No SearchResponse follows a cancelled search, so the flag is reset here. Results and
            // error stay as they were.
            state.isSearching = false;
            return Effect::cancel(CancelID::search);
          },
          [&](const Note& a) -> Effect {
            state.log.push_back(a.text);
            return {};
          },
          [&](const NoteTwice&) -> Effect {
            return Effect::merge(Effect::send(Note{"first"}), Effect::send(Note{"second"}));
          },
          [&](const NoteInOrder&) -> Effect {
            // The slow one comes first and still finishes first: the second starts after it.
            return Effect::concatenate(Effect::run(noteEffect, clock(), Duration(2s), std::string("slow")),
                                       Effect::run(noteEffect, clock(), Duration(1s), std::string("fast")));
          },
          [&](const StartTicking&) -> Effect {
            return Effect::run(tickEffect, clock()).cancellable(CancelID::ticking, true);
          },
          [&](const StopTicking&) -> Effect { return Effect::cancel(CancelID::ticking); },
          [&](const Tick&) -> Effect {
            ++state.ticks;
            return {};
          },
          [&](const Pinned&) -> Effect {
            // The count is read after the pinned child has reduced the same action, so an
            // Incremented from 0 logs 1.
            state.log.push_back("parent saw pinned count " + std::to_string(state.pinned.count));
            return {};
          },
          [&](const OneOf<Binding, Detail, Row> auto&) -> Effect { return {}; },
      },
      action);
}

}  // namespace Platform::Tests
