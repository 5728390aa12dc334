/*
 * Checks which folders AppPaths derives from the environment variables. Each test builds an
 * Environment before its first query, and that object's destructor puts the variables back when
 * the scope ends, so one set of values does not leak into the next.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/Base/AppPaths.hpp"

namespace Platform {
namespace {

// Sets the variables for one test (nullptr unsets) and restores them after.
class Environment {
 public:
  Environment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      // Copied into a string because the pointer from getenv may no longer hold the old value
      // after setenv. nullopt keeps "was unset" apart from "was empty", so the destructor knows
      // when to unset.
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      if (value) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(AppPaths, VornaHomeHoldsEverything) {
  // XDG_DATA_HOME is set on purpose: /x/data must not show up in a result while VORNA_HOME is set.
  const Environment env{
      {"VORNA_HOME", "/tmp/vh"}, {"XDG_DATA_HOME", "/x/data"}, {"VORNA_CALENDARS", nullptr}};
  EXPECT_EQ(AppPaths::dataDirectory(), "/tmp/vh");
  EXPECT_EQ(AppPaths::cacheDirectory(), "/tmp/vh/cache");
  EXPECT_EQ(AppPaths::logDirectory(), "/tmp/vh/log");
  EXPECT_EQ(AppPaths::settingsFile(), "/tmp/vh/settings.json");
  EXPECT_EQ(AppPaths::calendarsDirectory(), "/tmp/vh/calendars");
  EXPECT_EQ(AppPaths::calendarHistoryDirectory(), "/tmp/vh/calendar-history");
}

TEST(AppPaths, WithoutVornaHomeTheXDGFoldersDecide) {
  struct Case {
    const char* data;
    const char* cache;
    const char* state;
    const char* expectedData;
    const char* expectedCache;
    const char* expectedLog;
  };
  const Case cases[] = {
      {"/x/data", "/x/cache", "/x/state", "/x/data/vorna", "/x/cache/vorna", "/x/state/vorna/log"},
      {nullptr, nullptr, nullptr, "/home/u/.local/share/vorna", "/home/u/.cache/vorna",
       "/home/u/.local/state/vorna/log"},
      // Relative values are invalid by the XDG rules and ignored; so are empty ones.
      {"rel/data", "", "rel", "/home/u/.local/share/vorna", "/home/u/.cache/vorna",
       "/home/u/.local/state/vorna/log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expectedData);
    // Built inside the loop, so one row's values are undone before the next row's are set. The
    // fixed HOME makes the fallbacks predictable: without XDG_CACHE_HOME the cache is
    // /home/u/.cache/vorna.
    const Environment env{{"VORNA_HOME", nullptr},     {"HOME", "/home/u"},
                          {"XDG_DATA_HOME", c.data},   {"XDG_CACHE_HOME", c.cache},
                          {"XDG_STATE_HOME", c.state}, {"VORNA_CALENDARS", nullptr}};
    EXPECT_EQ(AppPaths::dataDirectory(), c.expectedData);
    EXPECT_EQ(AppPaths::cacheDirectory(), c.expectedCache);
    EXPECT_EQ(AppPaths::logDirectory(), c.expectedLog);
    EXPECT_EQ(AppPaths::settingsFile(), std::string(c.expectedData) + "/settings.json");
  }
}

TEST(AppPaths, CalendarsFolderCanBeSetApartAndChangesAreFollowedAtOnce) {
  const Environment env{{"VORNA_HOME", "/tmp/one"}, {"VORNA_CALENDARS", "/srv/cals"}};
  EXPECT_EQ(AppPaths::calendarsDirectory(), "/srv/cals");
  EXPECT_EQ(AppPaths::calendarHistoryDirectory(), "/tmp/one/calendar-history");
  // Set behind the back of `env`, which still holds the value from before the test and so undoes
  // this change too. The next check fails if the path from /tmp/one was remembered.
  setenv("VORNA_HOME", "/tmp/two", 1);
  EXPECT_EQ(AppPaths::dataDirectory(), "/tmp/two");
}

}  // namespace
}  // namespace Platform
