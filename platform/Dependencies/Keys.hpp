#pragma once

#include "platform/Base/Date.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Concurrency/Clock.hpp"

#include <functional>
#include <memory>
#include <string_view>

namespace Platform {

// Makes identifiers: random version-4 ones live; in tests an incrementing sequence
// 00000000-0000-0000-0000-000000000000, ...-000000000001, ... that every copy advances together.
class UUIDGenerator {
 public:
  static UUIDGenerator random();
  static UUIDGenerator incrementing();
  explicit UUIDGenerator(std::function<UUID()> make) : make_(std::move(make)) {}
  UUID operator()() const { return make_(); }

 private:
  std::function<UUID()> make_;
};

// Tells the time: now live; tests pin an instant.
class DateGenerator {
 public:
  static DateGenerator now();
  static DateGenerator constant(Date date);
  explicit DateGenerator(std::function<Date()> make) : make_(std::move(make)) {}
  Date operator()() const { return make_(); }

 private:
  std::function<Date()> make_;
};

// `uuid`: live and preview random; test incrementing from zero, fresh per test base.
struct UUIDKey {
  using Value = UUIDGenerator;
  static constexpr std::string_view name = "uuid";
  static UUIDGenerator liveValue();
  static UUIDGenerator testValue();
};

// `date`: live and preview now; a test must pin it (reading it without an override fails the
// test, as its time would differ from run to run).
struct DateKey {
  using Value = DateGenerator;
  static constexpr std::string_view name = "date";
  static DateGenerator liveValue();
  static DateGenerator testValue();
};

// `continuousClock`: live and preview the monotonic clock (timers on the pool); a test installs
// its TestClock (reading it without an override fails the test).
struct ContinuousClockKey {
  using Value = ClockRef;
  static constexpr std::string_view name = "continuousClock";
  static ClockRef liveValue();
  static ClockRef testValue();
};

}  // namespace Platform
