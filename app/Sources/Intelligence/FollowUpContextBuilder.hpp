#pragma once

#include <cstdint>
#include <memory>

#include "app/Sources/Intelligence/FollowUpContext.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// Assembles a FollowUpContext from the shared tasks, projects, events and calendars, the chat
// thread and the user's memory. Made afresh by each run of a scheduler and dropped after it; it
// only reads. The time is the `date` dependency's, the calendar the current one.
class FollowUpContextBuilder final : public Platform::Actor {
 public:
  FollowUpContextBuilder();
  ~FollowUpContextBuilder();
  FollowUpContextBuilder(const FollowUpContextBuilder&) = delete;
  FollowUpContextBuilder& operator=(const FollowUpContextBuilder&) = delete;

  // Yesterday, today, tomorrow and the day after (each a local midnight), with at most `limit`
  // task hits (at least one) and event hits (one to 100) a day; the thread's summary and last 25
  // messages; the memory trimmed, cut to 1200 characters and whole.
  [[nodiscard]] Platform::Async<FollowUpContext> build(std::int64_t limit);
  // The same from a builder made for this one context, as each scheduler run does.
  [[nodiscard]] static Platform::Async<FollowUpContext> buildOnce(std::int64_t limit);
  // The day that starts at `dayStart`: its tasks and events up to one second before the next day.
  [[nodiscard]] Platform::Async<FollowUpContext::DaySlice> daySlice(Platform::Date dayStart,
                                                                    std::int64_t limit);

  static constexpr std::size_t recentMessageCount = 25;
  static constexpr std::size_t memoryCharacterLimit = 1200;

 private:
  struct Bindings;
  // The shared lists as one read found them, with the moment it took as now: of the tasks and
  // events only those dated in the days a context searches, copied out once for all of them.
  struct Lists;
  Platform::Async<FollowUpContext> buildOnActor(std::int64_t limit);
  static std::shared_ptr<const Lists> readLists(const Bindings& bindings, Platform::Date firstDay,
                                                Platform::Date lastDay);
  static FollowUpContext::DaySlice sliceNow(const Lists& lists, Platform::Date dayStart, std::int64_t limit);

  // Shared with the day slices' child tasks, which may outlive a cancelled build.
  std::shared_ptr<const Bindings> bindings_;
};

}  // namespace Vorna
