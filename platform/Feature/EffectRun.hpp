#pragma once

// What running an effect needs beyond its description: the send function a body receives, the
// body's interface, and the bodies Effect::run and Effect::map make. A file that calls
// Effect::run or writes a body includes this header (it brings the coroutine type in full);
// feature headers include only Effect.hpp.

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/Concurrency/Async.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Feature/Effect.hpp"

namespace Platform {

// The link between a running effect body and its store: hops to the main actor, checks that the
// effect was not cancelled and that the store still lives, and runs the delivery there.
class SendChannel {
 public:
  virtual ~SendChannel() = default;
  // Runs `job` on the main actor unless the effect was cancelled by then; resumes the caller on
  // its own executor afterwards.
  [[nodiscard]] virtual Async<void> deliver(std::function<void()> job) = 0;
  virtual bool isCancelled() const noexcept = 0;
};

// The send function handed to a run body.
template <class Action>
class Send {
 public:
  using Deliver = std::function<void(Action, std::optional<Animation>)>;  // runs on the main actor

  Send(std::shared_ptr<SendChannel> channel, Deliver deliver)
      : channel_(std::move(channel)), deliver_(std::move(deliver)) {}

  [[nodiscard]] Async<void> operator()(Action action, std::optional<Animation> animation = std::nullopt) const {
    auto job = [deliver = deliver_, action = std::move(action), animation]() mutable {
      deliver(std::move(action), animation);
    };
    return channel_->deliver(std::move(job));
  }

  // Whether the effect was cancelled: for loops with long synchronous stretches.
  bool isCancelled() const noexcept { return channel_->isCancelled(); }

  // The send of a child feature's body, embedding each action into this one's.
  template <class Child>
  Send<Child> map(std::function<Action(Child)> embed) const {
    return Send<Child>(channel_, [deliver = deliver_, embed = std::move(embed)](Child child,
                                                                              std::optional<Animation> animation) {
      deliver(embed(std::move(child)), animation);
    });
  }

 private:
  std::shared_ptr<SendChannel> channel_;
  Deliver deliver_;
};

template <class Action>
class RunBody {
 public:
  virtual ~RunBody() = default;
  // Makes the body's coroutine (lazily started).
  [[nodiscard]] virtual Async<void> start(Send<Action> send) const = 0;
};

namespace detail {

template <class Action, class Fn, class... Args>
class RunBodyOf final : public RunBody<Action> {
 public:
  RunBodyOf(Fn f, Args... a) : fn(std::move(f)), args(std::move(a)...) {}
  Async<void> start(Send<Action> sender) const override {
    return std::apply([&](const Args&... a) { return fn(std::move(sender), a...); }, args);
  }

 private:
  Fn fn;
  std::tuple<Args...> args;
};

template <class Parent, class Action>
class MappedRunBody final : public RunBody<Parent> {
 public:
  MappedRunBody(std::shared_ptr<const RunBody<Action>> i, std::function<Parent(Action)> e)
      : inner(std::move(i)), embedAction(std::move(e)) {}
  Async<void> start(Send<Parent> sender) const override {
    return inner->start(sender.template map<Action>(embedAction));
  }

 private:
  std::shared_ptr<const RunBody<Action>> inner;
  std::function<Parent(Action)> embedAction;
};

}  // namespace detail

}  // namespace Platform
