/*
 * Checks how the account tray signs users up and in, resets passwords, takes a recovery code and
 * asks before a different account replaces local data. One group of tests runs the effects
 * directly against a fake authentication service and a scripted cloud record, then reads the
 * recorded actions, the keyring and the shared settings. A second group drives the whole reducer
 * through a TestStore over that same service, so a held sign-in can be answered or cancelled. The
 * last tests need no service: they check stage moves, failure messages, repeated taps and the
 * email pattern. Shared settings carry state between steps, which is why looping tests reset them
 * and sign out between passes.
 */
#include "app/Tests/Data/Firebase/Authentication/AuthTestSupport.hpp"
#include "app/Tests/Settings/Account/ProfileTestSupport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/Sources/Data/Firebase/Authentication/AccountDataTeardown.hpp"
#include "app/Sources/Data/Firebase/Authentication/CloudDataOwnerKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/RecoveryEscrow.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UserInfoFirestoreClient.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"
#include "app/Sources/Settings/Account/VornaAccountTrayFeature.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Feature/TestStore.hpp"

namespace Vorna::AuthTesting {
namespace {

using Tray = VornaAccountTrayFeature;
using Stage = Tray::Stage;

// Hands the effects' sends to a list, at once.
struct RecordingChannel final : Platform::SendChannel {
  // The job has run by the time this coroutine finishes, so a test can read the recorded actions
  // in sending order without pumping a loop.
  Platform::Async<void> deliver(std::function<void()> job) override {
    job();
    co_return;
  }
  // Reports a live channel, so an effect that looks at cancellation still goes on to its last
  // send.
  bool isCancelled() const noexcept override { return false; }
};

// The user's cloud record as the document client would give it: with the code once its escrow
// opened, without it otherwise; none when there is no record.
struct ScriptedUserCloud final : UserInfoFirestoreClient {
  // Tests change this between runs. The client is installed by shared pointer, so the next fetch
  // sees the new value without registering it again.
  std::optional<UserInfo> record;
  // Held through a pointer because uploadUserInfo is const: the pointer may not change there, but
  // the log behind it may.
  std::shared_ptr<ProfileTesting::CallLog> uploads = std::make_shared<ProfileTesting::CallLog>();
  // Writes one line per upload, such as "upload u1" or "upload u1 with code". Tests compare the
  // exact text, so a recovery code that slipped into an uploaded record fails them.
  Platform::Async<void> uploadUserInfo(UserInfo info) const override {
    uploads->add("upload " + info.id + (info.recoveryCode ? " with code" : ""));
    co_return;
  }
  // A set failure wins over the record. It stays set after being thrown, so each later fetch fails
  // too until the test replaces or clears it.
  Platform::Async<std::optional<UserInfo>> fetchUserInfo() const override {
    if (fetchFailure) std::rethrow_exception(fetchFailure);
    co_return record;
  }
  std::exception_ptr fetchFailure;
};

// Base for tests that run an effect to its end and then look at what it sent and stored.
// GoogleTest builds a new fixture for each test, so the database, the scripted cloud and the
// action lists start empty.
class TrayEffectsTest : public AuthTest {
 protected:
  // Takes the process-wide dependencies, swaps in an in-memory database and the scripted cloud,
  // and puts them back as the default. userCloud is declared further down but is already built
  // here, since default member initialisers run before the constructor body.
  TrayEffectsTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<SwiftDataKey>(std::make_shared<ModelActorDatabase>(
        Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory())));
    values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(FirestoreClient{.userClient = userCloud}));
    Platform::DependencyValues::setProcessDefault(values);
  }

  // Each action adds one entry to both lists, so the same index in sent and animated describes the
  // same action. The callback holds this, so the returned Send must not outlive the fixture.
  Tray::Send send() {
    return Tray::Send(std::make_shared<RecordingChannel>(),
                      [this](Tray::Action action, std::optional<Platform::Animation> animation) {
                        sent.push_back(std::move(action));
                        animated.push_back(animation.has_value());
                      });
  }
  // Looks the client up in the current defaults, which gives the one built around userCloud in the
  // constructor.
  std::shared_ptr<const FirestoreClient> cloudClients() { return Platform::Dependency<FirestoreClientKey>{}(); }
  std::shared_ptr<UserDatabase> users() { return std::make_shared<UserDatabase>(); }
  // Signs Ada up over a profile named `userName` and `nickname` kept here, the data owned by
  // `owner` (empty: nobody); the profile shown afterwards.
  UserInfo signUpOverProfile(const std::string& owner, const std::string& userName, const std::string& nickname) {
    // Starts from a blank profile so that the two names are all that differs from the default. A
    // test can then compare with blank() to tell whether anything was carried over.
    UserInfo kept = UserInfo::blank();
    kept.userName = userName;
    kept.nickname = nickname;
    run(users()->upsertUserInfo(kept));
    // Set after the profile is stored and before the sign-up, because the owner decides whether
    // the sign-up adopts the kept names or drops them.
    Platform::Shared(SharedKeys::cloudDataOwner).set(owner);
    userCloud->uploads->take();
    run(Tray::signUpEffect(send(), client, users(), adaEmail, adaPassword));
    const auto created = server.state().userByEmail(adaEmail);
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
    // this helper returns a UserInfo. The next check therefore copes with a missing account by
    // comparing with an empty id.
    EXPECT_TRUE(created);
    const UserInfo shown = Platform::Shared(SharedKeys::userInfo).value();
    EXPECT_EQ(shown.id, created ? created->uid : "");
    return shown;
  }
  // Searches from the end and skips other actions, so for UpdateStage signIn, FailureShown,
  // WorkFinished it gives signIn. The result is nullopt when no stage was sent, which differs from
  // sending the current stage again.
  std::optional<Stage> lastStage() const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
      if (const auto* update = std::get_if<Tray::UpdateStage>(&*it)) return update->stage;
    }
    return std::nullopt;
  }
  // The address differs from the one the tests type, so a check for adaEmail after a sign-in
  // proves that the typed address replaced the recorded one. Pass nullopt as the code for an
  // escrow that did not open.
  UserInfo cloudRecord(const std::string& uid, std::optional<std::string> code) {
    UserInfo info = UserInfo::blank();
    info.id = info.userID = uid;
    info.email = "old@example.com";
    info.recoveryCode = std::move(code);
    return info;
  }

  std::shared_ptr<ScriptedUserCloud> userCloud = std::make_shared<ScriptedUserCloud>();
  std::vector<Tray::Action> sent;
  std::vector<bool> animated;
};

TEST_F(TrayEffectsTest, SignUpShowsAKeptCodeAndKeepsTheEscrowKeyNotThePassword) {
  run(Tray::signUpEffect(send(), client, users(), adaEmail, adaPassword));
  const auto created = server.state().userByEmail(adaEmail);
  ASSERT_TRUE(created);
  // Stops the test here on a wrong count, since the lines below index the first three entries
  // directly.
  ASSERT_EQ(sent.size(), 3u);
  const auto* shown = std::get_if<Tray::UpdateRecoveryCode>(&sent[0]);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->code.size(), 32u);
  EXPECT_EQ(sent[1], Tray::Action(Tray::UpdateStage{Stage::recoveryCode}));
  EXPECT_EQ(sent[2], Tray::Action(Tray::WorkFinished{}));
  // The code the user was shown must be the one in the keyring under the new uid; otherwise the
  // user would write down a code that opens nothing.
  EXPECT_EQ(KeychainHelper::getRecoveryCode(created->uid), shown->code);
  // No keyring item holds the password.
  EXPECT_NE(item(created->uid), adaPassword);
  // The key the password gives with a salt of its own, never the password's bare hash.
  ASSERT_TRUE(item(created->uid));
  EXPECT_EQ(item(created->uid)->find(ZelCore::CryptoUtils::sha256(adaPassword)), std::string::npos);
  const auto kept = RecoveryEscrow::kept(*item(created->uid));
  // Both parts are needed before the next line reads the salt: kept() may find no key in the item,
  // and a key may lack a salt.
  ASSERT_TRUE(kept && kept->salted);
  // Deriving again from the password and the stored salt must give the stored key. This proves
  // that the salt kept beside the key is the one it was made with.
  EXPECT_EQ(*kept, RecoveryEscrow::derive(adaPassword, *kept->salted));
  // The refreshed state holds the code; the stored and published record does not.
  EXPECT_EQ(shownState()->authenticationState, AuthenticationState::authenticated);
  EXPECT_EQ(Platform::Shared(SharedKeys::userInfo).value().recoveryCode, std::nullopt);
  EXPECT_EQ(Platform::Shared(SharedKeys::userInfo).value().email, adaEmail);
  // The exact list shows one upload for the sign-up and, as the text lacks "with code", that the
  // recovery code stayed out of it.
  EXPECT_EQ(userCloud->uploads->take(), std::vector<std::string>{"upload " + created->uid});
}

TEST_F(TrayEffectsTest, SignUpKeepsTheNameTypedWhileSignedOut) {
  // An empty owner means the profile was typed while nobody was signed in, so it belongs to
  // whoever signs up next.
  const UserInfo shown = signUpOverProfile("", "Ada Lovelace", "Ada");
  EXPECT_EQ(shown.userName, "Ada Lovelace");
  EXPECT_EQ(shown.nickname, "Ada");
}

// The profile kept here is another account's (it owns the data the sign-up clears): its name and
// nickname are that account's, not the ones the new account's owner typed.
TEST_F(TrayEffectsTest, ASignUpOverAnotherAccountsDataTakesNoneOfItsProfile) {
  const UserInfo shown = signUpOverProfile("another-account", "Grace Hopper", "Grace");
  EXPECT_EQ(shown.userName, UserInfo::blank().userName) << "the new account took the previous owner's name";
  EXPECT_EQ(shown.nickname, UserInfo::blank().nickname);
}

// The password is right in each case, so authentication succeeds and the failure comes from
// fetching the cloud record afterwards. An empty text or one of white space is replaced by a
// general sentence, while a real message passes through unchanged.
TEST_F(TrayEffectsTest, ASignInFailureWithoutWordsOfItsOwnSaysToTryLater) {
  const std::string uid = addAda();
  struct Case {
    const char* name;
    std::exception_ptr failure;
    const char* description;
  };
  const Case cases[] = {
      {"no words", std::make_exception_ptr(std::runtime_error("")), "Please try again later."},
      {"only white space", std::make_exception_ptr(std::runtime_error(" \n")), "Please try again later."},
      {"its own words", std::make_exception_ptr(std::runtime_error("The cloud store is full.")), "The cloud store is full."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    userCloud->fetchFailure = c.failure;
    run(Tray::signInEffect(send(), client, cloudClients(), users(), adaEmail, adaPassword));
    // The user has to land back on the form, although the service had already accepted the
    // password.
    EXPECT_EQ(lastStage(), Stage::signIn);
    ASSERT_TRUE(shownWarning());
    EXPECT_EQ(shownWarning()->title, "Error signing in");
    EXPECT_EQ(shownWarning()->description, c.description);
    EXPECT_NE(std::ranges::find(sent, Tray::Action(Tray::FailureShown{c.description})), sent.end());
    // Ends the session left by the accepted password, so the next case starts signed out.
    cloud->auth->signOut();
  }
  userCloud->fetchFailure = nullptr;
  (void)uid;
}

// Comparing the whole action list also proves that no UpdateStage was sent, so the tray stays on
// its present screen with the reason shown.
TEST_F(TrayEffectsTest, ASecondSignUpWithTheAddressSaysItIsInUseAndStays) {
  addAda();
  run(Tray::signUpEffect(send(), client, users(), adaEmail, adaPassword));
  EXPECT_EQ(sent, (std::vector<Tray::Action>{Tray::FailureShown{"The email address is already in use by another account."},
                                             Tray::WorkFinished{}}));
  ASSERT_TRUE(shownWarning());
  EXPECT_EQ(shownWarning()->title, "Error signing up");
  EXPECT_EQ(shownWarning()->description, "The email address is already in use by another account.");
}

// Each case pairs a keyring item with a cloud record. A usable code from either source ends at
// allSet, a record without one leads to an animated request for the code, and no record at all
// returns to the form with a warning.
TEST_F(TrayEffectsTest, SignInFindsTheCodeOrAsksForIt) {
  struct Case {
    const char* name;
    // nullopt means there is no keyring item, while an empty string means an item that holds
    // nothing. Both must lead to the same request when the record has no code either.
    std::optional<std::string> keyringCode;
    bool hasRecord;
    std::optional<std::string> recordCode;  // the escrow opened
    Stage expected;
    bool animatedStage;
  };
  const Case cases[] = {
      {"the escrow opened", std::nullopt, true, adaCode, Stage::allSet, false},
      {"the keyring holds the code", adaCode, true, std::nullopt, Stage::allSet, false},
      {"the keyring holds the error marker", "Error", true, adaCode, Stage::allSet, false},
      {"the escrow is missing or does not open", std::nullopt, true, std::nullopt, Stage::recoveryCodeRequest, true},
      {"an empty item and no code", "", true, std::nullopt, Stage::recoveryCodeRequest, true},
      {"no record", std::nullopt, false, std::nullopt, Stage::signIn, false},
  };
  const std::string uid = addAda();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    // Cleared together with sent so that index 0 below is this case's first action.
    animated.clear();
    Platform::Shared(SharedKeys::warning).set(std::nullopt);
    // Deletes before saving because a sign-in may itself store a code. Without this, the cases
    // that expect no keyring item would find the one from the case before.
    KeychainHelper::deleteRecoveryCode(uid);
    if (c.keyringCode) KeychainHelper::saveRecoveryCode(*c.keyringCode, uid);
    userCloud->record = c.hasRecord ? std::optional(cloudRecord(uid, c.recordCode)) : std::nullopt;
    run(Tray::signInEffect(send(), client, cloudClients(), users(), adaEmail, adaPassword));
    EXPECT_EQ(lastStage(), c.expected);
    EXPECT_EQ(animated.at(0), c.animatedStage);
    EXPECT_EQ(sent.back(), Tray::Action(Tray::WorkFinished{}));
    // Holds for every outcome, including those where the sign-in stops early.
    EXPECT_NE(item(uid), adaPassword);
    if (c.expected == Stage::allSet) {
      EXPECT_EQ(shownWarning(), std::nullopt);
      // Stored with the address as typed, without the code.
      EXPECT_EQ(Platform::Shared(SharedKeys::userInfo).value().email, adaEmail);
      EXPECT_EQ(Platform::Shared(SharedKeys::userInfo).value().recoveryCode, std::nullopt);
      // For the case with the "Error" marker this shows that the marker was not taken as a code:
      // the client now gives the code from the record.
      EXPECT_EQ(run(client->recoveryCode()), adaCode);
    } else if (c.expected == Stage::signIn) {
      ASSERT_TRUE(shownWarning());
      EXPECT_EQ(shownWarning()->title, "Error fetching user info");
      EXPECT_EQ(shownWarning()->description, "Please try logging in again.");
    } else {
      EXPECT_EQ(shownWarning(), std::nullopt);
    }
    cloud->auth->signOut();
  }
}

// With enumeration protection on, Firebase does not say whether the address or the password was
// wrong; with it off, it names the password. The user must read the same sentence in both modes.
TEST_F(TrayEffectsTest, AWrongPasswordSaysSoInBothEnumerationModes) {
  addAda();
  for (const bool protection : {true, false}) {
    SCOPED_TRACE(protection ? "protected" : "unprotected");
    sent.clear();
    server.state().setEnumerationProtection(protection);
    run(Tray::signInEffect(send(), client, cloudClients(), users(), adaEmail, "wrong"));
    EXPECT_EQ(lastStage(), Stage::signIn);
    ASSERT_TRUE(shownWarning());
    EXPECT_EQ(shownWarning()->title, "Error signing in");
    EXPECT_EQ(shownWarning()->description, "The email and password do not match. Please try again.");
    // The banner shows only the title: the tray keeps the reason beside the form.
    EXPECT_NE(std::ranges::find(sent, Tray::Action(Tray::FailureShown{"The email and password do not match. Please try again."})),
              sent.end());
  }
}

// Goes through three requests in turn: no address, a known address and an unknown one. The outbox
// of the fake service tells whether a request really led to a mail.
TEST_F(TrayEffectsTest, APasswordResetNeedsAnAddressAndSaysWhenItFails) {
  addAda();
  run(Tray::passwordResetEffect(send(), client, ""));
  ASSERT_TRUE(shownWarning());
  EXPECT_EQ(shownWarning()->title, "Please enter your email address");
  EXPECT_EQ(shownWarning()->type, WarningType::warning);
  // An empty outbox shows that the missing address was caught with no mail sent.
  EXPECT_TRUE(server.state().outbox().empty());

  Platform::Shared(SharedKeys::warning).set(std::nullopt);
  sent.clear();
  run(Tray::passwordResetEffect(send(), client, adaEmail));
  EXPECT_EQ(server.state().outbox().size(), 1u);
  EXPECT_EQ(shownWarning(), std::nullopt);
  // Only a request the service took is confirmed to the user.
  EXPECT_EQ(sent, (std::vector<Tray::Action>{Tray::PasswordResetSent{}, Tray::WorkFinished{}}));

  // With protection on, Firebase answers an unknown address as if the mail had gone out. It is
  // switched off here so that the request fails and the error path can be seen.
  server.state().setEnumerationProtection(false);
  sent.clear();
  run(Tray::passwordResetEffect(send(), client, "nobody@example.com"));
  ASSERT_TRUE(shownWarning());
  EXPECT_EQ(shownWarning()->title, "Error requesting password change");
  EXPECT_EQ(shownWarning()->description, std::nullopt);
  EXPECT_EQ(sent, std::vector<Tray::Action>{Tray::WorkFinished{}}) << "a failure is never reported as sent";
}

// Neither pass has an escrowed code to test the entry against: the record comes without one, or
// there is no record. The entered code is then accepted as it is and stored.
TEST_F(TrayEffectsTest, AnEnteredCodeIsKeptWhenThereIsNothingItMustOpen) {
  const std::string uid = addAda();
  // Signs in at the service directly, since the code is kept under the uid of the signed-in user
  // and this effect does not sign anyone in.
  run(cloud->auth->signIn(adaEmail, adaPassword));
  for (const bool hasRecord : {true, false}) {
    SCOPED_TRACE(hasRecord ? "with a record" : "without a record");
    sent.clear();
    // Removes the code the previous pass stored, so the keyring check below proves that this pass
    // wrote it.
    KeychainHelper::deleteRecoveryCode(uid);
    userCloud->record = hasRecord ? std::optional(cloudRecord(uid, std::nullopt)) : std::nullopt;
    run(Tray::recoveryCodeEffect(send(), client, cloudClients(), users(), adaCode));
    EXPECT_EQ(lastStage(), Stage::allSet);
    EXPECT_TRUE(animated.at(0));
    EXPECT_EQ(KeychainHelper::getRecoveryCode(uid), adaCode);
    EXPECT_EQ(shownState()->authenticationState, AuthenticationState::authenticated);
  }
}

// This computer holds the data of the account signed in before (its session is gone, as after a
// locked keyring at the start), two of its records never reached the cloud, and Ada signs in
// through the tray over the live client.
class AccountSwitchTest : public TrayEffectsTest {
 protected:
  // The uid written as the data's owner before each test. No account is registered under it here;
  // what matters is that it differs from Ada's uid.
  static constexpr const char* previous = "grace-uid";

  // Runs after the base constructor, so it swaps the database alone and keeps the scripted cloud.
  // The keyring code and the record together let a sign-in reach allSet with no request for a
  // code, which leaves the change of owner as the one thing under test.
  AccountSwitchTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<SwiftDataKey>(records);
    Platform::DependencyValues::setProcessDefault(values);
    ada = addAda();
    KeychainHelper::saveRecoveryCode(adaCode, ada);
    userCloud->record = cloudRecord(ada, adaCode);
    Platform::Shared(SharedKeys::cloudDataOwner).set(std::string(previous));
    UserInfo info = UserInfo::blank();
    info.userID = info.id = previous;
    Platform::Shared(SharedKeys::userInfo).set(info);
  }

  // The store is given the process defaults as its dependencies, so the reducer works on the same
  // database and cloud that the fixture inspects. Both must be set up before this call.
  Platform::TestStore<Tray> store(std::string email = adaEmail, Stage stage = Stage::signIn) {
    Tray::State initial;
    initial.email = std::move(email);
    initial.trayStage = stage;
    return testStore<Tray>(initial, [](auto& values) { values = Platform::DependencyValues::processDefault(); });
  }
  // The effects wait for the fake service on its own thread: the loop runs until the tray settles.
  void settle(const Platform::TestStore<Tray>& s) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Two states count as settled: the work is done, or the question is open. While the question
    // is open isWorking stays true, so waiting for that flag alone would run into the deadline.
    while (s.state().isWorking && !s.state().showAccountSwitchQuestion) {
      // When the loop had nothing to run, the answer is still on the service's thread; the short
      // sleep lets that thread work instead of spinning.
      if (loop.runUntilIdle() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // A failed ASSERT leaves this helper but not the calling test, which then goes on to its own
      // receive checks.
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the tray never settled";
    }
  }
  // The sign-in stops at the question, counting the two records.
  void signInAndGetAsked(Platform::TestStore<Tray>& s) {
    // isWorking turns true here and remains so through the question, so the tray counts as busy
    // until the user answers.
    s.send(Tray::SignIn{adaPassword}, [](auto& state) { state.isWorking = true; });
    settle(s);
    s.receive(Tray::AccountSwitchHeld{2}, [](auto& state) {
      state.showAccountSwitchQuestion = true;
      state.unsentRecords = 2;
    });
  }
  // Call this before the sign-in, which counts the marks to decide whether to ask. Two different
  // records give the count of 2 that AccountSwitchHeld carries.
  void markTwoRecordsChangedHere() {
    records->editMarks().edited("task", "T1", Platform::Date(800'000'000));
    records->editMarks().edited("area", "A1", Platform::Date(800'000'000));
  }
  // After a cancel: signed out at the service and here, nothing uploaded, the data as it was.
  void expectNobodySignedInAndTheDataKept() {
    EXPECT_TRUE(previousDataKept());
    // Checks the service's session and the client's own view separately, because a cancel has to
    // end both.
    EXPECT_EQ(cloud->auth->currentUser(), std::nullopt);
    EXPECT_EQ(run(client->currentUserID()), std::nullopt);
    EXPECT_EQ(userCloud->uploads->take(), std::vector<std::string>{});
  }
  // Looks at the three things a teardown would change: the owner, the two edit marks and the
  // stored profile. It can hold only after markTwoRecordsChangedHere, as it expects a count of
  // exactly 2.
  bool previousDataKept() {
    return Platform::Shared(SharedKeys::cloudDataOwner).value() == previous && records->editMarks().count() == 2 &&
           Platform::Shared(SharedKeys::userInfo).value().userID == previous;
  }

  // Kept as a member so that tests can read the edit marks. It does not exist yet while the base
  // constructor runs, which is why this class installs it in a second step.
  std::shared_ptr<ModelActorDatabase> records = std::make_shared<ModelActorDatabase>(
      Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory()));
  std::string ada;
};

TEST_F(AccountSwitchTest, ASignInAsAnotherAccountAsksBeforeRecordsOnlyHereGoAndACancelKeepsThem) {
  markTwoRecordsChangedHere();
  auto s = store();
  signInAndGetAsked(s);
  // While the question is open nothing is removed and nobody is signed in for the program.
  EXPECT_TRUE(previousDataKept());
  // The service has accepted the password by now, yet the client must not report a user. Otherwise
  // the rest of the program would treat the previous account's data as Ada's.
  EXPECT_EQ(run(client->currentUserID()), std::nullopt);
  EXPECT_NE(shownState().value_or(AuthState::signedOut()).authenticationState, AuthenticationState::authenticated);

  s.send(Tray::AccountSwitchCancelled{}, [](auto& state) { state.showAccountSwitchQuestion = false; });
  // The cancel closes the question first and the busy flag falls only with this action, once the
  // effect has ended.
  s.receive(Tray::WorkFinished{}, [](auto& state) { state.isWorking = false; });
  // A second answer after the question closed starts nothing.
  s.send(Tray::AccountSwitchConfirmed{adaPassword});
  s.finish();
  expectNobodySignedInAndTheDataKept();
  EXPECT_EQ(shownWarning(), std::nullopt);
}

TEST_F(AccountSwitchTest, GoingOnRemovesThePreviousAccountsDataAndFinishesTheSignIn) {
  markTwoRecordsChangedHere();
  auto s = store();
  signInAndGetAsked(s);
  // The answer brings the password again, as the sign-in did. isWorking is not among the expected
  // changes because it is still true, so settle waits for the second half of the sign-in.
  s.send(Tray::AccountSwitchConfirmed{adaPassword}, [](auto& state) { state.showAccountSwitchQuestion = false; });
  settle(s);
  s.receive(Tray::UpdateStage{Stage::allSet}, [](auto& state) { state.trayStage = Stage::allSet; });
  s.receive(Tray::WorkFinished{}, [](auto& state) { state.isWorking = false; });
  EXPECT_EQ(Platform::Shared(SharedKeys::cloudDataOwner).value(), ada);
  // The marks belonged to records of the previous account, so they must go with the data; a mark
  // left over could be counted for the new owner.
  EXPECT_EQ(records->editMarks().count(), 0u);
  EXPECT_EQ(run(client->currentUserID()), ada);
  EXPECT_EQ(shownState()->authenticationState, AuthenticationState::authenticated);
  ASSERT_TRUE(shownWarning());
  // The sign-in succeeded, so this warning is a notice that the previous account's data was
  // removed, not an error.
  EXPECT_EQ(shownWarning()->title, AccountDataTeardown::previousAccountMessage);
}

// Nothing only here, or the data already Ada's: the sign-in goes through without a question.
TEST_F(AccountSwitchTest, WithNothingOnlyHereOrTheSameOwnerTheSignInAsksNothing) {
  for (const bool sameOwner : {false, true}) {
    SCOPED_TRACE(sameOwner ? "the data is Ada's" : "nothing only here");
    // The first pass has another owner but no marks, so the data goes without a question. The
    // second has marks but the right owner, so nothing goes: the expected counts are 0 and then 2.
    if (sameOwner) {
      markTwoRecordsChangedHere();
      Platform::Shared(SharedKeys::cloudDataOwner).set(ada);
    }
    auto s = store();
    s.send(Tray::SignIn{adaPassword}, [](auto& state) { state.isWorking = true; });
    settle(s);
    s.receive(Tray::UpdateStage{Stage::allSet}, [](auto& state) { state.trayStage = Stage::allSet; });
    s.receive(Tray::WorkFinished{}, [](auto& state) { state.isWorking = false; });
    EXPECT_EQ(Platform::Shared(SharedKeys::cloudDataOwner).value(), ada);
    EXPECT_EQ(records->editMarks().count(), sameOwner ? 2u : 0u);
    s.finish();
    cloud->auth->signOut();
    // After the sign-out at the service the client has to read its state again, or the next pass
    // would start with Ada still signed in.
    run(client->refreshAuthState());
  }
}

// A sign-up while this computer holds the previous account's data: the service makes the account,
// then the tray asks before that data goes, as for a sign-in.
class NewAccountSwitchTest : public AccountSwitchTest {
 protected:
  // Ada's address is already registered by the base fixture, so a sign-up needs another one or the
  // service would refuse it as in use.
  static constexpr const char* newEmail = "new@example.com";

  Platform::TestStore<Tray> signUpStore() { return store(newEmail, Stage::passwordCreation); }
  void signUpAndGetAsked(Platform::TestStore<Tray>& s) {
    s.send(Tray::CreateAccount{adaPassword}, [](auto& state) { state.isWorking = true; });
    settle(s);
    // The second value marks a question raised by a sign-up. The state keeps it in heldNewAccount,
    // so that a confirmation continues the sign-up rather than a sign-in.
    s.receive(Tray::AccountSwitchHeld{2, true}, [](auto& state) {
      state.showAccountSwitchQuestion = true;
      state.unsentRecords = 2;
      state.heldNewAccount = true;
    });
  }
  // The sign-up's own steps after the service answered: the code shown and kept, the escrow key.
  void expectTheNewAccountSetUp(Platform::TestStore<Tray>& s) {
    settle(s);
    // The code is generated and cannot be known beforehand, so the expected state copies it from
    // the store. Its length and its match with the keyring are checked further down.
    s.receive<Tray::UpdateRecoveryCode>([&](auto& state) { state.recoveryCode = s.state().recoveryCode; });
    s.receive(Tray::UpdateStage{Stage::recoveryCode}, [](auto& state) { state.trayStage = Stage::recoveryCode; });
    s.receive(Tray::WorkFinished{}, [](auto& state) { state.isWorking = false; });
    const auto created = server.state().userByEmail(newEmail);
    ASSERT_TRUE(created);
    EXPECT_EQ(Platform::Shared(SharedKeys::cloudDataOwner).value(), created->uid);
    EXPECT_EQ(run(client->currentUserID()), created->uid);
    EXPECT_EQ(s.state().recoveryCode.size(), 32u);
    EXPECT_EQ(KeychainHelper::getRecoveryCode(created->uid), s.state().recoveryCode);
    ASSERT_TRUE(item(created->uid));
    EXPECT_TRUE(RecoveryEscrow::kept(*item(created->uid)));
    EXPECT_EQ(Platform::Shared(SharedKeys::userInfo).value().id, created->uid);
    // One upload in all, with no code in it. After a held sign-up this also shows that nothing was
    // uploaded while the question was open.
    EXPECT_EQ(userCloud->uploads->take(), std::vector<std::string>{"upload " + created->uid});
  }
};

TEST_F(NewAccountSwitchTest, ASignUpAsksBeforeRecordsOnlyHereGoAndACancelKeepsThem) {
  markTwoRecordsChangedHere();
  auto s = signUpStore();
  signUpAndGetAsked(s);
  EXPECT_TRUE(previousDataKept());
  EXPECT_EQ(run(client->currentUserID()), std::nullopt);
  // heldNewAccount has to fall together with the question, or a later held sign-in could be taken
  // for a sign-up.
  s.send(Tray::AccountSwitchCancelled{}, [](auto& state) {
    state.showAccountSwitchQuestion = false;
    state.heldNewAccount = false;
  });
  s.receive(Tray::WorkFinished{}, [](auto& state) { state.isWorking = false; });
  s.finish();
  // The account stays made at the service; this computer is signed out of it and keeps its data.
  EXPECT_TRUE(server.state().userByEmail(newEmail));
  expectNobodySignedInAndTheDataKept();
}

TEST_F(NewAccountSwitchTest, GoingOnRemovesThePreviousAccountsDataAndFinishesTheSignUp) {
  markTwoRecordsChangedHere();
  auto s = signUpStore();
  signUpAndGetAsked(s);
  s.send(Tray::AccountSwitchConfirmed{adaPassword}, [](auto& state) {
    state.showAccountSwitchQuestion = false;
    state.heldNewAccount = false;
  });
  expectTheNewAccountSetUp(s);
  EXPECT_EQ(records->editMarks().count(), 0u);
  ASSERT_TRUE(shownWarning());
  EXPECT_EQ(shownWarning()->title, AccountDataTeardown::previousAccountMessage);
}

// Nothing only here, or nobody owning the data: the sign-up goes through without a question.
TEST_F(NewAccountSwitchTest, WithNothingOnlyHereOrNoOwnerTheSignUpAsksNothing) {
  for (const bool owned : {true, false}) {
    SCOPED_TRACE(owned ? "nothing only here" : "the data has no owner");
    // Two marked records with no owner were made while signed out. They are nobody else's data, so
    // the new account takes over without asking.
    if (!owned) {
      markTwoRecordsChangedHere();
      Platform::Shared(SharedKeys::cloudDataOwner).set(std::string());
    }
    auto s = signUpStore();
    s.send(Tray::CreateAccount{adaPassword}, [](auto& state) { state.isWorking = true; });
    expectTheNewAccountSetUp(s);
    s.finish();
    cloud->auth->signOut();
    run(client->refreshAuthState());
    // Frees the address for the next pass, whose sign-up would otherwise fail as already in use.
    server.state().removeUser(server.state().userByEmail(newEmail)->uid);
  }
}

// Drives the reducer with a recording account in place of the authentication client, so these
// tests wait for no service thread.
struct TrayStoreTest : Platform::FeatureTest {
  Platform::TestStore<Tray> store(Tray::State initial = {}) {
    return testStore<Tray>(std::move(initial), [](auto& values) {
      // The template keyword is required because values has a deduced type inside this generic
      // lambda; without it the angle bracket would parse as a comparison.
      values.template set<FirebaseAuthClientKey>(std::make_shared<ProfileTesting::RecordingAccount>());
    });
  }
};

TEST_F(TrayStoreTest, TheStagesMoveAsTheViewsAndTheHeaderSay) {
  struct Case {
    Stage from;
    // nullopt means that the stage has no way back and a tap leaves it as it is, which
    // value_or(c.from) turns into the expected state.
    std::optional<Stage> back;
  };
  const Case cases[] = {
      {Stage::signInOptions, std::nullopt},        {Stage::signIn, Stage::signInOptions},
      {Stage::emailEntry, Stage::signInOptions},   {Stage::emailVerification, Stage::emailEntry},
      {Stage::passwordCreation, Stage::emailEntry}, {Stage::passwordResetRequest, std::nullopt},
      {Stage::recoveryCode, std::nullopt},          {Stage::recoveryCodeRequest, std::nullopt},
      {Stage::allSet, std::nullopt},
  };
  for (const Case& c : cases) {
    Tray::State initial;
    initial.trayStage = c.from;
    auto s = store(initial);
    s.send(Tray::BackTapped{}, [&](auto& state) { state.trayStage = c.back.value_or(c.from); });
  }
  // The transitions the screens send.
  auto s = store();
  // Each pair first puts the tray on the left stage and then moves it to the right one, so the
  // order of the pairs is free except for the last. That one must end on emailEntry, because the
  // check after the loop sends that stage again and expects no change.
  const std::pair<Stage, Stage> moves[] = {
      {Stage::signInOptions, Stage::emailEntry}, {Stage::emailEntry, Stage::passwordCreation},
      {Stage::passwordCreation, Stage::emailEntry}, {Stage::emailEntry, Stage::signInOptions},
      {Stage::signInOptions, Stage::signIn},       {Stage::signIn, Stage::passwordResetRequest},
      {Stage::passwordResetRequest, Stage::signIn}, {Stage::recoveryCode, Stage::allSet},
      {Stage::recoveryCodeRequest, Stage::emailEntry},
  };
  for (const auto& [from, to] : moves) {
    s.send(Tray::UpdateStage{from}, [&](auto& state) { state.trayStage = from; });
    s.send(Tray::UpdateStage{to}, [&](auto& state) { state.trayStage = to; });
  }
  // The stage already shown changes nothing.
  s.send(Tray::UpdateStage{Stage::emailEntry});
}

TEST_F(TrayStoreTest, AFailuresReasonStaysUntilTheNextTryOrAnotherStage) {
  Tray::State initial;
  initial.trayStage = Stage::signIn;
  auto s = store(initial);
  const std::string reason = "The email and password do not match. Please try again.";
  s.send(Tray::FailureShown{reason}, [&](auto& state) { state.failureMessage = reason; });
  s.send(Tray::UpdateStage{Stage::signIn});  // the effect sends the stage it is on again
  // Leaving the stage drops the reason, whereas sending the same stage just above kept it. Without
  // that difference the effect's own return to signIn would wipe the message it had just shown.
  s.send(Tray::BackTapped{}, [](auto& state) {
    state.trayStage = Stage::signInOptions;
    state.failureMessage.reset();
  });
  s.send(Tray::FailureShown{reason}, [&](auto& state) { state.failureMessage = reason; });
  s.send(Tray::UpdateStage{Stage::emailEntry}, [](auto& state) {
    state.trayStage = Stage::emailEntry;
    state.failureMessage.reset();
  });
  // A new try clears it before it runs.
  s.send(Tray::FailureShown{reason}, [&](auto& state) { state.failureMessage = reason; });
  s.send(Tray::SetEmail{"ada@example.com"}, [](auto& state) { state.email = "ada@example.com"; });
  // The message goes in the same step that sets isWorking, so an old reason is not on screen while
  // the new request runs.
  s.send(Tray::PasswordResetRequested{}, [](auto& state) {
    state.isWorking = true;
    state.failureMessage.reset();
  });
  s.receive(Tray::WorkFinished{}, [](auto& state) { state.isWorking = false; });
}

TEST_F(TrayStoreTest, TheResetConfirmationFollowsTheServicesAnswer) {
  auto s = store();
  s.send(Tray::UpdateStage{Stage::passwordResetRequest}, [](auto& state) { state.trayStage = Stage::passwordResetRequest; });
  // Sent by hand to stand for an earlier accepted request, since the recording account does not
  // bring about this action itself.
  s.send(Tray::PasswordResetSent{}, [](auto& state) { state.passwordResetSent = true; });
  // A new request takes the confirmation back; a refused one (this service
  // has no reset) never brings it.
  s.send(Tray::SetEmail{"ada@example.com"}, [](auto& state) { state.email = "ada@example.com"; });
  s.send(Tray::PasswordResetRequested{}, [](auto& state) {
    state.isWorking = true;
    state.passwordResetSent = false;
  });
  // WorkFinished arrives with no PasswordResetSent before it, so the confirmation stays away after
  // the refusal.
  s.receive(Tray::WorkFinished{}, [](auto& state) { state.isWorking = false; });
}

TEST_F(TrayStoreTest, AnEmptyCodeStartsNothingAndAWorkingTrayTakesNoSecondTap) {
  auto s = store();
  s.send(Tray::SetRecoveryCode{"   "}, [](auto& state) { state.recoveryCode = "   "; });
  // No state change is expected: a code of three spaces counts as empty, so isWorking stays false
  // and no effect starts.
  s.send(Tray::RecoveryCodeSubmitted{});
  s.send(Tray::SetEmail{"ada@example.com"}, [](auto& state) { state.email = "ada@example.com"; });
  s.send(Tray::PasswordResetRequested{}, [](auto& state) { state.isWorking = true; });
  // The second tap meets isWorking already true and is ignored. The single WorkFinished below
  // belongs to the first request.
  s.send(Tray::PasswordResetRequested{});
  s.receive(Tray::WorkFinished{}, [](auto& state) { state.isWorking = false; });
}

TEST(AccountTrayEmail, AcceptsOnlyAddressShapedText) {
  const std::pair<const char*, bool> cases[] = {
      {"ada@example.com", true}, {"a.b+c@mail.example.org", true}, {"", false},        {"ada", false},
      {"@example.com", false},   {"ada@example", false},           {"ada@@x.com", false}, {"ada @x.com", false},
      {"ada@x.c", false},
  };
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(Tray::isValidEmail(text), valid) << text;
  }
}

}  // namespace
}  // namespace Vorna::AuthTesting
