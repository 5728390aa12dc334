/*
 * Walks an effect tree, turning its run and sleep leaves into tasks and carrying out sends and
 * cancels on the spot. Each node gets a `done` callback, which is how a merge counts its children
 * and a sequence moves to its next part. A leaf stays in running_ until its task reports its end;
 * cancellable subtrees are kept by id in registry_ as groups, and a leaf adds its cancel to its
 * group and the enclosing ones. None of this state is locked, so it must be touched on the main
 * actor only.
 */
#pragma once

// Runs the effects a store's reducer returns. Lives on the main actor; running tasks keep it alive
// after their store has gone, so a destroyed store's effects go on and their sends are dropped.

#include <cstddef>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Concurrency/TaskContext.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Feature/EffectTask.hpp"

namespace Platform {

// One effect leaf still running: what started it, and for a wait its deadline on the store's clock.
struct InFlightEffect {
  std::string origin;                // the action that started it
  std::optional<Duration> deadline;  // a debounce's wait: the clock time it wakes at
};

namespace detail {

// A cancellation group: a cancellable effect's subtree, inside its enclosing groups. Main actor only.
class CancelScope {
 public:
  explicit CancelScope(std::shared_ptr<CancelScope> parent) : parent_(std::move(parent)) {}

  // Cancelling an outer group leaves the flags of its inner groups false, so the parents have to
  // be asked too.
  bool isCancelled() const {
    for (const CancelScope* scope = this; scope != nullptr; scope = scope->parent_.get()) {
      if (scope->cancelled_) {
        return true;
      }
    }
    return false;
  }
  void cancel() {
    if (cancelled_) {
      return;
    }
    cancelled_ = true;
    // The flag is set and the list moved out first, so a member that calls back into this group
    // finds it cancelled and cannot disturb the loop.
    auto members = std::move(members_);
    for (auto& cancelMember : members) {
      cancelMember();
    }
  }
  // Runs `cancelMember` when this group or an enclosing one is cancelled.
  void add(std::function<void()> cancelMember) {
    members_.push_back(cancelMember);
    // cancel() does not look for inner groups, so the callback is stored at each level up to the
    // outermost.
    if (parent_) {
      parent_->add(std::move(cancelMember));
    }
  }

 private:
  std::shared_ptr<CancelScope> parent_;
  bool cancelled_ = false;
  std::vector<std::function<void()>> members_;
};

}  // namespace detail

// Has to be owned by a shared_ptr: startLeaf calls shared_from_this(), which throws without an
// owner.
template <class Action>
class EffectRuntime : public std::enable_shared_from_this<EffectRuntime<Action>> {
 public:
  using Deliver = std::function<void(Action, std::optional<Animation>)>;
  using ErrorHandler = std::function<void(const std::string& origin, std::exception_ptr)>;

  // `deliver` hands an action to the store (it drops it once the store is gone); `context` holds
  // the store's dependency values, which every task runs with.
  EffectRuntime(Deliver deliver, TaskContext::Ptr context, ErrorHandler onError)
      : deliver_(std::move(deliver)), context_(std::move(context)), onError_(std::move(onError)) {}

  // Starts an effect on the main actor. `origin` describes the action that returned it.
  void start(Effect<Action> effect, std::string origin) {
    if (effect.isNone()) {
      return;
    }
    // startNode reads the clock and starts tasks from the context in force, so the store's has to
    // be in place for the whole walk.
    ContextScope scope{context_};
    auto sharedOrigin = std::make_shared<const std::string>(std::move(origin));
    startNode(std::move(effect), nullptr, sharedOrigin, [] {});
  }

  // Cancels every effect of the store (the test store's end).
  void cancelAll() {
    auto registry = std::move(registry_);
    for (auto& [id, groups] : registry) {
      for (auto& group : groups) {
        group->cancel();
      }
    }
    // This also reaches leaves outside any group. The copy keeps the loop valid whatever happens
    // to running_ meanwhile.
    auto running = running_;
    for (auto& leaf : running) {
      leaf->cancel();
    }
  }

  std::vector<InFlightEffect> inFlight() const {
    std::vector<InFlightEffect> out;
    for (const auto& leaf : running_) {
      out.push_back({*leaf->origin, leaf->deadline});
    }
    return out;
  }
  bool isIdle() const { return running_.empty(); }

 private:
  using Done = std::function<void()>;
  using Scope = std::shared_ptr<detail::CancelScope>;

  struct Leaf {
    std::shared_ptr<detail::EffectControl> control = std::make_shared<detail::EffectControl>();
    std::shared_ptr<const std::string> origin;
    std::optional<Duration> deadline;
    void cancel() { control->cancel(); }
  };
  using LeafList = std::list<std::shared_ptr<Leaf>>;

  void startNode(Effect<Action> effect, const Scope& scope, const std::shared_ptr<const std::string>& origin,
                 Done done) {
    using E = Effect<Action>;
    // A skipped node still reports its end, or a merge or sequence above it would wait forever.
    if (scope && scope->isCancelled()) {
      done();
      return;
    }
    std::visit(
        [&](auto& op) {
          using T = std::remove_cvref_t<decltype(op)>;
          if constexpr (std::is_same_v<T, typename E::None>) {
            done();
          } else if constexpr (std::is_same_v<T, typename E::SendOp>) {
            // A throw stops here, so siblings and later parts of the effect still run.
            try {
              deliver_(std::move(op.action), op.animation);
            } catch (...) {  // a reducer that threw while processing it
              if (onError_) {
                onError_(*origin, std::current_exception());
              }
            }
            done();
          } else if constexpr (std::is_same_v<T, typename E::RunOp>) {
            // This reference goes on into the task's end callback, because the coroutine may refer
            // to the function object stored in the body.
            auto body = op.body;
            auto leaf = std::make_shared<Leaf>();
            Send<Action> send(leaf->control->channel(), deliver_);
            startLeaf(leaf, body->start(std::move(send)), body, scope, origin, std::move(done));
          } else if constexpr (std::is_same_v<T, typename E::SleepOp>) {
            auto leaf = std::make_shared<Leaf>();
            ClockRef clock = detail::currentContinuousClock();
            // With the clock at 2 s and a wait of 300 ms the deadline is 2.3 s. It is kept for
            // inFlight(); the wait itself is given the duration.
            leaf->deadline = clock->now().time_since_epoch() + op.duration;
            startLeaf(leaf, detail::sleepEffect(clock, op.duration), nullptr, scope, origin, std::move(done));
          } else if constexpr (std::is_same_v<T, typename E::MergeOp>) {
            // Set to the full count before any child starts, since a send child ends inside
            // startNode. With three children the first end leaves 2 and the third calls done.
            auto remaining = std::make_shared<std::size_t>(op.effects.size());
            auto each = [remaining, done = std::move(done)] {
              if (--*remaining == 0) {
                done();
              }
            };
            for (E& child : op.effects) {
              startNode(std::move(child), scope, origin, each);
            }
          } else if constexpr (std::is_same_v<T, typename E::ConcatOp>) {
            auto parts = std::make_shared<std::vector<E>>(std::move(op.effects));
            startSequence(parts, 0, scope, origin, std::move(done));
          } else if constexpr (std::is_same_v<T, typename E::CancellableOp>) {
            // Comes before the new group is registered under the same id; the other way round the
            // effect would cancel itself.
            if (op.cancelInFlight) {
              cancel(op.id);
            }
            auto group = std::make_shared<detail::CancelScope>(scope);
            registry_[op.id].push_back(group);
            std::weak_ptr<EffectRuntime> weak = this->weak_from_this();
            auto finished = [weak, id = op.id, group, done = std::move(done)] {
              if (auto self = weak.lock()) {
                self->unregister(id, group);
              }
              done();
            };
            startNode(std::move(op.inner.front()), group, origin, std::move(finished));
          } else {
            cancel(op.id);
            done();
          }
        },
        effect.op());
  }

  // The end of each part starts the next index; with two parts, index 2 calls done. After a
  // cancel, startNode passes over the remaining parts through the same chain.
  void startSequence(const std::shared_ptr<std::vector<Effect<Action>>>& parts, std::size_t index,
                     const Scope& scope, const std::shared_ptr<const std::string>& origin, Done done) {
    if (index == parts->size()) {
      done();
      return;
    }
    std::weak_ptr<EffectRuntime> weak = this->weak_from_this();
    auto next = [weak, parts, index, scope, origin, done]() {
      if (auto self = weak.lock()) {
        self->startSequence(parts, index + 1, scope, origin, done);
      }
    };
    startNode(std::move((*parts)[index]), scope, origin, std::move(next));
  }

  void startLeaf(const std::shared_ptr<Leaf>& leaf, Async<void> body, std::shared_ptr<const RunBody<Action>> keep,
                 const Scope& scope, const std::shared_ptr<const std::string>& origin, Done done) {
    leaf->origin = origin;
    running_.push_back(leaf);
    // List iterators stay valid while other leaves come and go, so the end callback can erase its
    // own entry directly.
    auto position = std::prev(running_.end());
    std::weak_ptr<EffectRuntime> weak = this->weak_from_this();
    auto self = this->shared_from_this();  // running tasks keep the runtime, not the store
    auto finished = [self, position, keep = std::move(keep), done = std::move(done)](std::exception_ptr error) {
      const std::shared_ptr<Leaf> ended = *position;
      self->running_.erase(position);
      // done may start the next part of a sequence, whose clock and task come from the context in
      // force.
      ContextScope context{self->context_};
      if (error && !isCancellation(error) && self->onError_) {
        self->onError_(*ended->origin, error);
      }
      done();
    };
    detail::startEffectTask(leaf->control, std::move(body), std::move(finished));
    if (scope) {
      // Weak, so a group that outlives the leaf does not hold on to it.
      std::weak_ptr<Leaf> weakLeaf = leaf;
      scope->add([weakLeaf] {
        if (auto alive = weakLeaf.lock()) {
          alive->cancel();
        }
      });
    }
  }

  void cancel(const CancelID& id) {
    const auto found = registry_.find(id);
    if (found == registry_.end()) {
      return;
    }
    // Taken out of the registry before any cancel runs, so the loop does not depend on the map
    // entry.
    auto groups = std::move(found->second);
    registry_.erase(found);
    for (auto& group : groups) {
      group->cancel();
    }
  }

  // Removes this one group rather than the whole id, so other effects running under the same id
  // can still be cancelled.
  void unregister(const CancelID& id, const Scope& group) {
    const auto found = registry_.find(id);
    if (found == registry_.end()) {
      return;
    }
    std::erase(found->second, group);
    if (found->second.empty()) {
      registry_.erase(found);
    }
  }

  Deliver deliver_;
  TaskContext::Ptr context_;
  ErrorHandler onError_;
  std::unordered_map<CancelID, std::vector<Scope>> registry_;
  LeafList running_;
};

}  // namespace Platform
