/*
 * Drives the warning helper on a test clock and watches the shared "warning" key it writes to.
 * Showing a warning sets the key at once and schedules its clearing three seconds later, so the
 * tests alternate between showing, advancing the clock and reading the key. Each test, and each
 * row of the error table, builds its own fixture, which keeps a pending clearing from reaching
 * into the next case.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

using namespace std::chrono_literals;
using Vorna::Warning;
using Vorna::WarningHelper;
using Vorna::WarningType;

namespace {

// The main loop, a test clock as the `continuousClock` and a fresh "warning" key.
struct WarningFixture {
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  // Members are built in the order they are declared: the clock has to exist before this lambda
  // hands it to the scope, and the warning key comes last so that it is made with the scope in
  // place.
  Platform::DependencyScope scope{[this] {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    values.set<Platform::ContinuousClockKey>(clock);
    return values;
  }()};
  Platform::Shared<std::optional<Warning>> warning{Vorna::SharedKeys::warning};

  // Moves the test clock through the loop, so work that falls due on the way gets to run and no
  // real time is spent waiting.
  void advance(std::chrono::milliseconds by) { loop.advance(*clock, by); }
};

}  // namespace

TEST(WarningHelper, aWarningIsClearedThreeSecondsLater) {
  WarningFixture f;
  WarningHelper::showWarning("Upload successful", std::nullopt, WarningType::success);
  EXPECT_EQ(f.warning.value(), Warning("Upload successful", std::nullopt, WarningType::success));
  // One millisecond short of the limit; the next step makes it exactly 3000 ms.
  f.advance(2999ms);
  EXPECT_TRUE(f.warning.value().has_value());
  f.advance(1ms);
  EXPECT_FALSE(f.warning.value().has_value());
}

TEST(WarningHelper, aLaterWarningKeepsItsFullThreeSeconds) {
  WarningFixture f;
  WarningHelper::showWarning("First", std::nullopt, WarningType::info);
  // The first clearing falls due at 3000 ms and the second, shown at 1000 ms, at 4000 ms. The
  // checks below look at both moments.
  f.advance(1000ms);
  WarningHelper::showWarning("Second", "details", WarningType::warning);
  EXPECT_EQ(f.warning.value()->title, "Second");  // replaced at once
  f.advance(2000ms);                              // the first one's clearing passes it by
  ASSERT_TRUE(f.warning.value().has_value());
  EXPECT_EQ(f.warning.value()->title, "Second");
  f.advance(1000ms);  // 3.0 s after the second
  EXPECT_FALSE(f.warning.value().has_value());

  // The same message shown again is a new warning with its own 3.0 s.
  WarningHelper::showWarning("Third", std::nullopt, WarningType::info);
  // Shown at 0 and again at 2000 ms: the old clearing at 3000 ms must leave the key alone, and the
  // new one empties it at 5000 ms. Both warnings have the same content, so comparing content could
  // not tell whose clearing it is.
  f.advance(2000ms);
  WarningHelper::showWarning("Third", std::nullopt, WarningType::info);
  f.advance(1000ms);
  EXPECT_TRUE(f.warning.value().has_value());
  f.advance(2000ms);
  EXPECT_FALSE(f.warning.value().has_value());
}

TEST(WarningHelper, errorsAreErrorWarningsAndLimitsBringTheirOwnTitle) {
  const struct {
    // An exception_ptr can hold anything thrown, so the table also covers an int, which has no
    // message and falls back to the title passed in. The text "disk full" is not shown either; the
    // limit error alone replaces that title.
    std::exception_ptr error;
    const char* title;
  } cases[] = {
      {std::make_exception_ptr(Vorna::WorkspaceLimitError(Vorna::WorkspaceLimitError::Case::maxAreasPerUserReached)),
       "You can create up to 25 areas."},
      {std::make_exception_ptr(std::runtime_error("disk full")), "Error creating area"},
      {std::make_exception_ptr(42), "Error creating area"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    WarningFixture f;
    WarningHelper::showError(c.error, "Error creating area");
    const auto shown = f.warning.value();
    // The lines below dereference the value, so an empty key has to end the test here.
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, c.title);
    EXPECT_EQ(shown->type, WarningType::error);
    EXPECT_FALSE(shown->description);
  }
  WarningFixture f;
  WarningHelper::showError(std::logic_error("x"), "Error signing in", "Check the address");
  // With an explicit description the error's own text "x" still appears nowhere.
  EXPECT_EQ(f.warning.value(), Warning("Error signing in", "Check the address", WarningType::error));
  WarningHelper::clearWarning();
  EXPECT_FALSE(f.warning.value().has_value());
  WarningHelper::clearWarning();  // an empty key stays empty
  EXPECT_FALSE(f.warning.value().has_value());
}
