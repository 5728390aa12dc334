/*
 * Drives the service settings feature through a test store, with an in-memory keychain and a
 * scripted language model in place of the real ones. An edit changes a field's text alone; a
 * commit trims and checks it, then either stores it or leaves a refusal on the field. The tests
 * look at both ends of that path: the expected state change, and what the shared storage or the
 * settings' readers hold afterwards. The service key takes another route, from a submitted action
 * to the keychain, and the state learns only whether a key is saved. Both run on one fixture,
 * whose keychain and model a test can change while a store is in use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Data/Models/AssistantServiceSettings.hpp"
#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"
#include "app/Sources/Data/Models/GoogleServiceSettings.hpp"
#include "app/Sources/Intelligence/OnDeviceModelKey.hpp"
#include "app/Sources/Settings/ServiceSettings/ServiceSettingsCard.hpp"
#include "app/Sources/Settings/ServiceSettings/ServiceSettingsFeature.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Keychain/InMemoryKeychain.hpp"
#include "platform/Keychain/KeychainKey.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

using Vorna::ServiceSettingsCard;
using Vorna::ServiceSettingsFeature;
using Vorna::SettingsPage;
using Feature = ServiceSettingsFeature;
using Secret = ServiceSettingsFeature::Secret;

namespace {

// Goes from the setting's name to its shared key and reads the value outside the store, so a test
// sees what was written and not what the state claims. An unknown name gives a marker text, which
// makes a comparison fail readably instead of dereferencing an empty optional.
std::string stored(std::string_view name) {
  const auto setting = ServiceSettingsCard::setting(name);
  return setting ? Platform::Shared<std::string>(setting->key).value() : "<no such setting>";
}

// Stands in for the language model: availability() gives back whatever `answer` holds when its
// body runs, without any request. An empty answer plays the part of a server that is not there, a
// text that of the model it offers. The settings closure handed to the base class returns
// defaults.
struct ScriptedModel final : Platform::LanguageModel {
  std::optional<std::string> answer;
  int asked = 0;
  explicit ScriptedModel(std::optional<std::string> model) : LanguageModel([] { return Settings{}; }), answer(std::move(model)) {}
  Platform::Async<std::optional<std::string>> availability() override {
    ++asked;
    co_return answer;
  }
};

// Members are built in this order and destroyed in reverse, so the temporary home exists before
// anything else here and outlasts it. The model starts without an answer; a test that wants one
// sets it before sending the action that asks.
struct ServiceFixture {
  Platform::SharedTesting::TemporaryHome home;
  std::shared_ptr<Platform::InMemoryKeychain> keychain = std::make_shared<Platform::InMemoryKeychain>();
  std::shared_ptr<ScriptedModel> model = std::make_shared<ScriptedModel>(std::nullopt);

  // Builds a store for one page on the fixture's own keychain and model. They are shared, not
  // copied, so locking the keychain or failing its writes later affects a store already made. The
  // closure captures the fixture, which therefore has to outlive the store.
  Platform::TestStore<ServiceSettingsFeature> store(SettingsPage page) {
    return Platform::TestStore<ServiceSettingsFeature>{Feature::State::forPage(page), [this](auto& values) {
                                                         values.template set<Platform::KeychainKey>(keychain);
                                                         values.template set<Vorna::OnDeviceModelKey>(model);
                                                       }};
  }
  // Reads the item straight from the keychain, under the name the assistant's settings use, so the
  // result does not depend on what the feature reports. No item gives nullopt.
  std::optional<std::string> keyringItem() {
    const auto bytes = keychain->read(Vorna::AssistantServiceSettings::keychainItem);
    return bytes ? std::optional(std::string(bytes->begin(), bytes->end())) : std::nullopt;
  }
};

// Finds a field for the expectation closures to modify. The pointer goes into `state.fields`, so
// it is good only while that container stays as it is. The closures dereference it unchecked, so
// the name must belong to the store's page.
Feature::Field* fieldOf(Feature::State& state, std::string_view name) {
  for (auto& field : state.fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

}  // namespace

TEST(ServiceSettingsCard, everyPageListsItsServicesAndNoInternalKey) {
  // Flattens a page's cards into one list, with titles in brackets ahead of their settings. One
  // comparison then covers the cards, their order, and which setting sits under which title.
  const auto names = [](SettingsPage page) {
    std::vector<std::string> out;
    for (const auto& card : ServiceSettingsCard::forPage(page)) {
      out.emplace_back("[" + std::string(card.title) + "]");
      for (const auto& setting : card.settings) out.emplace_back(setting.name());
    }
    return out;
  };
  EXPECT_EQ(names(SettingsPage::general),
            (std::vector<std::string>{"[Link Icons]", "faviconServiceURL", "[Place Suggestions]", "placeSearchEndpoint"}));
  EXPECT_EQ(names(SettingsPage::connections),
            (std::vector<std::string>{"[Google Sign-In]", "google.clientID", "google.clientSecret",
                                      "google.authorizationEndpoint", "google.tokenEndpoint", "google.calendarAPIBaseURL",
                                      "google.peopleAPIBaseURL", "[Assistant]", "assistantServiceURL", "webSearchServiceURL",
                                      "[Language Model on This Computer]", "onDeviceModelURL", "onDeviceModel"}));
  EXPECT_EQ(names(SettingsPage::dataAndSync),
            (std::vector<std::string>{"[Cloud Service]", "cloud.projectID", "cloud.apiKey", "cloud.storageBucket",
                                      "cloud.authURL", "cloud.tokenURL", "cloud.databaseURL", "cloud.storageURL"}));
  EXPECT_EQ(names(SettingsPage::about), (std::vector<std::string>{"[Web Site]", "webDomain"}));
  // The remaining pages have no service settings, and asking for their cards gives an empty list.
  for (const SettingsPage page : {SettingsPage::profile, SettingsPage::notifications, SettingsPage::appearance, SettingsPage::stats}) {
    EXPECT_TRUE(ServiceSettingsCard::forPage(page).empty());
  }
  // The defaults are the readers' own.
  ServiceFixture f;
  // Comparing with the readers' own values, not with copied text, makes this fail if a card shows
  // one default while the reader falls back to another.
  EXPECT_EQ(ServiceSettingsCard::setting("cloud.authURL")->defaultValue(), Vorna::GoogleServiceInfo{}.authURL);
  EXPECT_EQ(ServiceSettingsCard::setting("google.tokenEndpoint")->defaultValue(), Vorna::GoogleServiceSettings{}.tokenEndpoint);
  EXPECT_EQ(ServiceSettingsCard::setting("onDeviceModelURL")->defaultValue(), Platform::LanguageModel::defaultAddress);
  EXPECT_EQ(ServiceSettingsCard::setting("assistantServiceURL")->defaultValue(), Vorna::AssistantServiceSettings::defaultServiceURL);
  // A name that no card offers is not found, even though it has the same prefix as the cloud
  // settings.
  EXPECT_EQ(ServiceSettingsCard::setting("cloud.googleAppID"), std::nullopt);
}

// Each setting takes a good value, refuses a bad one (storing nothing), and an emptied field gives
// the reader's default back.
TEST(ServiceSettingsFeature, aCheckedValueIsStoredARefusedOneIsNotAndEmptyingRestoresTheDefault) {
  const struct {
    SettingsPage page;
    const char* name;
    const char* good;
    const char* bad;
  } cases[] = {
      {SettingsPage::general, "faviconServiceURL", "https://icons.example.com/s2/favicons", "icons.example.com"},
      {SettingsPage::general, "placeSearchEndpoint", "https://places.example.com/search", "https://places.example.com/?q=x"},
      {SettingsPage::connections, "google.clientID", "123.apps.example.com", "123 apps"},
      {SettingsPage::connections, "google.tokenEndpoint", "http://127.0.0.1:8080/token", "http://tokens.example.com/token"},
      {SettingsPage::connections, "assistantServiceURL", "https://chat.example.com", "https://user@chat.example.com"},
      {SettingsPage::connections, "webSearchServiceURL", "https://search.example.com", "ftp://search.example.com"},
      {SettingsPage::connections, "onDeviceModelURL", "http://localhost:8080", "http://models.example.com"},
      {SettingsPage::dataAndSync, "cloud.apiKey", "AIzaKey", "AIza Key"},
      {SettingsPage::dataAndSync, "cloud.databaseURL", "https://db.example.com", "http://db.example.com"},
      {SettingsPage::about, "webDomain", "vorna.example", "https://vorna.example"},
  };
  // A new fixture for each case keeps a value stored by one from being the starting text of the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceFixture f;
    auto store = f.store(c.page);
    const std::string fallback = ServiceSettingsCard::setting(c.name)->defaultValue();
    // The field starts empty even where the default is not: its text holds only what the user has
    // set.
    ASSERT_EQ(store.state().field(c.name)->text, "");

    // Editing does no checking. The bad text goes into the field and no refusal appears until the
    // commit.
    store.send(Feature::FieldEdited{c.name, c.bad}, [&](auto& s) { fieldOf(s, c.name)->text = c.bad; });
    // The reason comes from the card itself, so the test checks that the feature passes it on and
    // does not pin its wording.
    const auto reason = ServiceSettingsCard::setting(c.name)->refusal(c.bad);
    ASSERT_TRUE(reason.has_value());
    // Only the refusal is expected to change. The typed text stays for the user to correct, and
    // the field's `stored` value is still empty.
    store.send(Feature::FieldCommitted{c.name}, [&](auto& s) { fieldOf(s, c.name)->refusal = reason; });
    EXPECT_EQ(stored(c.name), fallback) << "a refused value is not stored";
    // Escape gives the stored text back and clears the reason.
    store.send(Feature::FieldReverted{c.name}, [&](auto& s) {
      // Nothing has been stored yet, so going back to the stored text means going back to an empty
      // field.
      fieldOf(s, c.name)->text = "";
      fieldOf(s, c.name)->refusal.reset();
    });

    // Blanks on both sides survive the edit and go at the commit. For "  vorna.example " the field
    // first holds all 16 characters, then the 13 of the name.
    const std::string padded = std::string("  ") + c.good + " ";
    store.send(Feature::FieldEdited{c.name, padded}, [&](auto& s) { fieldOf(s, c.name)->text = padded; });
    store.send(Feature::FieldCommitted{c.name}, [&](auto& s) {
      fieldOf(s, c.name)->text = c.good;
      fieldOf(s, c.name)->stored = c.good;
    });
    EXPECT_EQ(stored(c.name), c.good) << "stored trimmed";
    // Storing the model's address is the one commit here that is followed by another action: the
    // model is asked again. The scripted one has no answer, so the status becomes the text for a
    // missing server.
    if (std::string_view(c.name) == "onDeviceModelURL") {
      store.receive(Feature::ModelStatusRead{std::nullopt}, [](auto& s) { s.modelStatus = std::string(Feature::noModelServer); });
    }

    store.send(Feature::FieldEdited{c.name, ""}, [&](auto& s) { fieldOf(s, c.name)->text = ""; });
    store.send(Feature::FieldCommitted{c.name}, [&](auto& s) {
      // The commit of an empty text clears `stored`. Clearing the model status as well is a real
      // change only for the model's address; in the other cases it is empty already, so one
      // expectation serves them all.
      fieldOf(s, c.name)->stored = "";
      s.modelStatus.reset();  // asked again
    });
    EXPECT_EQ(stored(c.name), fallback) << "emptying gives the default back";
    if (std::string_view(c.name) == "onDeviceModelURL") {
      store.receive(Feature::ModelStatusRead{std::nullopt}, [](auto& s) { s.modelStatus = std::string(Feature::noModelServer); });
    }
    // A state made from scratch reads storage, so this shows that the empty text was kept there
    // and is not just left over in the store.
    EXPECT_EQ(Feature::State::forPage(c.page).field(c.name)->text, "") << "a default shows as the placeholder";
  }
}

// The readers are asked through their own current(), so a key spelled differently by the settings
// page and a reader would show here.
TEST(ServiceSettingsFeature, storedSettingsReachTheirReaders) {
  ServiceFixture f;
  {
    auto store = f.store(SettingsPage::connections);
    // The client ID alone decides the outcome here: not configured before its commit, configured
    // after it, with the client secret never entered.
    EXPECT_FALSE(Vorna::GoogleServiceSettings::current().isConfigured());
    store.send(Feature::FieldEdited{"google.clientID", "desktop-client"}, [](auto& s) { fieldOf(s, "google.clientID")->text = "desktop-client"; });
    store.send(Feature::FieldCommitted{"google.clientID"}, [](auto& s) { fieldOf(s, "google.clientID")->stored = "desktop-client"; });
    EXPECT_TRUE(Vorna::GoogleServiceSettings::current().isConfigured());
  }
  {
    auto store = f.store(SettingsPage::dataAndSync);
    // The project and the API key are enough for isConfigured(), yet configurationProblem() still
    // names the empty storage bucket. The two answer different questions and must not be swapped
    // for one another.
    for (const auto& [name, value] : {std::pair{"cloud.projectID", "project"}, std::pair{"cloud.apiKey", "key"}}) {
      store.send(Feature::FieldEdited{name, value}, [&](auto& s) { fieldOf(s, name)->text = value; });
      store.send(Feature::FieldCommitted{name}, [&](auto& s) { fieldOf(s, name)->stored = value; });
    }
    const auto info = Vorna::GoogleServiceInfo::current();
    EXPECT_TRUE(info.isConfigured());
    EXPECT_EQ(info.configurationProblem(),
              "The cloud platform is not set up: \"cloud.storageBucket\" is empty. Set it in Settings → Data and Sync → "
              "Cloud Service.");
  }
}

// The key goes to the keyring and never into the state; Replace and Remove act on the item.
TEST(ServiceSettingsFeature, theServiceKeyIsSavedReplacedAndRemovedInTheKeyringOnly) {
  ServiceFixture f;
  // Set before the store is sent Appeared, whose model check turns this answer into "Ready: tiny".
  f.model->answer = "tiny";
  auto store = f.store(SettingsPage::connections);
  // The state carries the name of the keychain item, never its content.
  EXPECT_EQ(store.state().keyringItem, "openAiKey");
  // Appearing starts two reads, of the key and of the model, and their results are received in
  // that order.
  store.send(Feature::Appeared{});
  store.receive(Feature::SecretRead{Secret::absent, std::nullopt}, [](auto& s) { s.secret = Secret::absent; });
  store.receive(Feature::ModelStatusRead{"tiny"}, [](auto& s) { s.modelStatus = "Ready: tiny"; });

  store.send(Feature::SecretSubmitted{{"   "}});  // blank: nothing happens
  // The outer blanks are cut before writing, as the keychain's "sk-first" shows below. Until the
  // write is confirmed the state only notes that one is running.
  store.send(Feature::SecretSubmitted{{" sk-first "}}, [](auto& s) { s.isWritingSecret = true; });
  store.receive(Feature::SecretWritten{Secret::saved, std::nullopt}, [](auto& s) {
    s.isWritingSecret = false;
    s.secret = Secret::saved;
  });
  EXPECT_EQ(f.keyringItem(), "sk-first");

  // Replace merely opens the entry and Cancel closes it again. The saved item is touched only by a
  // submitted key.
  store.send(Feature::ReplaceSecretTapped{}, [](auto& s) { s.isReplacingSecret = true; });
  store.send(Feature::SecretEntryCancelled{}, [](auto& s) { s.isReplacingSecret = false; });
  store.send(Feature::ReplaceSecretTapped{}, [](auto& s) { s.isReplacingSecret = true; });
  store.send(Feature::SecretSubmitted{{"sk-second"}}, [](auto& s) { s.isWritingSecret = true; });
  // The key was saved before and is saved now, so `secret` does not change; only the two flags
  // fall back.
  store.receive(Feature::SecretWritten{Secret::saved, std::nullopt}, [](auto& s) {
    s.isWritingSecret = false;
    s.isReplacingSecret = false;
  });
  EXPECT_EQ(f.keyringItem(), "sk-second");

  store.send(Feature::RemoveSecretTapped{}, [](auto& s) { s.isWritingSecret = true; });
  store.receive(Feature::SecretWritten{Secret::absent, std::nullopt}, [](auto& s) {
    s.isWritingSecret = false;
    s.secret = Secret::absent;
  });
  EXPECT_EQ(f.keyringItem(), std::nullopt);
  // Actions can be printed in a description, so the text of the key has to be absent from this
  // one.
  EXPECT_EQ(Platform::describe(Feature::Action{Feature::SecretSubmitted{{"sk-third"}}}).find("sk-third"), std::string::npos)
      << "an action carrying the key never prints it";
}

TEST(ServiceSettingsFeature, aLockedKeyringShowsItsDescriptionAndAFailedWriteKeepsTheKey) {
  ServiceFixture f;
  // Written while the keychain is still open, so there is an old key to find once it is unlocked
  // further down.
  f.keychain->write("openAiKey", std::vector<std::uint8_t>{'s', 'k'});
  f.keychain->setState(Platform::InMemoryKeychain::State::locked);
  auto store = f.store(SettingsPage::connections);
  store.send(Feature::Appeared{});
  // A locked keychain tells nothing about whether a key exists. `secret` therefore stays unread,
  // not absent, and only the error text is added.
  store.receive(Feature::SecretRead{Secret::unread, "The keyring is locked."}, [](auto& s) { s.secretError = "The keyring is locked."; });
  store.receive(Feature::ModelStatusRead{std::nullopt}, [](auto& s) { s.modelStatus = std::string(Feature::noModelServer); });
  // A new attempt clears the old error at once; the same message returns only because the write
  // fails too.
  store.send(Feature::SecretSubmitted{{"sk-new"}}, [](auto& s) {
    s.isWritingSecret = true;
    s.secretError.reset();
  });
  store.receive(Feature::SecretWritten{Secret::unread, "The keyring is locked."}, [](auto& s) {
    s.isWritingSecret = false;
    s.secretError = "The keyring is locked.";
  });

  // Now reading works and writing does not, which separates a refused removal from a locked
  // keychain.
  f.keychain->setState(Platform::InMemoryKeychain::State::available);
  f.keychain->setFailsWrites(true);
  store.send(Feature::Appeared{});
  store.receive(Feature::SecretRead{Secret::saved, std::nullopt}, [](auto& s) {
    s.secret = Secret::saved;
    s.secretError.reset();
  });
  // No change is expected: the model still has no answer, so the status text is the one already
  // shown.
  store.receive(Feature::ModelStatusRead{std::nullopt});
  store.send(Feature::RemoveSecretTapped{}, [](auto& s) { s.isWritingSecret = true; });
  // The failed removal reports the key as still saved, so `secret` keeps its value and only the
  // error is new.
  store.receive(Feature::SecretWritten{Secret::saved, "The keyring refused the removal."}, [](auto& s) {
    s.isWritingSecret = false;
    s.secretError = "The keyring refused the removal.";
  });
  EXPECT_EQ(f.keyringItem(), "sk") << "the old key stays";
}
