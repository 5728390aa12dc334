/*
 * Pins how GoogleServiceSettings::current() combines built-in Google addresses, the google.*
 * preferences and the VORNA_GOOGLE_SERVICE environment variable. Each test works in its own
 * TemporaryHome, changes a preference or the variable, and calls current() again, because a
 * settings object already returned is a snapshot. missingSettings() answers with the preference
 * keys that are absent or refused, so the tests compare key names instead of messages. The last
 * test follows the same variable into SharedKeys::appGroupFileURL, where it decides the file name.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "app/Sources/Data/Models/GoogleServiceSettings.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/TestSupport/ScopedEnvironment.hpp"

namespace {

using Vorna::GoogleServiceSettings;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Goes through the shared storage instead of editing the settings file, so current() meets the
// value the way it would meet one saved by the running program.
void setSetting(std::string_view name, std::string value) {
  Platform::Shared<std::string>(Platform::SharedKey<std::string>::appStorage(name)).set(std::move(value));
}

TEST(GoogleServiceSettings, DefaultsToGoogleAndLacksOnlyAClientID) {
  // Has to come before the first setting is read or written, since it decides which home the
  // preferences belong to.
  const Platform::SharedTesting::TemporaryHome home;
  // A nullptr value asks for the variable to be unset, so one exported in the developer's shell
  // cannot switch this test to the fake.
  const Platform::Testing::ScopedEnvironment noFake{{"VORNA_GOOGLE_SERVICE", nullptr}};
  const auto settings = GoogleServiceSettings::current();
  EXPECT_EQ(settings.authorizationEndpoint, "https://accounts.google.com/o/oauth2/v2/auth");
  EXPECT_EQ(settings.tokenEndpoint, "https://oauth2.googleapis.com/token");
  EXPECT_EQ(settings.calendarAPIBaseURL, "https://www.googleapis.com/calendar/v3");
  EXPECT_EQ(settings.peopleAPIBaseURL, "https://people.googleapis.com");
  EXPECT_TRUE(settings.clientSecret.empty());
  EXPECT_FALSE(settings.isFakeService());
  // ElementsAre wants exactly this list. The client secret is empty at this point too, yet it is
  // not reported, so it is optional.
  EXPECT_THAT(settings.missingSettings(), ElementsAre("google.clientID"));

  setSetting("google.clientID", "123.apps.example");
  setSetting("google.clientSecret", "desktop-secret");
  const auto configured = GoogleServiceSettings::current();
  EXPECT_TRUE(configured.isConfigured());
  EXPECT_EQ(configured.clientSecret, "desktop-secret");
}

TEST(GoogleServiceSettings, ATokenGoesOnlyToHttpsOrToThisComputer) {
  const Platform::SharedTesting::TemporaryHome home;
  const Platform::Testing::ScopedEnvironment noFake{{"VORNA_GOOGLE_SERVICE", nullptr}};
  // With a client ID in place, the only key that can turn up as missing in the loop is the address
  // under test.
  setSetting("google.clientID", "123.apps.example");
  struct Row {
    const char* address;
    bool permitted;
  };
  const Row rows[] = {
      {"https://calendar.example.com/v3", true}, {"http://127.0.0.1:8080/calendar/v3", true},
      {"http://localhost:8080", true},           {"http://[::1]:8080", true},
      {"http://calendar.example.com/v3", false}, {"http://127.0.0.1.example.com/", false},
      {"ftp://127.0.0.1/", false},               {"https://", false},
      {"", false},                               {"calendar.example.com", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.address);
    setSetting("google.calendarAPIBaseURL", row.address);
    const auto missing = GoogleServiceSettings::current().missingSettings();
    if (row.permitted) {
      EXPECT_THAT(missing, IsEmpty());
    } else {
      EXPECT_THAT(missing, ElementsAre("google.calendarAPIBaseURL"));
    }
  }
  // The loop's last row left a refused calendar address behind, so three keys are reported here.
  // The expected order is client ID, token, calendar, although they were set in the opposite
  // order: the list follows a fixed order of its own.
  setSetting("google.tokenEndpoint", "http://oauth2.example.com/token");
  setSetting("google.clientID", "");
  EXPECT_THAT(GoogleServiceSettings::current().missingSettings(),
              ElementsAre("google.clientID", "google.tokenEndpoint", "google.calendarAPIBaseURL"));
}

TEST(GoogleServiceSettings, TheSwitchPointsEveryAddressAtTheLocalFakeAndWritesNothing) {
  const Platform::SharedTesting::TemporaryHome home;
  setSetting("google.clientID", "123.apps.example");
  setSetting("google.clientSecret", "desktop-secret");
  const auto settingsFile = Platform::AppPaths::settingsFile();
  // last_write_time throws when the file does not exist, so the two settings above must have
  // reached the disk by now. Taken before the switch is turned on, this time exposes a later write
  // even if it stored the same content.
  const auto written = std::filesystem::last_write_time(settingsFile);
  {
    const Platform::Testing::ScopedEnvironment fake{{"VORNA_GOOGLE_SERVICE", "http://127.0.0.1:8765/"}};
    const auto settings = GoogleServiceSettings::current();
    EXPECT_EQ(settings.clientID, "vorna-fake-google");
    EXPECT_TRUE(settings.clientSecret.empty());
    EXPECT_EQ(settings.authorizationEndpoint, "http://127.0.0.1:8765/o/oauth2/v2/auth");
    EXPECT_EQ(settings.tokenEndpoint, "http://127.0.0.1:8765/token");
    EXPECT_EQ(settings.calendarAPIBaseURL, "http://127.0.0.1:8765/calendar/v3");
    EXPECT_EQ(settings.peopleAPIBaseURL, "http://127.0.0.1:8765");
    EXPECT_TRUE(settings.isFakeService());
    EXPECT_TRUE(settings.isConfigured());
  }
  EXPECT_EQ(std::filesystem::last_write_time(settingsFile), written);
  // The variable is back to its former state once the block ends, so the saved client ID shows
  // again; the fake's ID only stood in front of it.
  EXPECT_EQ(GoogleServiceSettings::current().clientID, "123.apps.example");

  for (const char* refused : {"http://calendar.example.com:8765", "https://10.0.0.2:8765", "127.0.0.1:8765"}) {
    SCOPED_TRACE(refused);
    const Platform::Testing::ScopedEnvironment fake{{"VORNA_GOOGLE_SERVICE", refused}};
    ::testing::internal::CaptureStderr();
    const auto settings = GoogleServiceSettings::current();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // One newline means one line of notice for one call to current(); a silent fallback fails
    // here, and so does a repeated message.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    EXPECT_THAT(printed, ::testing::HasSubstr("VORNA_GOOGLE_SERVICE"));
    EXPECT_FALSE(settings.isFakeService());
    EXPECT_EQ(settings.clientID, "123.apps.example");
  }
}

// A run against the fake keeps the calendars, events and sync tokens it brings in files of its
// own, so a later run against Google finds none of the fake's; other shared files stay shared.
TEST(GoogleServiceSettings, AFakeRunKeepsItsGoogleDataInFilesOfItsOwn) {
  const Platform::SharedTesting::TemporaryHome home;
  struct Row {
    const char* name;
    const char* inFakeRun;
  };
  // The marker goes before the extension, so allEvents.json becomes allEvents.fake.json, and at
  // the end of a name without one. The last row is not Google data and keeps its name in both
  // kinds of run.
  const Row rows[] = {{"allCalendars.json", "allCalendars.fake.json"},
                      {"allEvents.json", "allEvents.fake.json"},
                      {"googleCalendarSyncTokens.json", "googleCalendarSyncTokens.fake.json"},
                      {"googleCalendarSyncVersion", "googleCalendarSyncVersion.fake"},
                      {"appleArchiveWarmupMetadata.json", "appleArchiveWarmupMetadata.json"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      const Platform::Testing::ScopedEnvironment fake{{"VORNA_GOOGLE_SERVICE", "http://127.0.0.1:8765/"}};
      EXPECT_EQ(Vorna::SharedKeys::appGroupFileURL(row.name).filename(), row.inFakeRun);
    }
    // A refused address counts as no switch at all, so it must select the ordinary files just as
    // an unset variable does. The cast gives both list elements one type; a bare nullptr beside a
    // string literal would not compile.
    for (const char* other : {static_cast<const char*>(nullptr), "http://calendar.example.com:8765"}) {
      const Platform::Testing::ScopedEnvironment notFake{{"VORNA_GOOGLE_SERVICE", other}};
      EXPECT_EQ(Vorna::SharedKeys::appGroupFileURL(row.name).filename(), row.name);
    }
  }
}

}  // namespace
