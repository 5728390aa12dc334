#pragma once

// The store: a feature's state on the main actor, changed only by sending actions.
//
//   auto store = Platform::makeStore<SearchFeature>(SearchFeature::State{});   // captures the deps
//   store.send(SearchFeature::QueryChanged{"milk"});
//   store.send(Toggle{}, Platform::Animation::easeInOut(0.2));                 // carried to observers
//   auto watch = store.observe([](const auto& s) { return s.hits.size(); },
//                              [](std::size_t count) { ... });                // only on a change
//   auto today = store.scope<&State::today, &TodayAction::action>();           // a child's store
//
// send() is synchronous: the binding step, the children, the feature's reduce, publication of the
// new state to subscribers, then the returned effects start. Actions sent meanwhile (by a
// subscriber, or Effect::send) are processed in order before the outer send() returns.
// Handles are cheap to copy and share one store; a scoped handle keeps its parent alive. All of a
// store's functions are for the main actor only.

#include <any>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Concurrency/TaskContext.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Describe.hpp"
#include "platform/Feature/EffectRuntime.hpp"
#include "platform/Feature/Feature.hpp"
#include "platform/Feature/SharedValues.hpp"
#include "platform/Shared/SharedChangeContext.hpp"
#include "platform/Shared/SharedSubscription.hpp"

namespace Platform {

using Subscription = SharedSubscription;
using PublishCallback = std::function<void(const std::optional<Animation>&)>;

// What a store reports to a test store: every processed action with the state after it, and every
// failed effect.
template <class State, class Action>
class StoreProbe {
 public:
  virtual void processed(const Action& action, const State& after, bool received) = 0;
  virtual void effectFailed(const std::string& origin, std::exception_ptr error) = 0;

 protected:
  ~StoreProbe() = default;
};

template <class State, class Action>
class StoreNode {
 public:
  virtual ~StoreNode() = default;
  // The state, or null while a scoped child is absent.
  virtual const State* statePointer() const = 0;
  virtual void send(Action action, std::optional<Animation> animation) = 0;
  virtual Subscription subscribe(PublishCallback callback) = 0;
};

namespace detail {

// The subscribers of a root store. Entries removed during a publication are dropped after it.
class Subscribers {
 public:
  Subscription add(PublishCallback callback, std::function<void()> onFirst) {
    auto entry = std::make_shared<Entry>(Entry{std::move(callback), true});
    entries_.push_back(entry);
    if (entries_.size() == 1 && onFirst) {
      onFirst();
    }
    std::weak_ptr<Entry> weak = entry;
    return Subscription([weak] {
      if (auto alive = weak.lock()) {
        alive->active = false;
      }
    });
  }
  bool empty() const { return entries_.empty(); }
  void publish(const std::optional<Animation>& animation) {
    if (entries_.empty()) {
      return;
    }
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
      const std::shared_ptr<Entry> entry = entries_[i];
      if (entry->active) {
        entry->callback(animation);
      }
    }
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& entry) { return !entry->active; });
  }

 private:
  struct Entry {
    PublishCallback callback;
    bool active;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
};

inline std::optional<Animation> animationOf(const std::any& context) {
  if (const auto* animation = std::any_cast<Animation>(&context)) {
    return *animation;
  }
  return std::nullopt;
}

}  // namespace detail

template <Feature F>
class StoreCore final : public StoreNode<typename F::State, typename F::Action>,
                        public std::enable_shared_from_this<StoreCore<F>> {
 public:
  using State = typename F::State;
  using Action = typename F::Action;

  StoreCore(State initial, F feature, TaskContext::Ptr context)
      : reducer_{std::move(feature)}, state_(std::move(initial)), context_(std::move(context)) {}
  StoreCore(const StoreCore&) = delete;
  StoreCore& operator=(const StoreCore&) = delete;

  const State* statePointer() const override { return &state_; }
  const State& state() const { return state_; }

  void send(Action action, std::optional<Animation> animation) override {
    process(std::move(action), animation, false);
  }

  Subscription subscribe(PublishCallback callback) override {
    return subscribers_.add(std::move(callback), [this] { watchSharedKeys(); });
  }

  void setProbe(StoreProbe<State, Action>* probe) { probe_ = probe; }
  const TaskContext::Ptr& context() const { return context_; }

  // The running effects (for the test store); null before the first effect.
  const std::shared_ptr<EffectRuntime<Action>>& effects() const { return runtime_; }

 private:
  struct Queued {
    Action action;
    std::optional<Animation> animation;
    bool received;
  };

  void process(Action action, std::optional<Animation> animation, bool received) {
    queue_.push_back(Queued{std::move(action), animation, received});
    if (busy_) {
      return;  // re-entrant: the running send() processes it in order
    }
    const auto self = this->shared_from_this();  // a subscriber may drop the last handle
    busy_ = true;
    struct Reset {
      StoreCore& core;
      ~Reset() {
        core.busy_ = false;
        core.queue_.clear();
        core.head_ = 0;
      }
    } reset{*this};
    const ContextScope dependencies{context_};
    while (head_ < queue_.size()) {
      Queued next = std::move(queue_[head_++]);
      Effect<Action> effect = reduceOne(next);
      if (probe_ != nullptr) {
        probe_->processed(next.action, state_, next.received);
      }
      publish(next.animation);
      if (!effect.isNone()) {
        runtime().start(std::move(effect), describe(next.action));
      }
    }
  }

  Effect<Action> reduceOne(const Queued& next) {
    if (next.animation) {
      const SharedChangeContext::Scope carried{std::any(*next.animation)};  // shared writes carry it
      return reducer_.run(state_, next.action);
    }
    return reducer_.run(state_, next.action);
  }

  void publish(const std::optional<Animation>& animation) {
    if (subscribers_.empty()) {
      return;
    }
    subscribers_.publish(animation);
    watchSharedKeys();  // a state made later (an editor opened) may hold keys not seen yet
  }

  // Re-publishes when a shared key the state holds changes, with the animation the write carried.
  void watchSharedKeys() {
    if constexpr (MayHoldShared<State>::value) {
      auto watch = [this](const auto& shared) {
        const void* identity = shared.identity();
        if (sharedWatches_.contains(identity)) {
          return;
        }
        std::weak_ptr<StoreCore> weak = this->weak_from_this();
        sharedWatches_.emplace(identity, shared.observe([weak](const auto&, const std::any& context) {
          if (auto self = weak.lock()) {
            self->publish(detail::animationOf(context));
          }
        }));
      };
      forEachShared(state_, watch);
    }
  }

  EffectRuntime<Action>& runtime() {
    if (!runtime_) {
      std::weak_ptr<StoreCore> weak = this->weak_from_this();
      auto deliver = [weak](Action action, std::optional<Animation> animation) {
        if (auto self = weak.lock()) {  // a destroyed store drops what its effects send
          self->process(std::move(action), animation, true);
        }
      };
      auto onError = [weak](const std::string& origin, std::exception_ptr error) {
        if (auto self = weak.lock(); self && self->probe_ != nullptr) {
          self->probe_->effectFailed(origin, error);
        } else {
          detail::logEffectFailure(origin, error);
        }
      };
      runtime_ = std::make_shared<EffectRuntime<Action>>(std::move(deliver), context_, std::move(onError));
    }
    return *runtime_;
  }

  Reducer<F> reducer_;
  State state_;
  TaskContext::Ptr context_;
  std::vector<Queued> queue_;
  std::size_t head_ = 0;
  bool busy_ = false;
  detail::Subscribers subscribers_;
  std::unordered_map<const void*, Subscription> sharedWatches_;
  std::shared_ptr<EffectRuntime<Action>> runtime_;
  StoreProbe<State, Action>* probe_ = nullptr;
};

// A view onto a part of a parent store's state and actions.
template <class ParentState, class ParentAction, class State, class Action>
class ScopedNode final : public StoreNode<State, Action> {
 public:
  using Get = std::function<const State*(const ParentState&)>;
  using Embed = std::function<ParentAction(Action)>;

  ScopedNode(std::shared_ptr<StoreNode<ParentState, ParentAction>> parent, Get get, Embed embed)
      : parent_(std::move(parent)), get_(std::move(get)), embed_(std::move(embed)) {}

  const State* statePointer() const override {
    const ParentState* parent = parent_->statePointer();
    return parent != nullptr ? get_(*parent) : nullptr;
  }
  void send(Action action, std::optional<Animation> animation) override {
    if (statePointer() == nullptr) {
      return;  // the child is gone: its view's late sends are dropped
    }
    parent_->send(embed_(std::move(action)), animation);
  }
  Subscription subscribe(PublishCallback callback) override { return parent_->subscribe(std::move(callback)); }

 private:
  std::shared_ptr<StoreNode<ParentState, ParentAction>> parent_;
  Get get_;
  Embed embed_;
};

template <class State, class Action>
class StoreOf {
 public:
  explicit StoreOf(std::shared_ptr<StoreNode<State, Action>> node) : node_(std::move(node)) {}

  // The current state. For a scoped store of an optional child or a row, only while present.
  const State& state() const {
    const State* state = node_->statePointer();
    if (state == nullptr) {
      throw std::logic_error("the state of a scoped store whose child is gone was read");
    }
    return *state;
  }
  bool isPresent() const { return node_->statePointer() != nullptr; }

  void send(Action action, std::optional<Animation> animation = std::nullopt) const {
    node_->send(std::move(action), animation);
  }

  // Called after every publication of the store's state (and of shared keys it holds), with the
  // animation of the change.
  [[nodiscard]] Subscription subscribe(PublishCallback callback) const { return node_->subscribe(std::move(callback)); }

  // Calls onChange(value) or onChange(value, animation) when the projection's value changes by its
  // own equality; never for a publication that leaves it equal.
  template <class Proj, class OnChange>
  [[nodiscard]] Subscription observe(Proj projection, OnChange onChange) const {
    using Value = std::remove_cvref_t<std::invoke_result_t<Proj&, const State&>>;
    auto last = std::make_shared<std::optional<Value>>();
    if (const State* state = node_->statePointer()) {
      last->emplace(projection(*state));
    }
    std::weak_ptr<StoreNode<State, Action>> weak = node_;
    return node_->subscribe([weak, last, projection = std::move(projection), onChange = std::move(onChange)](
                                const std::optional<Animation>& animation) mutable {
      const auto node = weak.lock();
      const State* state = node ? node->statePointer() : nullptr;
      if (state == nullptr) {
        return;
      }
      Value value = projection(*state);
      if (*last && Platform::equal(**last, value)) {
        return;
      }
      *last = value;
      if constexpr (std::is_invocable_v<OnChange&, const Value&, const std::optional<Animation>&>) {
        onChange(std::as_const(**last), animation);
      } else {
        onChange(std::as_const(**last));
      }
    });
  }

  // The store of a child field, sending through the child's action case.
  template <auto StateMember, auto ActionMember>
  auto scope() const {
    using ChildState = typename MemberPointer<decltype(StateMember)>::Type;
    using Path = ChildPath<Action, ActionMember>;
    using ChildAction = typename Path::ChildAction;
    return StoreOf<ChildState, ChildAction>(std::make_shared<ScopedNode<State, Action, ChildState, ChildAction>>(
        node_, [](const State& state) { return &(state.*StateMember); }, &Path::embed));
  }

  // The store of an optional child while it is present.
  template <auto StateMember, auto ActionMember>
  auto scopeIf() const {
    using ChildState = typename MemberPointer<decltype(StateMember)>::Type::value_type;
    using Path = ChildPath<Action, ActionMember>;
    using ChildAction = typename Path::ChildAction;
    using Out = StoreOf<ChildState, ChildAction>;
    std::optional<Out> out;
    if (isPresent() && (state().*StateMember).has_value()) {
      out.emplace(std::make_shared<ScopedNode<State, Action, ChildState, ChildAction>>(
          node_,
          [](const State& state) -> const ChildState* {
            const auto& child = state.*StateMember;
            return child ? &*child : nullptr;
          },
          &Path::embed));
    }
    return out;
  }

  // The store of an optional child named by its `id` while that child is present: its sends
  // carry the id, and once the child is replaced by another, the store sees no state.
  template <auto StateMember, auto IdMember, auto ActionMember>
  auto scopeIf() const {
    using ChildState = typename MemberPointer<decltype(StateMember)>::Type::value_type;
    using Path = ElementPath<Action, IdMember, ActionMember>;
    using ChildAction = typename Path::ChildAction;
    using Out = StoreOf<ChildState, ChildAction>;
    std::optional<Out> out;
    if (isPresent() && (state().*StateMember).has_value()) {
      const typename Path::Id childID = (state().*StateMember)->id;
      out.emplace(std::make_shared<ScopedNode<State, Action, ChildState, ChildAction>>(
          node_,
          [childID](const State& state) -> const ChildState* {
            const auto& child = state.*StateMember;
            return child && child->id == childID ? &*child : nullptr;
          },
          [childID](ChildAction action) { return Path::embed(childID, std::move(action)); }));
    }
    return out;
  }

  // The store of one row of an identified array while the row is there.
  template <auto ArrayMember, auto IdMember, auto ActionMember, class Id>
  auto scopeEach(const Id& id) const {
    using Array = typename MemberPointer<decltype(ArrayMember)>::Type;
    using ChildState = typename Array::value_type;
    using Path = ElementPath<Action, IdMember, ActionMember>;
    using ChildAction = typename Path::ChildAction;
    using Out = StoreOf<ChildState, ChildAction>;
    std::optional<Out> out;
    const typename Path::Id rowId(id);
    if (isPresent() && (state().*ArrayMember).find(rowId) != nullptr) {
      out.emplace(std::make_shared<ScopedNode<State, Action, ChildState, ChildAction>>(
          node_, [rowId](const State& state) { return (state.*ArrayMember).find(rowId); },
          [rowId](ChildAction action) { return Path::embed(rowId, std::move(action)); }));
    }
    return out;
  }

 private:
  std::shared_ptr<StoreNode<State, Action>> node_;
};

template <Feature F>
using Store = StoreOf<typename F::State, typename F::Action>;

// A store for the feature, using the dependency values current now (for it and its effects).
template <Feature F>
Store<F> makeStore(typename F::State initial, F feature = {}) {
  return Store<F>(std::make_shared<StoreCore<F>>(std::move(initial), std::move(feature), TaskContext::current()));
}

}  // namespace Platform
