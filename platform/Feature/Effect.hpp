#pragma once

// What a reducer returns: a value describing work for the store to start after the new state is
// published. Building an effect does nothing; the store runs it.
//
//   return {};                                                      // none
//   return Effect::send(Loaded{}, Platform::Animation::easeIn(0.2)); // processed in the same send()
//   return Effect::run(searchEffect, people(), query)               // searchEffect(send, people, query)
//       .cancellable(CancelID::search, /*cancelInFlight=*/true);
//   return Effect::send(Perform{}).debounce(CancelID::search, 120ms);
//   return Effect::cancel(CancelID::search);
//   return Effect::merge(a, b);  return Effect::concatenate(a, b);
//
// A run body is a coroutine `Platform::Async<void> body(Send send, Args... args)`; it takes its
// inputs by value (they are copied when the effect is built) and runs off the main actor.
// `co_await send(action)` delivers on the main actor and resumes once the store has processed it;
// once the effect is cancelled, or its store destroyed, sends are dropped. This header only names
// the body: a file that calls Effect::run, or writes a body, includes EffectRun.hpp.

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Feature/CancelID.hpp"

namespace Platform {

// The send function a body receives, its channel and a body's interface: EffectRun.hpp.
class SendChannel;
template <class Action>
class Send;
template <class Action>
class RunBody;

namespace detail {
// The body of Effect::run and a child's body seen from its parent; both are defined in
// EffectRun.hpp, which a file that builds run effects or runs them includes.
template <class Action, class Fn, class... Args>
class RunBodyOf;
template <class Parent, class Action>
class MappedRunBody;
}  // namespace detail

template <class Action>
class [[nodiscard]] Effect {
 public:
  struct None {};
  struct SendOp {
    Action action;
    std::optional<Animation> animation;
  };
  struct RunOp {
    std::shared_ptr<const RunBody<Action>> body;
  };
  struct SleepOp {  // the wait of a debounce, on the store's continuousClock
    Duration duration;
  };
  struct MergeOp {
    std::vector<Effect> effects;
  };
  struct ConcatOp {
    std::vector<Effect> effects;
  };
  struct CancellableOp {
    CancelID id;
    bool cancelInFlight;
    std::vector<Effect> inner;  // exactly one
  };
  struct CancelOp {
    CancelID id;
  };
  using Op = std::variant<None, SendOp, RunOp, SleepOp, MergeOp, ConcatOp, CancellableOp, CancelOp>;

  Effect() = default;  // none

  static Effect none() { return {}; }

  static Effect send(Action action, std::optional<Animation> animation = std::nullopt) {
    return Effect(Op(SendOp{std::move(action), animation}));
  }

  // fn(Send<Action>, Args...) -> Async<void>. A capturing lambda works too: the effect keeps the
  // closure alive until the body has finished. Needs EffectRun.hpp where it is called.
  template <class Fn, class... Args>
    requires std::is_invocable_r_v<Async<void>, const Fn&, Send<Action>, const Args&...>
  static Effect run(Fn fn, Args... args) {
    using Body = detail::RunBodyOf<Action, Fn, Args...>;
    return Effect(Op(RunOp{std::make_shared<const Body>(std::move(fn), std::move(args)...)}));
  }

  template <class... E>
    requires(std::same_as<E, Effect> && ...)
  static Effect merge(E... effects) {
    return combine<MergeOp>(std::move(effects)...);
  }
  static Effect merge(std::vector<Effect> effects) { return combineAll<MergeOp>(std::move(effects)); }

  template <class... E>
    requires(std::same_as<E, Effect> && ...)
  static Effect concatenate(E... effects) {
    return combine<ConcatOp>(std::move(effects)...);
  }
  static Effect concatenate(std::vector<Effect> effects) { return combineAll<ConcatOp>(std::move(effects)); }

  static Effect cancel(CancelID id) { return Effect(Op(CancelOp{std::move(id)})); }

  // Registers the effect under `id`; with cancelInFlight, effects already running under it are
  // cancelled first. Cancelling covers the whole effect, parts that have not started included.
  Effect cancellable(CancelID id, bool cancelInFlight = false) && {
    if (isNone()) {
      return {};
    }
    std::vector<Effect> inner;
    inner.push_back(std::move(*this));
    return Effect(Op(CancellableOp{std::move(id), cancelInFlight, std::move(inner)}));
  }

  // Waits `duration` on the store's continuousClock, then runs; a new debounce under the same id
  // restarts the wait.
  Effect debounce(CancelID id, Duration duration) && {
    return concatenate(Effect(Op(SleepOp{duration})), std::move(*this)).cancellable(std::move(id), true);
  }

  bool isNone() const noexcept { return std::holds_alternative<None>(op_); }
  const Op& op() const noexcept { return op_; }
  Op& op() noexcept { return op_; }

  // The effect as a parent's: sends and bodies embed their actions, cancel ids get `scope`.
  template <class Parent>
  Effect<Parent> map(const std::function<Parent(Action)>& embed, std::string_view scope) && {
    using Out = Effect<Parent>;
    return std::visit(
        [&](auto& op) -> Out {
          using T = std::remove_cvref_t<decltype(op)>;
          if constexpr (std::is_same_v<T, None>) {
            return {};
          } else if constexpr (std::is_same_v<T, SendOp>) {
            return Out::send(embed(std::move(op.action)), op.animation);
          } else if constexpr (std::is_same_v<T, RunOp>) {
            using Mapped = detail::MappedRunBody<Parent, Action>;
            return Out(typename Out::Op(typename Out::RunOp{std::make_shared<const Mapped>(std::move(op.body), embed)}));
          } else if constexpr (std::is_same_v<T, SleepOp>) {
            return Out(typename Out::Op(typename Out::SleepOp{op.duration}));
          } else if constexpr (std::is_same_v<T, MergeOp> || std::is_same_v<T, ConcatOp>) {
            std::vector<Out> mapped;
            mapped.reserve(op.effects.size());
            for (Effect& effect : op.effects) {
              mapped.push_back(std::move(effect).template map<Parent>(embed, scope));
            }
            if constexpr (std::is_same_v<T, MergeOp>) {
              return Out::merge(std::move(mapped));
            } else {
              return Out::concatenate(std::move(mapped));
            }
          } else if constexpr (std::is_same_v<T, CancellableOp>) {
            return std::move(op.inner.front())
                .template map<Parent>(embed, scope)
                .cancellable(op.id.scopedIn(scope), op.cancelInFlight);
          } else {
            return Out::cancel(op.id.scopedIn(scope));
          }
        },
        op_);
  }

 private:
  template <class A>
  friend class Effect;

  explicit Effect(Op op) : op_(std::move(op)) {}

  template <class Combined, class... E>
  static Effect combine(E... effects) {
    const std::size_t live = (std::size_t{0} + ... + (effects.isNone() ? 0 : 1));
    if (live == 0) {
      return {};  // the common case of a reducer step without work: no allocation
    }
    if (live == 1) {
      Effect only;
      ((effects.isNone() ? void() : void(only = std::move(effects))), ...);
      return only;
    }
    std::vector<Effect> all;
    all.reserve(sizeof...(E));
    (all.push_back(std::move(effects)), ...);
    return combineAll<Combined>(std::move(all));
  }

  template <class Combined>
  static Effect combineAll(std::vector<Effect> effects) {
    std::erase_if(effects, [](const Effect& e) { return e.isNone(); });
    if (effects.empty()) {
      return {};
    }
    if (effects.size() == 1) {
      return std::move(effects.front());
    }
    return Effect(Op(Combined{std::move(effects)}));
  }

  Op op_;
};

}  // namespace Platform
