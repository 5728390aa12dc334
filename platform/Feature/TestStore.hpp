#pragma once

// A store for tests, exhaustive by default: every sent and received action states the state it
// expects, and the test fails (with a field-by-field diff) on a different state, on an action that
// arrived but was not asserted, and on an effect still running when the test store finishes.
//
//   Platform::TestStore<SearchFeature> store(SearchFeature::State{}, [&](auto& deps) {
//     deps.template set<PeopleKey>(fake);
//   });
//   store.send(QueryChanged{"ann"}, [](auto& s) { s.query = "ann"; });
//   store.advance(120ms);                                  // the test clock; drains the loop
//   store.receive(Perform{}, [](auto& s) { s.isSearching = true; });
//   // finish() runs at the end of scope
//
// The test store owns a TestMainLoop (the main actor and the pools, on the test's thread) and a
// TestClock, installed as the continuousClock dependency, unless it is given ones to use. Include
// this header from test programs only: it reports through GoogleTest.

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Base/Format.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyKey.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/IssueReporter.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/Describe.hpp"
#include "platform/Feature/SharedValues.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Feature/TestStoreSupport.hpp"

namespace Platform {

template <Feature F>
class TestStore final : private StoreProbe<typename F::State, typename F::Action> {
 public:
  using State = typename F::State;
  using Action = typename F::Action;
  using Expect = std::function<void(State&)>;
  using Here = std::source_location;
  using Prepare = std::function<void(DependencyValues&)>;

  explicit TestStore(State initial, Prepare prepare = {}, F feature = {}, Here created = Here::current())
      : ownedLoop_(std::make_unique<TestMainLoop>()),
        ownedClock_(std::make_shared<TestClock>()),
        loop_(*ownedLoop_),
        clock_(ownedClock_),
        finishedAt_(created) {
    start(std::move(initial), std::move(prepare), std::move(feature));
  }

  // With a loop and a clock the test already owns (a fixture's).
  TestStore(TestMainLoop& loop, std::shared_ptr<TestClock> clock, State initial, Prepare prepare = {},
            F feature = {}, Here created = Here::current())
      : loop_(loop), clock_(std::move(clock)), finishedAt_(created) {
    start(std::move(initial), std::move(prepare), std::move(feature));
  }

  TestStore(const TestStore&) = delete;
  TestStore& operator=(const TestStore&) = delete;

  ~TestStore() {
    if (!finished_) {
      finish(finishedAt_);
    }
    core_->setProbe(nullptr);
    installIssueReporter(std::move(previousReporter_));
  }

  // Sends an action and checks the state it leads to: the last asserted state changed by `expect`.
  void send(Action action, Expect expect = {}, Here at = Here::current()) {
    if (!received_.empty()) {
      fail(at, fmt::format("{} received action(s) were not asserted before sending {}:\n{}", received_.size(),
                           describe(action), describeReceived()));
      received_.clear();
    }
    try {
      const SendingScope sending(sending_);
      core_->send(std::move(action), std::nullopt);
    } catch (const UnimplementedDependency&) {
      // Reported where it was read; go on from the state the reducer left.
      sent_.reset();
      lastAsserted_.emplace(snapshot(core_->state()));
      return;
    }
    if (!sent_) {
      fail(at, "the store did not process the sent action");
      return;
    }
    Step step = std::move(*sent_);
    sent_.reset();
    assertStep(step, expect, at);
  }

  // Checks the next action a view sent through store() (a click, a key): it equals `action` and
  // leads to the last asserted state changed by `expect`.
  void receiveFromView(Action action, Expect expect = {}, Here at = Here::current()) {
    if (viewSent_.empty()) {
      fail(at, fmt::format("expected the view to send {}, but it sent nothing", describe(action)));
      return;
    }
    Step step = std::move(viewSent_.front());
    viewSent_.pop_front();
    if (!Platform::equal(step.action, action)) {
      fail(at, fmt::format("expected the view to send {}, but it sent {}", describe(action), describe(step.action)));
    }
    assertStep(step, expect, at);
  }

  // Waits (without moving the clock) for the next action an effect sends, checks it equals `action`
  // and checks the state it leads to.
  void receive(Action action, Expect expect = {}, Here at = Here::current()) {
    receiveMatching(
        describe(action), [&](const Action& got) { return Platform::equal(got, action); }, expect, at);
  }

  // The same for the next action of a case, whatever its payload.
  template <class Case>
  void receive(Expect expect = {}, Here at = Here::current()) {
    receiveMatching(
        std::string(caseName<Case>()), [](const Action& got) { return std::holds_alternative<Case>(got); },
        expect, at);
  }

  // Moves the test clock forward, running what becomes due in order.
  void advance(Duration by) { loop_.advance(*clock_, by); }
  void runUntilIdle() { loop_.runUntilIdle(); }

  // Checks that nothing is left: no unasserted received action, no running effect and no change of
  // state since the last assertion. Then cancels what still runs. Runs at destruction otherwise.
  void finish(Here at = Here::current()) {
    finished_ = true;
    loop_.runUntilIdle();
    if (!viewSent_.empty()) {
      fail(at, fmt::format("{} action(s) sent by a view were not asserted", viewSent_.size()));
      viewSent_.clear();
    }
    const bool unasserted = !received_.empty();
    if (unasserted) {
      fail(at, fmt::format("{} received action(s) were not asserted:\n{}", received_.size(), describeReceived()));
      received_.clear();
    }
    if (const auto& runtime = core_->effects(); runtime && !runtime->isIdle()) {
      fail(at, "effects are still running at the end of the test:\n" + describeInFlight());
    }
    const State now = snapshot(core_->state());
    if (!unasserted && !(now == *lastAsserted_)) {  // unasserted actions explain a change already
      fail(at, "the state changed after the last assertion:\n" + diffText(*lastAsserted_, now));
    }
    if (const auto& runtime = core_->effects()) {
      runtime->cancelAll();
    }
    loop_.runUntilIdle();
  }

  const State& state() const { return core_->state(); }
  Store<F> store() const { return Store<F>(core_); }
  TestMainLoop& loop() { return loop_; }
  TestClock& clock() { return *clock_; }
  const DependencyValues& dependencies() const { return dependencies_; }

 private:
  struct Step {
    Action action;
    State after;
  };

  void start(State initial, Prepare prepare, F feature) {
    previousReporter_ = installIssueReporter([](std::string_view message, std::source_location where) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << message;
    });
    dependencies_ = DependencyValues::base(DependencyValues::Mode::test);
    dependencies_.template set<ContinuousClockKey>(clock_);
    if (prepare) {
      prepare(dependencies_);
    }
    auto context = contextWithDependencies(TaskContext::current(), dependencies_);
    {
      const ContextScope scope{context};
      lastAsserted_.emplace(snapshot(initial));
    }
    core_ = std::make_shared<StoreCore<F>>(std::move(initial), std::move(feature), std::move(context));
    core_->setProbe(this);
  }

  void processed(const Action& action, const State& after, bool received) override {
    Step step{action, snapshot(after)};
    if (received) {
      received_.push_back(std::move(step));
    } else if (!sending_) {
      viewSent_.push_back(std::move(step));
    } else {
      sent_.emplace(std::move(step));
    }
  }

  void effectFailed(const std::string& origin, std::exception_ptr error) override {
    if (detail::isUnimplementedDependency(error)) {
      return;  // already reported where the dependency was used
    }
    fail(finishedAt_, fmt::format("an effect started by {} failed: {}", origin, detail::describeError(error)));
  }

  template <class Matches>
  void receiveMatching(const std::string& wanted, Matches matches, const Expect& expect, Here at) {
    loop_.runUntilIdle();
    if (received_.empty()) {
      fail(at, fmt::format("expected to receive {}, but nothing arrived{}", wanted,
                           describeInFlightSuffix()));
      return;
    }
    Step step = std::move(received_.front());
    received_.pop_front();
    if (!matches(step.action)) {
      fail(at, fmt::format("received {} instead of {}", describe(step.action), wanted));
    }
    assertStep(step, expect, at);
  }

  void assertStep(Step& step, const Expect& expect, Here at) {
    State expected = snapshot(*lastAsserted_);
    if (expect) {
      expect(expected);
    }
    if (!(expected == step.after)) {
      fail(at, fmt::format("the state after {} differs from the expectation:\n{}", describe(step.action),
                           diffText(expected, step.after)));
    }
    lastAsserted_.emplace(std::move(step.after));
  }

  std::string describeReceived() const {
    std::string out;
    for (const Step& step : received_) {
      out += "    " + describe(step.action) + "\n";
    }
    return out;
  }

  std::string describeInFlight() const {
    std::string out;
    if (const auto& runtime = core_->effects()) {
      for (const InFlightEffect& effect : runtime->inFlight()) {
        out += "    an effect of " + effect.origin;
        if (effect.deadline) {
          out += ", sleeping until " + detail::describeInstant(*effect.deadline);
        }
        out += "\n";
      }
    }
    return out;
  }

  std::string describeInFlightSuffix() const {
    const std::string running = describeInFlight();
    return running.empty() ? std::string(" and no effect is running") : "; still running:\n" + running;
  }

  static void fail(Here at, const std::string& message) {
    ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line())) << message;
  }

  std::unique_ptr<TestMainLoop> ownedLoop_;
  std::shared_ptr<TestClock> ownedClock_;
  TestMainLoop& loop_;
  std::shared_ptr<TestClock> clock_;
  DependencyValues dependencies_ = DependencyValues::base(DependencyValues::Mode::test);
  IssueReporter previousReporter_;
  std::shared_ptr<StoreCore<F>> core_;
  std::optional<State> lastAsserted_;
  struct SendingScope {
    explicit SendingScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~SendingScope() { flag_ = was_; }
    SendingScope(const SendingScope&) = delete;
    SendingScope& operator=(const SendingScope&) = delete;
    bool& flag_;
    bool was_;
  };

  std::optional<Step> sent_;
  bool sending_ = false;
  std::deque<Step> viewSent_;  // sent through store() by the code under test, outside send()
  std::deque<Step> received_;
  bool finished_ = false;
  Here finishedAt_;
};

}  // namespace Platform
