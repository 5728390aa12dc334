/*
 * Checks how the cloud settings are put together from stored values, defaults and two environment
 * variables, and when they are complete enough to use. Accounts and storage are judged separately:
 * isConfigured() can hold while isStorageConfigured() does not, and missingSettings() lists the
 * gaps of both in a fixed order. The tests that call current() work in a temporary home and read
 * the settings afresh after each change. The last one replaces the whole service through the
 * environment and checks that nothing of it reaches the stored settings.
 */
#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/TestSupport/ScopedEnvironment.hpp"

namespace {

using Vorna::GoogleServiceInfo;
using ::testing::ElementsAre;

// The value goes to storage under its name, where the next GoogleServiceInfo::current() finds it;
// an info object read earlier keeps what it had.
void setCloudSetting(std::string_view name, std::string value) {
  Platform::Shared<std::string>(Platform::SharedKey<std::string>::appStorage(name)).set(std::move(value));
}

// Fills the three values that are empty by default and leaves the addresses at their defaults. The
// one address a test then changes decides the outcome.
GoogleServiceInfo deployment() {
  GoogleServiceInfo info;
  info.apiKey = "key";
  info.projectID = "project";
  info.storageBucket = "project.bucket";
  return info;
}

TEST(CloudSettings, AnAddressIsUsedOnlyOverHttpsOrToThisComputer) {
  struct Case {
    const char* address;
    bool permitted;
  };
  const Case cases[] = {
      {"", false},
      {"https://identitytoolkit.example.com", true},
      {"http://127.0.0.1:8400", true},
      {"http://localhost:8400", true},
      {"http://[::1]:8400", true},
      {"http://identitytoolkit.example.com", false},
      {"https://", false},
      {"identitytoolkit.example.com", false},
      {"ftp://127.0.0.1", false},
  };
  for (const auto& [address, permitted] : cases) {
    auto info = deployment();
    // Replacing this one address is enough to turn both answers below. The storage bucket set in
    // deployment() matters here too, since missingSettings() would otherwise never be empty.
    info.authURL = address;
    EXPECT_EQ(info.isConfigured(), permitted) << address;
    EXPECT_EQ(info.missingSettings().empty(), permitted) << address;
  }
}

TEST(CloudSettings, MissingSettingsComeInOrderAndSplitAccountsFromStorage) {
  const Platform::SharedTesting::TemporaryHome home;
  const Platform::Testing::ScopedEnvironment noFake{{"VORNA_CLOUD_SERVICE", nullptr}};
  const auto defaults = GoogleServiceInfo::current();
  EXPECT_THAT(defaults.missingSettings(), ElementsAre("cloud.apiKey", "cloud.projectID", "cloud.storageBucket"));
  EXPECT_FALSE(defaults.isConfigured());
  // Three settings are missing, but the message names just the first, so the order of
  // missingSettings() decides what the user is told to set next.
  EXPECT_EQ(defaults.configurationProblem(),
            "The cloud platform is not set up: \"cloud.apiKey\" is empty. Set it in Settings → Data and Sync → "
            "Cloud Service.");

  // Key and project are enough for accounts, as the addresses have defaults. The bucket is still
  // empty, which holds back storage alone.
  setCloudSetting("cloud.apiKey", "key");
  setCloudSetting("cloud.projectID", "project");
  const auto accountsOnly = GoogleServiceInfo::current();
  EXPECT_TRUE(accountsOnly.isConfigured());
  EXPECT_FALSE(accountsOnly.isStorageConfigured());
  EXPECT_THAT(accountsOnly.missingSettings(), ElementsAre("cloud.storageBucket"));

  setCloudSetting("cloud.storageBucket", "project.bucket");
  // Two different faults at once: a plain http address of another host, and an address stored as
  // empty. The empty one is reported as missing instead of falling back to its default.
  setCloudSetting("cloud.tokenURL", "http://tokens.example.com");
  setCloudSetting("cloud.storageURL", "");
  const auto refused = GoogleServiceInfo::current();
  EXPECT_THAT(refused.missingSettings(), ElementsAre("cloud.tokenURL", "cloud.storageURL"));
  EXPECT_FALSE(refused.isConfigured());
  // The wording depends on the fault: a refused address is told the https rule, while an empty
  // setting is called empty.
  EXPECT_EQ(refused.configurationProblem(),
            "The cloud platform is not set up: \"cloud.tokenURL\" must start with https:// (http only to this "
            "computer). Set it in Settings → Data and Sync → Cloud Service.");

  setCloudSetting("cloud.tokenURL", "https://tokens.example.com/");
  const auto noStorage = GoogleServiceInfo::current();
  EXPECT_EQ(noStorage.tokenURL, "https://tokens.example.com");  // paths are appended to it
  EXPECT_TRUE(noStorage.isConfigured());
  // With the token address accepted, the empty storage address is the one gap left. Accounts work
  // again, yet configurationProblem() still returns a message, so its text alone does not mean
  // that accounts are unusable.
  EXPECT_FALSE(noStorage.isStorageConfigured());
  EXPECT_EQ(noStorage.configurationProblem(),
            "The cloud platform is not set up: \"cloud.storageURL\" is empty. Set it in Settings → Data and Sync → "
            "Cloud Service.");
}

TEST(CloudSettings, TheFakeServiceTakesOverForOneRunOnlyWhenLoopback) {
  const Platform::SharedTesting::TemporaryHome home;
  // A permitted database address is stored first, so the blocks below can show that a fake run
  // does not pick it up.
  setCloudSetting("cloud.databaseURL", "https://db.example.com");
  {
    // The first variable supplies the account, token and storage addresses, and the second the
    // database. Both lose their final slash.
    const Platform::Testing::ScopedEnvironment fake{{"VORNA_CLOUD_SERVICE", "http://127.0.0.1:8400/"},
                                                    {"VORNA_CLOUD_DATABASE", "http://127.0.0.1:8401/"}};
    const auto info = GoogleServiceInfo::current();
    EXPECT_TRUE(info.isFakeService());
    EXPECT_EQ(info.authURL, "http://127.0.0.1:8400");
    EXPECT_EQ(info.tokenURL, "http://127.0.0.1:8400");
    EXPECT_EQ(info.storageURL, "http://127.0.0.1:8400");
    EXPECT_EQ(info.databaseURL, "http://127.0.0.1:8401");
    EXPECT_EQ(info.apiKey, "vorna-fake-cloud");
    EXPECT_EQ(info.projectID, "vorna-fake-cloud");
    EXPECT_EQ(info.storageBucket, "vorna-fake-cloud");
    EXPECT_TRUE(info.isStorageConfigured());
  }
  {
    // Without the fake's database the run has none: the fake's tokens never go to the settings' one.
    const Platform::Testing::ScopedEnvironment fake{{"VORNA_CLOUD_SERVICE", "http://127.0.0.1:8400/"},
                                                    {"VORNA_CLOUD_DATABASE", nullptr}};
    EXPECT_EQ(GoogleServiceInfo::current().databaseURL, "");
    // An empty database address leaves the whole run unconfigured, not just the database.
    EXPECT_FALSE(GoogleServiceInfo::current().isConfigured());
  }
  {
    // The database variable has to pass the loopback test by itself. Here it names the very
    // address that is stored, and the result is still empty.
    const Platform::Testing::ScopedEnvironment fake{{"VORNA_CLOUD_SERVICE", "http://127.0.0.1:8400/"},
                                                    {"VORNA_CLOUD_DATABASE", "https://db.example.com"}};
    // Capturing must start before the settings are read, because the warning is printed during
    // that read.
    testing::internal::CaptureStderr();
    EXPECT_EQ(GoogleServiceInfo::current().databaseURL, "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "VORNA_CLOUD_DATABASE is not a loopback address (http://127.0.0.1:<port>); it is ignored\n");
  }
  // Nothing of the run was written to the settings.
  EXPECT_TRUE(Platform::Shared<std::string>(Platform::SharedKey<std::string>::appStorage("cloud.apiKey")).value().empty());
  testing::internal::CaptureStderr();
  // The refused values are plain http to a remote host, https to an address that is not loopback,
  // loopback with a query, and text that is no address. Each leaves the defaults and an empty key
  // in place.
  for (const char* refused : {"http://cloud.example.com:8400", "https://10.0.0.1", "http://127.0.0.1:8400/?x=1", "nonsense"}) {
    const Platform::Testing::ScopedEnvironment fake{{"VORNA_CLOUD_SERVICE", refused}};
    const auto info = GoogleServiceInfo::current();
    EXPECT_FALSE(info.isFakeService()) << refused;
    EXPECT_TRUE(info.apiKey.empty()) << refused;
    EXPECT_EQ(info.authURL, "https://identitytoolkit.googleapis.com") << refused;
  }
  // One line for the run, however often the settings are read.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "VORNA_CLOUD_SERVICE is not a loopback address (http://127.0.0.1:<port>); it is ignored\n");
}

}  // namespace
