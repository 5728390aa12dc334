/*
 * Checks where a zone or locale comes from and what a zone then says about offsets and
 * transitions. A process default wins over the environment, and the environment is read when no
 * default is set. Both are state of the whole process, so the tests clear the default before they
 * rely on variables, and change variables through a guard that restores them. Values made as
 * autoupdating are asked again after each change, to show that they follow it while a plain
 * current value does not.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Platform {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
 public:
  // A null value unsets the variable for the guard's lifetime. Only the pointer to the name is
  // kept, so the name must outlive the guard; string literals do.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // The old text is copied before setenv runs, because the pointer from getenv may no longer
    // hold it afterwards.
    if (const char* old = std::getenv(name))
      old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // A copy would restore the variable a second time, at the wrong moment.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Empty means the variable did not exist, which the destructor restores with unsetenv; a
  // variable set to an empty string is put back as such.
  std::optional<std::string> old_;
};

const Date summer = Date::fromTimeIntervalSince1970(1719835200);  // 2024-07-01 12:00 UTC
const Date winter = Date::fromTimeIntervalSince1970(1704110400);  // 2024-01-01 12:00 UTC

TEST(TimeZone, IdentifiersAreCheckedAndOffsetsFollowTheRules) {
  EXPECT_FALSE(TimeZone::fromIdentifier("Mars/Olympus"));
  EXPECT_FALSE(TimeZone::fromIdentifier(""));
  const auto berlin = TimeZone::fromIdentifier("Europe/Berlin");
  ASSERT_TRUE(berlin);
  EXPECT_EQ(berlin->identifier(), "Europe/Berlin");
  EXPECT_EQ(berlin->secondsFromGMT(winter), 3600);
  EXPECT_EQ(berlin->secondsFromGMT(summer), 7200);
  EXPECT_TRUE(berlin->isDaylightSavingTime(summer));
  EXPECT_FALSE(berlin->isDaylightSavingTime(winter));
  // India is five and a half hours ahead: 5.5 * 3600 = 19800, so offsets are not limited to whole
  // hours.
  EXPECT_EQ(TimeZone::fromIdentifier("Asia/Kolkata")->secondsFromGMT(summer), 19800);
  EXPECT_EQ(TimeZone::utc().secondsFromGMT(summer), 0);
}

// Berlin springs forward on 31 March 2024 at 01:00 UTC and falls back on 27 October at 01:00 UTC;
// a zone that never changes has no next change.
TEST(TimeZone, TheNextTransitionIsTheNextChangeOfOffset) {
  const auto berlin = TimeZone::fromIdentifier("Europe/Berlin");
  ASSERT_TRUE(berlin);
  const Date spring = Date::fromTimeIntervalSince1970(1711846800);
  const Date autumn = Date::fromTimeIntervalSince1970(1729990800);
  EXPECT_EQ(berlin->nextTransition(winter), spring);
  // One second before the change the answer is still that change, while the query at the change
  // itself skips to autumn.
  EXPECT_EQ(berlin->nextTransition(spring.addingTimeInterval(-1)), spring);
  EXPECT_EQ(berlin->nextTransition(spring), autumn);  // strictly after
  EXPECT_EQ(berlin->nextTransition(summer), autumn);
  EXPECT_EQ(berlin->secondsFromGMT(spring.addingTimeInterval(-1)), 3600);
  EXPECT_EQ(berlin->secondsFromGMT(spring), 7200);
  EXPECT_EQ(TimeZone::utc().nextTransition(summer), std::nullopt);
}

TEST(TimeZone, TheSystemZoneComesFromTheProcessDefaultThenTZ) {
  // A default left set would win over TZ and hide what the rows test.
  TimeZone::setProcessDefault(std::nullopt);
  struct Case {
    const char* tz;
    const char* expected;
  };
  // TZ may hold a plain name, a name after a colon, or a path into the zoneinfo directory; all
  // three come down to the bare identifier.
  const Case cases[] = {
      {"Europe/Berlin", "Europe/Berlin"},
      {":America/New_York", "America/New_York"},
      {"/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo"},
  };
  // Made once, before the loop, so the same object has to give a new answer for each row.
  const auto live = TimeZone::autoupdatingCurrent();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    const ScopedEnvironment tz("TZ", c.tz);
    EXPECT_EQ(TimeZone::current().identifier(), c.expected);
    EXPECT_EQ(live.identifier(), c.expected);
  }
  {
    // A zone the C library could not read either counts as UTC.
    const ScopedEnvironment tz("TZ", "Nowhere/Special");
    EXPECT_EQ(TimeZone::current().secondsFromGMT(summer), 0);
  }
  const ScopedEnvironment tz("TZ", "Europe/Berlin");
  TimeZone::setProcessDefault(TimeZone::fromIdentifier("Asia/Tokyo"));
  EXPECT_EQ(live.identifier(), "Asia/Tokyo");
  TimeZone::setProcessDefault(std::nullopt);
  EXPECT_EQ(live.identifier(), "Europe/Berlin");
}

TEST(TimeZone, AFixedCopyDoesNotFollowAndTheLiveZoneDoes) {
  const ScopedEnvironment tz("TZ", "Europe/Berlin");
  const auto fixed = TimeZone::current();
  const auto live = TimeZone::autoupdatingCurrent();
  // Set directly while the guard is alive; its destructor still restores the value from before the
  // test.
  setenv("TZ", "America/New_York", 1);
  EXPECT_EQ(fixed.secondsFromGMT(winter), 3600);
  // New York is five hours behind UTC in winter: -5 * 3600 = -18000.
  EXPECT_EQ(live.secondsFromGMT(winter), -18000);
  EXPECT_TRUE(live.isAutoupdating());
  EXPECT_NE(fixed, live);
}

TEST(Locale, TheUserLocaleComesFromTheProcessDefaultThenTheEnvironment) {
  Locale::setProcessDefault(std::nullopt);
  struct Case {
    const char* lcAll;
    const char* lang;
    const char* expected;
  };
  // LC_ALL wins over LANG, the encoding and the @ modifier are cut off, and C, POSIX or no
  // variable at all give en_US_POSIX.
  const Case cases[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE"}, {nullptr, "fr_FR.UTF-8@euro", "fr_FR"},
      {"C", nullptr, "en_US_POSIX"},           {nullptr, "POSIX", "en_US_POSIX"},
      {nullptr, nullptr, "en_US_POSIX"},
  };
  // Unset for the whole test, so that a value inherited by the process cannot take part in the
  // result.
  const ScopedEnvironment lcTime("LC_TIME", nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const ScopedEnvironment all("LC_ALL", c.lcAll);
    const ScopedEnvironment lang("LANG", c.lang);
    EXPECT_EQ(Locale::current().identifier(), c.expected);
    EXPECT_EQ(Locale::autoupdatingCurrent().identifier(), c.expected);
  }
  Locale::setProcessDefault(Locale("sv_SE"));
  EXPECT_EQ(Locale::autoupdatingCurrent().identifier(), "sv_SE");
  EXPECT_EQ(Locale::current().languageCode(), "sv");
  EXPECT_EQ(Locale::current().regionCode(), "SE");
  // Cleared again so that sv_SE does not stay the default for tests that run later in this
  // process.
  Locale::setProcessDefault(std::nullopt);
  EXPECT_EQ(Locale("de").regionCode(), "");
}

}  // namespace
}  // namespace Platform
