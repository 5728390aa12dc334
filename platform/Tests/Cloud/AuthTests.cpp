#include "platform/Tests/Cloud/CloudTestSupport.hpp"

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Cloud/AuthSession.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/TestSupport/ScopedEnvironment.hpp"
#include "platform/TestSupport/TemporaryFolder.hpp"

namespace Platform::Testing {
namespace {

using namespace std::chrono_literals;
using Cloud::AuthError;
using Cloud::AuthStateChange;
using Code = AuthError::Code;
using Reason = AuthStateChange::Reason;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What a listener heard, waited for from the test thread.
class Heard {
 public:
  Cloud::Auth::Listener listener() {
    return [this](const AuthStateChange& change) {
      const std::lock_guard lock(mutex_);
      changes_.push_back(change.reason);
      changed_.notify_all();
    };
  }
  // The reasons heard once `count` have arrived (or after a second, whatever arrived).
  std::vector<Reason> reasons(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 5s, [&] { return changes_.size() >= count; });
    return changes_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Reason> changes_;
};

using AuthAgainstFake = CloudFixture;

TEST_F(AuthAgainstFake, EachRefusalOfTheServiceBecomesItsCodeAndSentence) {
  server.state().addUser(adaEmail, adaPassword);
  server.state().addUser("grace@example.com", "compiler-first");
  server.state().setDisabled("grace@example.com", true);
  auto auth = makeAuth();
  struct Case {
    const char* name;
    bool protection;
    bool signUp;
    std::string email;
    std::string password;
    Code code;
    std::string description;
  };
  const Case cases[] = {
      {"taken e-mail", true, true, adaEmail, "another-password", Code::emailAlreadyInUse,
       "The email address is already in use by another account."},
      {"malformed e-mail", true, true, "ada-at-example", "another-password", Code::invalidEmail,
       "The email address is badly formatted."},
      {"weak password keeps the service's detail", true, true, "new@example.com", "abc", Code::weakPassword,
       "Password should be at least 6 characters"},
      {"wrong password, protection off", false, false, adaEmail, "wrong-password", Code::wrongPassword,
       "The password is invalid."},
      {"unknown e-mail, protection off", false, false, "nobody@example.com", "whatever1", Code::userNotFound,
       "There is no account with this email address."},
      {"wrong password, protection on", true, false, adaEmail, "wrong-password", Code::invalidCredential,
       "The email or password is incorrect."},
      {"unknown e-mail, protection on", true, false, "nobody@example.com", "whatever1", Code::invalidCredential,
       "The email or password is incorrect."},
      {"disabled account", true, false, "grace@example.com", "compiler-first", Code::userDisabled,
       "This account has been disabled."},
  };
  for (const auto& c : cases) {
    server.state().setEnumerationProtection(c.protection);
    const auto error = authError(c.signUp ? auth->createAccount(c.email, c.password) : auth->signIn(c.email, c.password));
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->code(), c.code) << c.name;
    EXPECT_EQ(error->description(), c.description) << c.name;
  }
  EXPECT_FALSE(auth->currentUser());

  // Refusals of the service itself: too many attempts, and any other message kept as it is.
  server.state().fault("/v1/accounts:signInWithPassword", CloudTestFault::withStatus(429));
  EXPECT_EQ(authError(auth->signIn(adaEmail, adaPassword))->code(), Code::tooManyRequests);
  server.state().fault("/v1/accounts:signInWithPassword", CloudTestFault::withStatus(503));
  const auto other = authError(auth->signIn(adaEmail, adaPassword));
  EXPECT_EQ(other->numericCode(), 17999);
  EXPECT_EQ(other->description(), "Service Unavailable");
  // Neither was tried again: a sign-in is never retried.
  EXPECT_EQ(server.requestCount("/v1/accounts:signInWithPassword"), std::size(cases) - 3 + 2);
  EXPECT_THAT(clock->sleeps(), IsEmpty());
}

TEST_F(AuthAgainstFake, AServiceThatDoesNotAnswerIsUnreachable) {
  auto config = configuration();
  {
    HttpTestServer closed;
    config.authURL = closed.url("/");
    config.authURL.pop_back();
  }  // stopped: nothing listens there now
  auto auth = Cloud::Auth::make({config, http, keychain, clock});
  const auto error = authError(auth->signIn(adaEmail, adaPassword));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->numericCode(), 17020);
  EXPECT_EQ(error->description(), "The account service could not be reached. Check your connection.");
}

TEST_F(AuthAgainstFake, ServerMessagesNoFakeSendsMapByTheTable) {
  struct Case {
    std::string_view message;
    bool onRefresh;
    int code;
  };
  const Case cases[] = {
      {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", false, 17014}, {"TOKEN_EXPIRED", true, 17021},
      {"USER_NOT_FOUND", true, 17021},                  {"INVALID_REFRESH_TOKEN", true, 17021},
      {"INVALID_REFRESH_TOKEN", false, 17999},          {"WEAK_PASSWORD", false, 17026},
      {"SOMETHING_NEW : detail", false, 17999},         {"", false, 17999},
  };
  for (const auto& c : cases) EXPECT_EQ(AuthError::fromServerMessage(c.message, c.onRefresh).numericCode(), c.code) << c.message;
  EXPECT_EQ(AuthError::fromServerMessage("WEAK_PASSWORD").description(), "The password is too weak.");
  // A code this program does not know is not shown as it came (it goes to the log).
  EXPECT_EQ(AuthError::fromServerMessage("SOMETHING_NEW : detail").description(),
            "The account service refused the request. Try again later.");
  EXPECT_EQ(AuthError::fromErrorReply("<html>", 502).description(), "The account service failed (status 502).");
}

// Every refusal the identity service documents reads as a sentence a user can act on, never as the
// service's code.
TEST_F(AuthAgainstFake, EveryDocumentedServiceCodeReadsAsASentence) {
  struct Case {
    std::string_view message;
    std::string_view description;
  };
  const Case named[] = {
      {"OPERATION_NOT_ALLOWED", "Signing in with an email and a password is turned off for this account service."},
      {"PASSWORD_LOGIN_DISABLED", "Signing in with an email and a password is turned off for this account service."},
      {"MISSING_PASSWORD", "Enter your password."},
      {"MISSING_EMAIL", "Enter your email address."},
  };
  for (const auto& c : named) EXPECT_EQ(AuthError::fromServerMessage(c.message).description(), c.description);
  for (const std::string_view code :
       {"EMAIL_EXISTS", "OPERATION_NOT_ALLOWED", "TOO_MANY_ATTEMPTS_TRY_LATER", "EMAIL_NOT_FOUND", "INVALID_PASSWORD",
        "USER_DISABLED", "INVALID_LOGIN_CREDENTIALS", "INVALID_EMAIL", "MISSING_PASSWORD", "MISSING_EMAIL",
        "WEAK_PASSWORD", "CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "INVALID_ID_TOKEN", "TOKEN_EXPIRED", "USER_NOT_FOUND",
        "INVALID_REFRESH_TOKEN", "INVALID_GRANT_TYPE", "MISSING_REFRESH_TOKEN", "EXPIRED_OOB_CODE", "INVALID_OOB_CODE",
        "PASSWORD_LOGIN_DISABLED", "ADMIN_ONLY_OPERATION", "QUOTA_EXCEEDED", "RESET_PASSWORD_EXCEED_LIMIT",
        "INVALID_API_KEY", "PROJECT_NOT_FOUND"}) {
    for (const bool onRefresh : {false, true}) {
      const auto description = AuthError::fromServerMessage(code, onRefresh).description();
      EXPECT_EQ(description.find(code), std::string::npos) << code << " shown as it came: " << description;
      EXPECT_EQ(description.find('_'), std::string::npos) << code << ": " << description;
      EXPECT_TRUE(description.ends_with('.')) << code << ": " << description;
    }
  }
}

TEST_F(AuthAgainstFake, ASignInIsLookedUpAndARestartRestoresItWithoutTheNetwork) {
  const auto created = server.state().addUser(adaEmail, adaPassword);
  advanceFake(120);
  auto auth = makeAuth();
  const auto result = run(auth->signIn(adaEmail, adaPassword));
  EXPECT_EQ(result.persistence, Cloud::Auth::Persistence::keyring);
  EXPECT_EQ(result.user.uid, created.uid);
  EXPECT_EQ(result.user.email, adaEmail);
  EXPECT_THAT(result.user.providerIDs, ElementsAre("password"));
  EXPECT_EQ(result.user.creationDate, created.created);
  EXPECT_EQ(result.user.lastSignInDate, fakeNowValue());
  EXPECT_EQ(server.requestCount("/v1/accounts:lookup"), 1u);
  EXPECT_EQ(keychain->count(), 1u);
  const auto stored = keychain->read(Cloud::AuthSession::itemName("vorna-fake-cloud"));
  ASSERT_TRUE(stored);

  // The next start, with the service gone.
  auto config = configuration();
  config.authURL = config.tokenURL = "http://127.0.0.1:9";
  auto restarted = Cloud::Auth::make({config, http, keychain, clock});
  server.http().clearRequests();
  const auto restored = run(restarted->restoreSession());
  EXPECT_EQ(restored.user, result.user);
  EXPECT_EQ(restored.persistence, Cloud::Auth::Persistence::keyring);
  EXPECT_EQ(restarted->currentUser(), result.user);
  EXPECT_THAT(server.requests(), IsEmpty());

  // Another project's session is its own: nothing to restore there.
  config.projectID = "another-project";
  auto elsewhere = Cloud::Auth::make({config, http, keychain, clock});
  EXPECT_FALSE(run(elsewhere->restoreSession()).user);
}

TEST_F(AuthAgainstFake, ARestoredSessionRefreshesAndLooksTheUserUpOnFirstUse) {
  auto first = makeAuth();
  const auto user = signInAda(*first);
  auto restarted = makeAuth();
  run(restarted->restoreSession());
  const std::string token = run(restarted->idToken());
  EXPECT_EQ(server.state().verifyIDToken(token)->uid, user.uid);
  EXPECT_EQ(server.requestCount("/v1/token"), 1u);
  EXPECT_EQ(server.requestCount("/v1/accounts:lookup"), 2u);  // the sign-in's and the restore's
  // The token is kept until five minutes before it expires.
  clock->advance(54min);
  EXPECT_EQ(run(restarted->idToken()), token);
  clock->advance(2min);
  run(restarted->idToken());
  EXPECT_EQ(server.requestCount("/v1/token"), 2u);
}

TEST_F(AuthAgainstFake, UnreadableOrUnreachableKeyringsRestoreNobody) {
  auto auth = makeAuth();
  const std::string item = Cloud::AuthSession::itemName("vorna-fake-cloud");
  EXPECT_EQ(run(auth->restoreSession()).persistence, Cloud::Auth::Persistence::keyring);  // nothing stored
  const std::string garbage = "{\"type\":\"vorna.cloud-session\",\"version\":1}";
  keychain->write(item, std::span(reinterpret_cast<const std::uint8_t*>(garbage.data()), garbage.size()));
  EXPECT_FALSE(run(auth->restoreSession()).user);
  keychain->setState(InMemoryKeychain::State::locked);
  const auto locked = run(auth->restoreSession());
  EXPECT_FALSE(locked.user);
  EXPECT_EQ(locked.persistence, Cloud::Auth::Persistence::memoryOnly);
  EXPECT_FALSE(auth->currentUser());
}

TEST_F(AuthAgainstFake, WithoutAKeyringTheSessionLivesInMemoryAndNeverInAFile) {
  const TemporaryFolder home;
  const ScopedEnvironment environment{{"VORNA_HOME", home.path().c_str()}};
  server.state().addUser(adaEmail, adaPassword);
  keychain->setState(InMemoryKeychain::State::unavailable);
  // No keyring at all, and one that cannot be reached.
  for (auto store : {std::shared_ptr<KeychainStore>(), std::shared_ptr<KeychainStore>(keychain)}) {
    auto auth = makeAuth(store);
    const auto result = run(auth->signIn(adaEmail, adaPassword));
    EXPECT_EQ(result.persistence, Cloud::Auth::Persistence::memoryOnly);
    EXPECT_TRUE(auth->currentUser());
    EXPECT_FALSE(run(auth->idToken()).empty());
    auth->signOut();  // nothing stored, nothing to remove
    EXPECT_FALSE(auth->currentUser());
  }
  keychain->setState(InMemoryKeychain::State::available);
  EXPECT_EQ(keychain->count(), 0u);
  // Whatever was written meanwhile (a log file, made at a process's first log line) holds nothing
  // of the session.
  const auto uid = server.state().userByEmail(adaEmail)->uid;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find(uid), std::string::npos) << entry.path();
    EXPECT_EQ(content.find("cloud-session"), std::string::npos) << entry.path();
    EXPECT_EQ(entry.path().parent_path().filename(), "log") << entry.path();
  }
}

TEST_F(AuthAgainstFake, ConcurrentCallersShareOneRefresh) {
  auto auth = makeAuth();
  signInAda(*auth);
  clock->advance(56min);  // within five minutes of the expiry
  std::vector<TaskHandle<std::string>> callers;
  for (int index = 0; index < 5; ++index) callers.push_back(spawn(Executors::pool(), auth->idToken()));
  std::vector<std::string> tokens;
  for (auto& caller : callers) tokens.push_back(run(caller.value()));
  EXPECT_EQ(server.requestCount("/v1/token"), 1u);
  for (const auto& token : tokens) EXPECT_EQ(token, tokens.front());
  EXPECT_TRUE(server.state().verifyIDToken(tokens.front()));
}

TEST_F(AuthAgainstFake, ARefreshRetriesOutagesAfterOneTwoAndFourSeconds) {
  auto auth = makeAuth();
  signInAda(*auth);
  server.state().fault("/v1/token", CloudTestFault::withStatus(503), 2);
  server.state().fault("/v1/token", CloudTestFault::networkDrop());
  EXPECT_FALSE(run(auth->idToken(true)).empty());
  EXPECT_EQ(server.requestCount("/v1/token"), 4u);
  EXPECT_THAT(clock->sleeps(), ElementsAre(Duration(1s), Duration(2s), Duration(4s)));
  // Past the last wait, the outage is the caller's.
  server.state().fault("/v1/token", CloudTestFault::withStatus(503), 4);
  EXPECT_EQ(authError(auth->idToken(true))->numericCode(), 17999);
  EXPECT_TRUE(auth->currentUser());  // an outage ends no session
}

TEST_F(AuthAgainstFake, ARevokedRefreshTokenEndsTheSessionByTheService) {
  auto auth = makeAuth();
  Heard heard;
  auth->addStateListener(heard.listener());
  const auto user = signInAda(*auth);
  server.state().revokeRefreshTokens(user.uid);
  const auto error = authError(auth->idToken(true));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->numericCode(), 17021);
  EXPECT_EQ(error->description(), "Your session has ended. Sign in again.");
  EXPECT_FALSE(auth->currentUser());
  EXPECT_EQ(keychain->count(), 0u);
  EXPECT_THAT(heard.reasons(3), ElementsAre(Reason::registered, Reason::signedIn, Reason::endedByService));
  EXPECT_EQ(authError(auth->idToken())->code(), Code::notSignedIn);
}

TEST_F(AuthAgainstFake, TheListenerHearsSignInsAndSignOutsButNoRefresh) {
  auto auth = makeAuth();
  Heard heard;
  const auto id = auth->addStateListener(heard.listener());
  signInAda(*auth);
  run(auth->idToken(true));
  run(auth->idToken(true));
  auth->signOut();
  EXPECT_THAT(heard.reasons(3), ElementsAre(Reason::registered, Reason::signedIn, Reason::signedOut));
  EXPECT_EQ(keychain->count(), 0u);
  // A listener added while signed in hears that first; a removed one hears nothing more.
  signInAda(*auth);
  Heard late;
  auth->addStateListener(late.listener());
  EXPECT_THAT(late.reasons(1), ElementsAre(Reason::registered));
  auth->removeStateListener(id);
  auth->signOut();
  EXPECT_THAT(late.reasons(2), ElementsAre(Reason::registered, Reason::signedOut));
  EXPECT_THAT(heard.reasons(4), ElementsAre(Reason::registered, Reason::signedIn, Reason::signedOut, Reason::signedIn));
}

TEST_F(AuthAgainstFake, ReauthenticatingAsAnotherAccountIsRefusedAndKeepsTheSession) {
  auto auth = makeAuth();
  const auto ada = signInAda(*auth);
  server.state().addUser("grace@example.com", "compiler-first");
  const auto before = keychain->read(Cloud::AuthSession::itemName("vorna-fake-cloud"));
  const auto error = authError(auth->reauthenticate("grace@example.com", "compiler-first"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->numericCode(), 17024);
  EXPECT_EQ(auth->currentUID(), ada.uid);
  EXPECT_EQ(keychain->read(Cloud::AuthSession::itemName("vorna-fake-cloud")), before);
  EXPECT_EQ(server.state().verifyIDToken(run(auth->idToken()))->uid, ada.uid);
  EXPECT_EQ(run(auth->reauthenticate(adaEmail, adaPassword)).user.uid, ada.uid);
}

TEST_F(AuthAgainstFake, DeletingNeedsARecentSignInAndThenEndsTheSession) {
  auto auth = makeAuth();
  Heard heard;
  auth->addStateListener(heard.listener());
  const auto ada = signInAda(*auth);
  advanceFake(600);
  const auto stale = authError(auth->deleteAccount());
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->numericCode(), 17014);
  EXPECT_EQ(stale->description(), "This action needs a recent sign-in. Sign in again.");
  EXPECT_TRUE(auth->currentUser());

  run(auth->reauthenticate(adaEmail, adaPassword));
  run(auth->deleteAccount());
  EXPECT_FALSE(auth->currentUser());
  EXPECT_FALSE(server.state().user(ada.uid));
  EXPECT_EQ(keychain->count(), 0u);
  EXPECT_THAT(heard.reasons(3), ElementsAre(Reason::registered, Reason::signedIn, Reason::signedOut));
}

TEST_F(AuthAgainstFake, APasswordResetPutsOneMailInTheOutbox) {
  server.state().addUser(adaEmail, adaPassword);
  auto auth = makeAuth();
  run(auth->sendPasswordReset(adaEmail));
  const auto outbox = server.state().outbox();
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox.front().requestType, "PASSWORD_RESET");
  EXPECT_EQ(outbox.front().email, adaEmail);
  // With enumeration protection an unknown address is answered alike and gets no mail.
  run(auth->sendPasswordReset("nobody@example.com"));
  EXPECT_EQ(server.state().outbox().size(), 1u);
  server.state().setEnumerationProtection(false);
  EXPECT_EQ(authError(auth->sendPasswordReset("nobody@example.com"))->numericCode(), 17011);
}

TEST_F(AuthAgainstFake, AKeyringThatRefusesTheRemovalKeepsTheSession) {
  auto auth = makeAuth();
  Heard heard;
  auth->addStateListener(heard.listener());
  const auto ada = signInAda(*auth);
  keychain->setFailsWrites(true);
  try {
    auth->signOut();
    ADD_FAILURE() << "the sign-out did not throw";
  } catch (const AuthError& error) {
    EXPECT_EQ(error.code(), Code::keychainError);
  }
  EXPECT_EQ(auth->currentUID(), ada.uid);
  EXPECT_FALSE(run(auth->idToken()).empty());
  keychain->setFailsWrites(false);
  auth->signOut();
  EXPECT_THAT(heard.reasons(3), ElementsAre(Reason::registered, Reason::signedIn, Reason::signedOut));
}

}  // namespace
}  // namespace Platform::Testing
