/*
 * Pins down which addresses and key the assistant uses, given the stored settings and the
 * VORNA_ASSISTANT_SERVICE variable. The tests that read the current settings first set up a
 * temporary home and then the variable, because AssistantServiceSettings::current() takes its
 * values from both. Each call gives a snapshot, so a test calls it again after changing a setting.
 * The address rule is also checked alone, through a table, since it decides what missingSettings()
 * reports.
 */
#include <gmock/gmock.h>

#include "app/Sources/Data/Models/AssistantServiceSettings.hpp"
#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Keychain/InMemoryKeychain.hpp"
#include "platform/Keychain/KeychainKey.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/TestSupport/ScopedEnvironment.hpp"

namespace {

using Vorna::AssistantServiceSettings;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes through a short-lived Shared for the key. Later reads see the value because storage goes
// by name, so a TemporaryHome must be alive first or the write would land outside the test's own
// home.
void setAssistantSetting(std::string_view name, std::string value) {
  Platform::Shared<std::string>(Platform::SharedKey<std::string>::appStorage(name)).set(std::move(value));
}

TEST(AssistantServiceSettings, DefaultsToThePublicServiceWithTheWebSearchOff) {
  const Platform::SharedTesting::TemporaryHome home;
  // A null value takes the variable away for this scope. Were it set to a loopback address in the
  // shell that runs the tests, it would replace the stored settings checked below.
  const Platform::Testing::ScopedEnvironment noFake{{"VORNA_ASSISTANT_SERVICE", nullptr}};
  auto settings = AssistantServiceSettings::current();
  EXPECT_EQ(settings.assistantServiceURL, "https://api.openai.com");
  EXPECT_EQ(settings.webSearchServiceURL, "");
  EXPECT_FALSE(settings.isWebSearchConfigured());
  EXPECT_THAT(settings.missingSettings(), IsEmpty());

  setAssistantSetting("assistantServiceURL", "");  // an empty stored value reads as the default
  setAssistantSetting("webSearchServiceURL", "https://search.example.org/");
  settings = AssistantServiceSettings::current();
  EXPECT_EQ(settings.assistantServiceURL, "https://api.openai.com");
  EXPECT_EQ(settings.webSearchServiceURL, "https://search.example.org");
  EXPECT_TRUE(settings.isWebSearchConfigured());

  // A filled setting still counts as missing when its address is refused: here plain http to
  // another host, and a query. An empty web search address was not reported above, so that one is
  // optional.
  setAssistantSetting("assistantServiceURL", "http://models.example.org");
  setAssistantSetting("webSearchServiceURL", "https://search.example.org/?q=");
  EXPECT_THAT(AssistantServiceSettings::current().missingSettings(), ElementsAre("assistantServiceURL", "webSearchServiceURL"));
}

TEST(AssistantServiceSettings, TheKeyOrAQueryGoesOnlyToHttpsOrToThisComputer) {
  struct Row {
    const char* address;
    bool permitted;
  };
  // Plain http passes for the three loopback forms, with or without a final slash. Https passes
  // for other hosts, but not with a user name, a query, a fragment or an empty host.
  const Row rows[] = {
      {"https://api.example.com", true},        {"https://api.example.com/", true},
      {"http://127.0.0.1:8080", true},          {"http://localhost:8080/", true},
      {"http://[::1]:9000", true},              {"http://api.example.com", false},
      {"https://user:pw@api.example.com", false}, {"https://api.example.com/?x=1", false},
      {"https://api.example.com/#top", false},  {"ftp://127.0.0.1", false},
      {"https://", false},                      {"", false},
      {"not a url", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(AssistantServiceSettings::isPermittedAddress(row.address), row.permitted);
  }
}

TEST(AssistantServiceSettings, TheFakeServiceTakesBothAddressesAndItsOwnKeyWithoutTheKeyring) {
  const Platform::SharedTesting::TemporaryHome home;
  auto keychain = std::make_shared<Platform::InMemoryKeychain>();
  // With the keychain unavailable, reading a stored key throws. That makes serviceKey() succeeding
  // below proof that the fake's key does not come from there.
  keychain->setState(Platform::InMemoryKeychain::State::unavailable);
  auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
  values.set<Platform::KeychainKey>(keychain);
  const Platform::DependencyScope scope(values);
  {
    const Platform::Testing::ScopedEnvironment fake{{"VORNA_ASSISTANT_SERVICE", "http://127.0.0.1:4321/"}};
    const auto settings = AssistantServiceSettings::current();
    EXPECT_TRUE(settings.fakeService);
    EXPECT_EQ(settings.assistantServiceURL, "http://127.0.0.1:4321");
    EXPECT_EQ(settings.webSearchServiceURL, "http://127.0.0.1:4321");
    EXPECT_EQ(settings.serviceKey(), "vorna-fake-assistant");
  }
  {
    // This address would pass isPermittedAddress, yet it is refused as a fake because it is not
    // loopback. The default address and the keychain are used again, hence the error expected from
    // serviceKey().
    const Platform::Testing::ScopedEnvironment notLoopback{{"VORNA_ASSISTANT_SERVICE", "https://api.example.com"}};
    const auto settings = AssistantServiceSettings::current();
    EXPECT_FALSE(settings.fakeService);
    EXPECT_EQ(settings.assistantServiceURL, "https://api.openai.com");
    try {
      (void)settings.serviceKey();
      // Without this line a call that returned normally would pass the test unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const Vorna::KeychainHelper::KeychainError& error) {
      EXPECT_EQ(error.errorCase(), Vorna::KeychainHelper::KeychainError::Case::unavailable);
    }
  }
}

}  // namespace
