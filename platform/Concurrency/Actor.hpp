#pragma once

#include "platform/Concurrency/Async.hpp"

#include <chrono>

namespace Platform {

// The base of a class that owns a strand: each public async operation moves onto it with
// onActor, so operations run one at a time. The actor is re-entrant at awaits: while an operation
// awaits something else (the main actor, another actor, a sleep) the strand is free and other
// operations run meanwhile, so an operation that must stay in one turn (fetch, then write) does
// not await in between. An operation runs with its caller's task context (dependency values) and
// the caller resumes on its own executor afterwards; cancelling the caller cancels the operation.
//   class ModelActorDatabase : public Platform::Actor {
//    public:
//     [[nodiscard]] Platform::Async<void> save() { return onActor(saveOnActor(this)); }
//     [[nodiscard]] Platform::Async<int> count() { return onActor([this] { return rows_.size(); }); }
//   };
class Actor {
 public:
  Actor();                         // a new strand over the pool (over the TestMainLoop in tests)
  explicit Actor(Executor serial);  // a given serial executor (the main actor, say)

  const Executor& executor() const noexcept { return serial_; }
  // Whether the calling code runs on this actor's strand right now.
  bool isCurrent() const;
  // Blocks the calling thread until the work queued on the actor before the call has run, for at
  // most `timeout`; false when the time ran out. For the program's end: after the event loop and
  // before the pools stop, so that a write already on its way is not dropped. Work that awaits
  // something else in between is not waited for beyond that await. Never on the actor itself.
  bool drain(std::chrono::milliseconds timeout) const;

  // Runs an Async<T>, or a synchronous nullary closure returning R, on the actor; gives Async<T>
  // or Async<R>. Defined in Asio.hpp: include it where you call it.
  template <class Op>
  [[nodiscard]] auto onActor(Op op) const;

 protected:
  ~Actor() = default;

 private:
  Executor serial_;
};

}  // namespace Platform
