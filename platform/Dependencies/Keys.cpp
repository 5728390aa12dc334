/*
 * Supplies the live and test values of the identifier, date and clock keys. Live values draw on
 * real sources. In tests, identifiers count up from zero, while the date and clock can be fetched
 * but fail once used.
 */
#include "platform/Dependencies/Keys.hpp"

#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyKey.hpp"

#include <atomic>

namespace Platform {

UUIDGenerator UUIDGenerator::random() {
  return UUIDGenerator([] { return UUID(); });
}

UUIDGenerator UUIDGenerator::incrementing() {
  // Held by shared_ptr because copying the generator copies its lambda; all copies then draw from
  // one sequence without repeating a number.
  auto counter = std::make_shared<std::atomic<std::uint64_t>>(0);
  return UUIDGenerator([counter] {
    const std::uint64_t n = counter->fetch_add(1, std::memory_order_relaxed);
    UUID::Bytes bytes{};
    for (int i = 0; i < 8; ++i) {
      // Writes the counter big-endian into the last eight bytes: n = 258 gives byte 14 = 1 and
      // byte 15 = 2, so the text ends in 0102.
      bytes[static_cast<std::size_t>(15 - i)] = static_cast<std::uint8_t>(n >> (8 * i));
    }
    return UUID(bytes);
  });
}

DateGenerator DateGenerator::now() {
  return DateGenerator([] { return Date::now(); });
}

DateGenerator DateGenerator::constant(Date date) {
  return DateGenerator([date] { return date; });
}

UUIDGenerator UUIDKey::liveValue() { return UUIDGenerator::random(); }
UUIDGenerator UUIDKey::testValue() { return UUIDGenerator::incrementing(); }

DateGenerator DateKey::liveValue() { return DateGenerator::now(); }
DateGenerator DateKey::testValue() {
  return DateGenerator([]() -> Date { detail::failUnimplemented(DateKey::name, {}); });
}

namespace {

// The test value of the clock: a test that waits must say on which clock.
class UnimplementedClock final : public Clock {
 public:
  Instant now() const override { detail::failUnimplemented(ContinuousClockKey::name, "now"); }
  // Not a coroutine, so it fails at the call itself rather than when the result is awaited.
  Async<void> sleep(Duration) override { detail::failUnimplemented(ContinuousClockKey::name, "sleep"); }
};

}  // namespace

ClockRef ContinuousClockKey::liveValue() { return ContinuousClock::shared(); }
ClockRef ContinuousClockKey::testValue() { return std::make_shared<UnimplementedClock>(); }

}  // namespace Platform
