#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Settings/ConnectionsSettings/ConnectionsSettingsFeature.hpp"
#include "app/Tests/Settings/ConnectionsSettings/ConnectionsSettingsTestSupport.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Http/HttpError.hpp"
#include "platform/Keychain/KeychainError.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/OAuth/OAuthError.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

using namespace std::chrono_literals;
using Vorna::ConnectionsSettingsFeature;
namespace SharedKeys = Vorna::SharedKeys;
namespace Testing = Vorna::ConnectionsTesting;
using Calls = std::vector<std::string>;
using Feature = ConnectionsSettingsFeature;

namespace {

// Only the fixed opening of the message; the failure table below appends the names of the missing
// settings and where to set them.
constexpr const char* notSetUpStart = "Google sign-in is not set up in this copy of Vorna.";

// Google set up through the local fake's address, so the page may add accounts.
struct ConfiguredGoogle {
  // The environment belongs to the whole process, so this holds for every store alive at the same
  // time; the last argument replaces a value already there.
  ConfiguredGoogle() { ::setenv("VORNA_GOOGLE_SERVICE", "http://127.0.0.1:9", 1); }
  // Removes the variable instead of restoring an earlier value, so a later test that needs Google
  // set up has to make its own.
  ~ConfiguredGoogle() { ::unsetenv("VORNA_GOOGLE_SERVICE"); }
};

// A page listing these accounts with Google set up (states are made before a fixture sets it up).
Feature::State listing(std::vector<std::string> emails) {
  Feature::State state;
  state.accounts = std::move(emails);
  // Must start empty: the appearing tests receive SettingsRead with an empty list and name no
  // state change, which only matches if nothing was missing before.
  state.missingSettings = {};
  return state;
}

// Member order matters here. The variable, the temporary home and the scripted objects are built
// before the store that uses them, and since members are destroyed in reverse, the store goes
// first.
struct ConnectionsFixture {
  ConfiguredGoogle google;
  Platform::SharedTesting::TemporaryHome home;
  Platform::LogRecorder logs;
  std::shared_ptr<Testing::ScriptedAccountManager> manager = std::make_shared<Testing::ScriptedAccountManager>();
  std::shared_ptr<Testing::RecordingCalendarControl> calendars = std::make_shared<Testing::RecordingCalendarControl>();
  std::shared_ptr<Testing::ScriptedLocalCalendars> local = std::make_shared<Testing::ScriptedLocalCalendars>();
  Platform::TestStore<Feature> store;

  // The default argument is evaluated before any member is built, so a state made here cannot
  // depend on the variable that `google` sets.
  explicit ConnectionsFixture(Feature::State initial = listing({}))
      : store{std::move(initial), [this](auto& values) {
                // The lambda reads the members through `this`, which works because they are
                // declared above the store. `template` is needed because the type of `values` is
                // deduced, so the compiler cannot tell that `set` is a template.
                values.template set<Vorna::GoogleAccountManagerKey>(manager);
                values.template set<Vorna::GoogleCalendarControlKey>(calendars);
                values.template set<Vorna::AppleCalendarControlKey>(local);
              }} {}

  // The local card's status read that ends every appearance.
  void receiveLocalStatus(Platform::CalendarAuthorizationStatus status) {
    // Call it last, after the accounts have loaded or failed, since the store hands over actions
    // in order. It also serves after a request for access, which is why it expects the requesting
    // flag to drop; on a plain appearance the flag is already false.
    store.receive(Feature::LocalCalendarStatusRead{status, local->folder.string()}, [&](auto& s) {
      s.localCalendarStatus = status;
      s.localCalendarFolder = local->folder.string();
      s.isRequestingLocalCalendars = false;
    });
  }

  // Reads the banner from shared state, not from the feature's own state, and gives nullopt once
  // it has cleared.
  std::optional<std::string> warningTitle() const {
    const auto warning = Platform::Shared(SharedKeys::warning).value();
    return warning ? std::optional(warning->title) : std::nullopt;
  }
};


}  // namespace

TEST(ConnectionsSettingsFeature, appearingReadsTheSettingsThenListsTheStoredAccounts) {
  ConnectionsFixture f;
  f.manager->stored = {Testing::account("ada@example.com"), Testing::account("bo@home.test")};
  // Already true before the page appears, because `listing` emptied the missing settings.
  EXPECT_TRUE(f.store.state().isConfigured());
  f.store.send(Feature::Appeared{});
  // An empty list means that no setting is missing, so the state stays as it was.
  f.store.receive(Feature::SettingsRead{{}});
  f.store.receive(Feature::AccountsLoaded{{"ada@example.com", "bo@home.test"}},
                  [](auto& s) { s.accounts = {"ada@example.com", "bo@home.test"}; });
  f.receiveLocalStatus(Platform::CalendarAuthorizationStatus::notDetermined);
  // The calendars come with the sync; appearing reads nothing more.
  EXPECT_EQ(f.manager->take(), Calls{"loadAccounts"});
}

TEST(ConnectionsSettingsFeature, aListThatCannotBeLoadedWarnsLogsAndKeepsTheRows) {
  ConnectionsFixture f(listing({"ada@example.com"}));
  // The exception's own text is just "locked"; the sentence expected below is chosen from its
  // kind.
  f.manager->loadFailure = std::make_exception_ptr(Platform::KeychainError(Platform::KeychainError::Kind::locked, "locked"));
  f.store.send(Feature::Appeared{});
  f.store.receive(Feature::SettingsRead{{}});
  f.store.receive(Feature::LoadFailed{"Your keyring is locked. Unlock it and try again."}, [](auto& s) {
    s.failure = Feature::Failure{"Failed to load accounts", "Your keyring is locked. Unlock it and try again."};
  });
  // The local card is read all the same.
  f.receiveLocalStatus(Platform::CalendarAuthorizationStatus::notDetermined);
  EXPECT_EQ(f.warningTitle(), "Failed to load accounts");
  const auto entries = f.logs.entries("ConnectionsSettingsView");
  // Asserted, not just expected, so that the indexing below never reads an empty list.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, Platform::LogLevel::error);
  // The recorded text carries a placeholder where the error's detail would be, while the page
  // shows that detail in full.
  EXPECT_EQ(entries[0].message, "Failed to load accounts: <private>");
  f.store.advance(3s);  // the banner's clearing
  EXPECT_EQ(f.warningTitle(), std::nullopt);
}

TEST(ConnectionsSettingsFeature, theLocalCalendarsStatusIsReadOnAppearingAndAfterAskingToUseThem) {
  using Status = Platform::CalendarAuthorizationStatus;
  // Each status gets a fixture of its own, so the call record checked at the end of a round holds
  // that round's single read.
  for (const Status status : {Status::notDetermined, Status::restricted, Status::denied, Status::writeOnly, Status::fullAccess}) {
    SCOPED_TRACE(static_cast<int>(status));
    ConnectionsFixture f;
    f.local->status = status;
    f.store.send(Feature::Appeared{});
    f.store.receive(Feature::SettingsRead{{}});
    f.store.receive(Feature::AccountsLoaded{{}});
    f.receiveLocalStatus(status);
    // Full access is the one status that counts as in use; writeOnly does not, although it is a
    // partial grant.
    EXPECT_EQ(f.store.state().usesLocalCalendars(), status == Status::fullAccess);
    EXPECT_EQ(f.local->take(), Calls{"authorizationStatus"});
  }

  SCOPED_TRACE("asking to use them, granted: read again, now in use");
  // The scripted control grants by default, so a request moves its status from notDetermined to
  // fullAccess before the feature reads it again.
  ConnectionsFixture f;
  f.store.send(Feature::Appeared{});
  f.store.receive(Feature::SettingsRead{{}});
  f.store.receive(Feature::AccountsLoaded{{}});
  f.receiveLocalStatus(Status::notDetermined);
  (void)f.local->take();
  f.store.send(Feature::UseLocalCalendarsTapped{}, [](auto& s) { s.isRequestingLocalCalendars = true; });
  // The flag set by the first press makes this one do nothing; the call list below, with a single
  // requestAccess, confirms it.
  f.store.send(Feature::UseLocalCalendarsTapped{});  // one request at a time
  // The folder is left out of the expected change because the read on appearing already stored it.
  f.store.receive(Feature::LocalCalendarStatusRead{Status::fullAccess, f.local->folder.string()}, [](auto& s) {
    s.localCalendarStatus = Status::fullAccess;
    s.isRequestingLocalCalendars = false;
  });
  // The outer parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(f.local->take(), (Calls{"requestAccess", "authorizationStatus"}));
  f.store.send(Feature::UseLocalCalendarsTapped{});  // in use: nothing more to ask
  EXPECT_EQ(f.local->take(), Calls{});

  SCOPED_TRACE("refused: the status read says why the card stays offered");
  // This page never appeared, so the read that follows the request is also the one that first
  // fills in the folder.
  ConnectionsFixture refused;
  refused.local->status = Status::denied;
  // With `grants` false the scripted request leaves the status alone, so the read after it still
  // says denied.
  refused.local->grants = false;
  refused.store.send(Feature::UseLocalCalendarsTapped{}, [](auto& s) { s.isRequestingLocalCalendars = true; });
  refused.receiveLocalStatus(Status::denied);
  EXPECT_EQ(refused.local->take(), (Calls{"requestAccess", "authorizationStatus"}));
}

TEST(ConnectionsSettingsFeature, theLocalCardsCaptionSaysWhereTheFolderIsAndWhyItCannotBeUsed) {
  using Status = Platform::CalendarAuthorizationStatus;
  const std::string folder = "/home/ada/.local/share/vorna/calendars";
  // Each row holds only the telling part of the caption. The tense carries the meaning: "are kept"
  // once in use, "will be kept" before the user has been asked.
  const struct {
    Status status;
    const char* says;
  } cases[] = {
      {Status::fullAccess, "They are kept in /home/ada/.local/share/vorna/calendars."},
      {Status::notDetermined, "They will be kept in /home/ada/.local/share/vorna/calendars."},
      {Status::restricted, "/home/ada/.local/share/vorna/calendars is not a folder"},
      {Status::denied, "/home/ada/.local/share/vorna/calendars cannot be read and written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // Searches for a fragment, so the caption may say more around it; on a mismatch the whole
    // caption is printed.
    EXPECT_NE(Feature::localCalendarsCaption(c.status, folder).find(c.says), std::string::npos)
        << Feature::localCalendarsCaption(c.status, folder);
  }
}

// An addition goes from idle to signingIn, to syncing and back to idle. The row appears as soon as
// the sign-in succeeds, before the sync has ended.
TEST(ConnectionsSettingsFeature, addingSignsInListsTheAccountThenSyncsItsCalendars) {
  ConnectionsFixture f(listing({"ada@example.com"}));
  f.store.send(Feature::AddAccountTapped{}, [](auto& s) { s.addition = Feature::Addition::signingIn; });
  f.store.receive(Feature::AccountAdded{"new@example.com"}, [](auto& s) {
    s.accounts.push_back("new@example.com");
    s.addition = Feature::Addition::syncing;
  });
  f.store.receive(Feature::AdditionFinished{}, [](auto& s) { s.addition = Feature::Addition::idle; });
  // The sync reads the new account's calendars; the page asks for nothing more.
  EXPECT_EQ(f.manager->take(), Calls{"authenticateNewAccount"});
  // A new account asks for a full sync at user priority, not an incremental one.
  EXPECT_EQ(f.calendars->take(), Calls{"syncCalendars full userInitiated"});
  EXPECT_EQ(f.warningTitle(), std::nullopt);

  SCOPED_TRACE("a sync that fails leaves the account connected; the log says why");
  f.manager->signedIn = Testing::account("cy@home.test");
  // The sync throws after recording its call. The addition still ends with AdditionFinished and
  // sets no failure, so the log is the only trace checked.
  f.calendars->syncFailure = std::make_exception_ptr(std::runtime_error("Google answered 503"));
  f.store.send(Feature::AddAccountTapped{}, [](auto& s) { s.addition = Feature::Addition::signingIn; });
  f.store.receive(Feature::AccountAdded{"cy@home.test"}, [](auto& s) {
    s.accounts.push_back("cy@home.test");
    s.addition = Feature::Addition::syncing;
  });
  f.store.receive(Feature::AdditionFinished{}, [](auto& s) { s.addition = Feature::Addition::idle; });
  const auto entries = f.logs.entries("ConnectionsSettingsView");
  // One entry in total, which also shows that the first, successful addition logged nothing.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].message, "Failed to sync the new Google account's calendars: <private>");
  // A scripted failure is thrown on every call until it is cleared, so without this the third
  // addition's sync would fail too.
  f.calendars->syncFailure = nullptr;
  (void)f.manager->take();

  SCOPED_TRACE("signing in again to a listed account, spelt otherwise, replaces its row");
  f.manager->signedIn = Testing::account("ADA@example.com");
  f.store.send(Feature::AddAccountTapped{}, [](auto& s) { s.addition = Feature::Addition::signingIn; });
  f.store.receive(Feature::AccountAdded{"ADA@example.com"}, [](auto& s) {
    s.accounts = {"ADA@example.com", "new@example.com", "cy@home.test"};
    s.addition = Feature::Addition::syncing;
  });
  f.store.receive(Feature::AdditionFinished{}, [](auto& s) { s.addition = Feature::Addition::idle; });
}

// A failed sign-in goes from signingIn straight back to idle, without passing through syncing.
TEST(ConnectionsSettingsFeature, aSignInThatEndsOtherwiseShowsWhyAndSyncsNothing) {
  ConnectionsFixture f(listing({"ada@example.com"}));
  // No row has this address. The scripted manager finds nothing to erase and does not throw, so
  // AccountRemoved arrives and the list stays as it is.
  f.store.send(Feature::RemoveTapped{"nobody"});  // a failure of its own first, cleared by the next addition
  f.store.receive(Feature::AccountRemoved{"nobody"});
  f.manager->signInFailure = std::make_exception_ptr(Platform::OAuthError(Platform::OAuthError::Kind::timedOut));
  f.store.send(Feature::AddAccountTapped{}, [](auto& s) { s.addition = Feature::Addition::signingIn; });
  f.store.receive(Feature::AddFailed{"Sign-in took too long. Try again."}, [](auto& s) {
    s.addition = Feature::Addition::idle;
    s.failure = Feature::Failure{"Failed to add account", "Sign-in took too long. Try again."};
  });
  // An empty record proves that the sync is started by a successful sign-in, not by the press
  // itself.
  EXPECT_EQ(f.calendars->take(), Calls{});
  EXPECT_EQ(f.warningTitle(), "Failed to add account");
  const auto entries = f.logs.entries("ConnectionsSettingsView");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].message, "Failed to add Google account: <private>");
  // Lets the banner's three-second wait run out before the fixture is torn down.
  f.store.advance(3s);
}

// Works through the held sign-in: the manager suspends until cancelSignIn wakes it, then throws
// the scripted failure.
TEST(ConnectionsSettingsFeature, cancelEndsTheSignInInProgressAndASecondPressAddsNothing) {
  ConnectionsFixture f;
  f.manager->holdSignIn = true;
  // Can be set ahead of time because the manager looks at it only after the wait is over.
  f.manager->signInFailure = std::make_exception_ptr(Platform::OAuthError(Platform::OAuthError::Kind::cancelled));
  f.store.send(Feature::AddAccountTapped{}, [](auto& s) { s.addition = Feature::Addition::signingIn; });
  // Lets the sign-in reach its wait. The scripted cancelSignIn wakes a waiter only if one exists,
  // so cancelling earlier would leave the sign-in waiting for good.
  f.store.runUntilIdle();
  f.store.send(Feature::AddAccountTapped{});
  // Cancelling changes no state by itself; the page returns to idle when the sign-in reports its
  // failure.
  f.store.send(Feature::CancelSignInTapped{});
  f.store.receive(Feature::AddFailed{"Sign-in was cancelled."}, [](auto& s) {
    s.addition = Feature::Addition::idle;
    s.failure = Feature::Failure{"Failed to add account", "Sign-in was cancelled."};
  });
  // One authenticateNewAccount for two presses: the second was ignored while the first was under
  // way.
  EXPECT_EQ(f.manager->take(), (Calls{"authenticateNewAccount", "cancelSignIn"}));
  SCOPED_TRACE("Cancel without a sign-in does nothing");
  // The addition is idle again, so the feature does not even pass the cancel on to the manager.
  f.store.send(Feature::CancelSignInTapped{});
  EXPECT_EQ(f.manager->take(), Calls{});
  f.store.advance(3s);
}

TEST(ConnectionsSettingsFeature, withoutTheGoogleSettingsNothingIsAdded) {
  ConnectionsFixture f;
  // Sent directly instead of through Appeared, because the fixture's environment would make a real
  // read find nothing missing.
  f.store.send(Feature::SettingsRead{{"google.clientID"}}, [](auto& s) { s.missingSettings = {"google.clientID"}; });
  EXPECT_FALSE(f.store.state().isConfigured());
  f.store.send(Feature::AddAccountTapped{});
  EXPECT_EQ(f.manager->take(), Calls{});
}

// The row stays until the manager has answered, so sending RemoveTapped changes nothing and
// AccountRemoved takes the row away.
TEST(ConnectionsSettingsFeature, removingPurgesTheAccountAndAFailedRemovalKeepsItsRow) {
  ConnectionsFixture f(listing({"ada@example.com", "bo@home.test"}));
  f.manager->stored = {Testing::account("ada@example.com"), Testing::account("bo@home.test")};
  f.store.send(Feature::RemoveTapped{"ada@example.com"});
  f.store.receive(Feature::AccountRemoved{"ada@example.com"}, [](auto& s) { s.accounts = {"bo@home.test"}; });
  // "purge" records that the feature asked for the account's data to be deleted along with it.
  EXPECT_EQ(f.manager->take(), Calls{"removeAccount ada@example.com purge"});

  f.manager->removeFailure =
      std::make_exception_ptr(Platform::KeychainError(Platform::KeychainError::Kind::failed, "the service refused"));
  f.store.send(Feature::RemoveTapped{"bo@home.test"});
  // A keychain error of this kind is shown with its own text, unlike a locked keyring, which gets
  // a fixed sentence. The accounts are not in the expected change, so the row stays.
  f.store.receive(Feature::RemoveFailed{"the service refused"},
                  [](auto& s) { s.failure = Feature::Failure{"Failed to remove account", "the service refused"}; });
  EXPECT_EQ(f.warningTitle(), "Failed to remove account");
  EXPECT_EQ(f.logs.entries("ConnectionsSettingsView").at(0).message, "Failed to remove Google account: <private>");
  f.store.advance(3s);
}

TEST(ConnectionsSettingsFeature, failuresReadAsWhatTheUserCanDo) {
  using OAuth = Platform::OAuthError;
  using Keychain = Platform::KeychainError;
  // The names follow the order of the list given to `message` and are joined with a comma and a
  // space.
  const std::string notSetUp = std::string(notSetUpStart) +
                               " Missing settings: google.clientID, google.tokenEndpoint. Set them in "
                               "Settings → Connections → Google Sign-In.";
  // Exception pointers let one table hold unrelated error types. Some different causes share a
  // text on purpose: cancelled and denied read the same, and a network error reads the same
  // whether it comes alone or wrapped in an OAuth error.
  const struct {
    const char* name;
    std::exception_ptr failure;
    std::string message;
  } rows[] = {
      {"not set up", std::make_exception_ptr(Vorna::GoogleAccountError(Vorna::GoogleAccountError::Case::configurationError)),
       notSetUp},
      {"no browser", std::make_exception_ptr(OAuth(OAuth::Kind::browserUnavailable)), "Vorna could not open your web browser."},
      {"cancelled", std::make_exception_ptr(OAuth(OAuth::Kind::cancelled)), "Sign-in was cancelled."},
      {"denied", std::make_exception_ptr(OAuth(OAuth::Kind::accessDenied)), "Sign-in was cancelled."},
      {"time-out", std::make_exception_ptr(OAuth(OAuth::Kind::timedOut)), "Sign-in took too long. Try again."},
      {"client rejected", std::make_exception_ptr(OAuth(OAuth::Kind::clientRejected, 401)),
       "Google did not accept Vorna's sign-in settings."},
      {"token endpoint unreachable",
       std::make_exception_ptr(OAuth(Platform::HttpError(Platform::HttpError::Kind::couldNotConnect, "refused"))),
       "Google could not be reached. Check your connection."},
      {"keyring locked", std::make_exception_ptr(Keychain(Keychain::Kind::locked, "locked")),
       "Your keyring is locked. Unlock it and try again."},
      {"no keyring", std::make_exception_ptr(Keychain(Keychain::Kind::unavailable, "no service")),
       "No keyring is available to keep your Google account."},
      {"network", std::make_exception_ptr(Platform::HttpError(Platform::HttpError::Kind::timedOut, "slow")),
       "Google could not be reached. Check your connection."},
      {"anything else", std::make_exception_ptr(std::runtime_error("the disk is full")), "the disk is full"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row gets the missing settings, but only the configuration error mentions them. An
    // unknown exception falls back to its own what() text.
    EXPECT_EQ(Feature::message(row.failure, {"google.clientID", "google.tokenEndpoint"}), row.message);
  }
}

// Both the stored address and the one asked for are normalised before they are compared, so
// neither case nor surrounding space splits an account's calendars.
TEST(ConnectionsSettingsFeature, anAccountsCalendarsAreCountedByItsNormalisedAddress) {
  using ZelCore::CalendarSource;
  const auto calendar = [](std::string id, CalendarSource source) {
    return ZelCore::UserCalendar(ZelCore::AccessRole::owner, "4285F4", id, id, std::move(source));
  };
  Platform::IdentifiedArray<ZelCore::UserCalendar> calendars;
  calendars.append(calendar("a1", CalendarSource::googleCalendar("ada@example.com")));
  // A leading space and capitals, yet it counts for the same account as a1.
  calendars.append(calendar("a2", CalendarSource::googleCalendar(" ADA@example.com")));
  calendars.append(calendar("b1", CalendarSource::googleCalendar("bo@home.test")));
  // Belongs to no Google account, so it must not add to any of the counts below.
  calendars.append(calendar("local", CalendarSource::appleCalendar()));
  // None of the three spellings is identical; a1 and a2 both reduce to the address asked for,
  // which gives 2.
  EXPECT_EQ(Feature::calendarCount(calendars, "Ada@Example.com"), 2);
  EXPECT_EQ(Feature::calendarCount(calendars, "bo@home.test"), 1);
  EXPECT_EQ(Feature::calendarCount(calendars, "cy@home.test"), 0);
}
