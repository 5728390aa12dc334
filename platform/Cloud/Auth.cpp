/*
 * Signs e-mail accounts in and out, keeps one session in memory and in the keyring, and hands out
 * its ID token. The coroutines send requests through a shared state object and then take its mutex
 * to apply the answer. An answer can arrive after the session has changed, so most of them check
 * the generation number or the uid again first. The mutex is not held across a suspension: what
 * must be stored is copied under it and written afterwards on another thread. Changes reach the
 * listeners through a serial executor, posted under the same mutex, so they arrive in the order
 * they happened.
 */
#include "platform/Cloud/Auth.hpp"

#include "platform/Concurrency/Asio.hpp"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Base/Json.hpp"
#include "platform/Cloud/AuthSession.hpp"
#include "platform/Cloud/RefreshReply.hpp"
#include "platform/Cloud/SignInReply.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Http/HttpURL.hpp"
#include "platform/Keychain/KeychainError.hpp"
#include "platform/Keychain/KeychainStore.hpp"
#include "platform/Log/Logger.hpp"

namespace Platform::Cloud {
namespace {

using namespace std::chrono_literals;

// The ID token is refreshed this long before it expires.
constexpr Duration refreshMargin = 5min;
// The waits before the retries of a lookup or a refresh.
constexpr Duration identityRetryDelays[] = {1s, 2s, 4s};

const Logger& authLog() {
  static const Logger logger{"CloudAuth"};
  return logger;
}

// 429 asks the caller to slow down and 5xx is a failure on the service's side, so the same request
// may pass later. Another 4xx would be refused again.
bool isRetryableStatus(int status) { return status == 429 || status >= 500; }

// Only a view: `text` must outlive the span.
std::span<const std::uint8_t> sessionBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

// Coroutines hold this by shared_ptr, so a request under way can finish after its Auth is gone.
// The methods ending in "Locked" expect the caller to hold the mutex, which is not recursive.
struct Auth::State : std::enable_shared_from_this<Auth::State> {
  explicit State(Options given) : options(std::move(given)), delivery(Executors::makeSerial()) {}

  const Options options;
  mutable std::mutex mutex;
  // The session; all under the mutex.
  std::optional<User> user;
  std::string refreshToken;
  // Empty after a restore or a forget, which makes the next Auth::idToken fetch a new one.
  std::string idToken;
  Instant idTokenExpiry{};
  // Whether the session is in the keyring (so a sign-out must remove it there).
  bool persisted = false;
  // The restored user is looked up after its first refresh.
  bool needsLookup = false;
  // Changes with every sign-in and sign-out, so an answer that arrives late for an ended session
  // changes nothing.
  std::uint64_t generation = 0;
  // The last refresh and the session it was for. Its handle stays until the next one, so its
  // outcome always has an owner.
  std::optional<TaskHandle<std::string>> refreshing;
  // A handle from an older generation is not joined, because its token would belong to an ended
  // session.
  std::uint64_t refreshingGeneration = 0;

  const Executor delivery;
  // The functions are shared so that a posted delivery keeps its listener alive after the map
  // entry is erased.
  std::map<ListenerID, std::shared_ptr<const Listener>> listeners;
  ListenerID nextListener = 1;

  std::string itemName() const { return AuthSession::itemName(options.configuration.projectID); }

  // Hands `change` to every listener, in order, on the delivery strand (under the mutex).
  void notifyLocked(const AuthStateChange& change) {
    for (const auto& [id, listener] : listeners) deliver(id, listener, change);
  }
  // Posts rather than calls, since the callers hold the mutex. The weak pointer keeps a queued
  // delivery from prolonging the state's life; if the state is gone, the delivery is dropped.
  void deliver(ListenerID id, std::shared_ptr<const Listener> listener, AuthStateChange change) {
    asio::post(delivery, [weak = weak_from_this(), id, listener = std::move(listener), change = std::move(change)] {
      const auto self = weak.lock();
      if (!self) return;
      {
        // The lock ends with this block, before the listener runs, so a listener may call back
        // into Auth without a deadlock.
        const std::lock_guard lock(self->mutex);
        if (!self->listeners.contains(id)) return;  // removed since
      }
      (*listener)(change);
    });
  }

  // Clears memory only: the keyring item and the listeners stay. A caller that sets up a new
  // session must fill the fields after this call, as it resets them all and moves the generation
  // on.
  void forgetLocked() {
    user.reset();
    refreshToken.clear();
    idToken.clear();
    idTokenExpiry = {};
    persisted = false;
    needsLookup = false;
    ++generation;
  }

  // The keyring holds the session from here on, or it lives in memory for this run.
  Persistence store(const AuthSession& session) {
    // A refusing keyring is an answer here and not a failure: the caller learns from the result
    // that the session will not outlast this run.
    if (!options.keychain) return Persistence::memoryOnly;
    try {
      const std::string bytes = session.serialize();
      options.keychain->write(itemName(), sessionBytes(bytes));
      return Persistence::keyring;
    } catch (const KeychainError& error) {
      authLog().error("The session stays in memory for this run: the keyring refused it ({})",
                      Platform::pub(std::string(error.what())));
      return Persistence::memoryOnly;
    }
  }

  // A refusal is logged and swallowed, because by now the service has ended the session or deleted
  // the account. Auth::signOut does its own removal, since there a refusal must stop the sign-out.
  void removeStored() {
    if (!options.keychain) return;
    try {
      options.keychain->remove(itemName());
    } catch (const KeychainError& error) {
      authLog().error("The ended session stays in the keyring: {}", Platform::pub(std::string(error.what())));
    }
  }

  // POSTs `body` to the identity service's `method` ("accounts:signInWithPassword"); a refused
  // status throws its AuthError, no answer AuthError{networkError}.
  Async<std::string> identityCall(std::string method, Json body, bool retries) {
    const std::string url =
        HttpURL::withQuery(options.configuration.authURL + "/v1/" + method, {{"key", options.configuration.apiKey}});
    auto answering = exchange(HttpRequest::json("POST", url, body), retries, false);
    co_return co_await std::move(answering);
  }

  // Sent as a form, unlike the JSON of the identity calls. The last argument makes an error reply
  // read as a refresh error, so that a rejected token becomes sessionEnded.
  Async<std::string> refreshCall(std::string token) {
    const std::string url =
        HttpURL::withQuery(options.configuration.tokenURL + "/v1/token", {{"key", options.configuration.apiKey}});
    auto answering =
        exchange(HttpRequest::form(url, {{"grant_type", "refresh_token"}, {"refresh_token", std::move(token)}}), true, true);
    co_return co_await std::move(answering);
  }

  // Loops until a success returns the body or a failure throws. An HTTP error status becomes the
  // AuthError its body describes; a transport failure becomes networkError once no retry is left.
  Async<std::string> exchange(HttpRequest request, bool retries, bool onRefresh) {
    for (std::size_t attempt = 0;; ++attempt) {
      // With retries, attempts 0, 1 and 2 may be followed by waits of 1, 2 and 4 s, and attempt 3
      // is the last: four sends and 7 s of waiting at most. Without retries the first failure is
      // final.
      const bool mayRetry = retries && attempt < std::size(identityRetryDelays);
      std::optional<AuthError> failure;
      try {
        auto sending = options.http->send(request);
        const HttpResponse response = co_await std::move(sending);
        if (response.isSuccess()) co_return response.body;
        if (!(mayRetry && isRetryableStatus(response.status))) {
          throw AuthError::fromErrorReply(response.body, response.status, onRefresh);
        }
      } catch (const HttpError& error) {
        // A cancellation passes through unchanged: it must neither be retried nor be shown as a
        // connection problem.
        if (error.kind() == HttpError::Kind::cancelled) throw;
        if (!mayRetry) throw AuthError::unreachable();
        authLog().info("The account service did not answer ({}); trying again", Platform::pub(std::string(describe(error.kind()))));
      }
      // The wait stands outside the handler because C++ does not allow co_await in a catch block.
      // This point is reached only when `mayRetry` held, so the index stays inside the array.
      auto waiting = options.clock->sleep(identityRetryDelays[attempt]);
      co_await std::move(waiting);
    }
  }

  Async<User> lookup(std::string token) {
    auto calling = identityCall("accounts:lookup", Json{{"idToken", std::move(token)}}, true);
    const std::string body = co_await std::move(calling);
    co_return User::fromLookupReply(body);
  }
};

namespace {

// Runs a keyring operation on a serial executor of the pool, off the calling thread.
template <class Fn>
Async<std::invoke_result_t<Fn&>> offThread(Fn fn) {
  auto running = runOn(Executors::makeSerial(TaskPriority::utility), detail::asAsync(std::move(fn)));
  co_return co_await std::move(running);
}

}  // namespace

// The constructor is private, which std::make_shared cannot reach, hence the plain new.
std::shared_ptr<Auth> Auth::make(Options options) { return std::shared_ptr<Auth>(new Auth(std::move(options))); }

Auth::Auth(Options options) : state_(std::make_shared<State>(std::move(options))) {}

Auth::~Auth() = default;

const CloudConfiguration& Auth::configuration() const { return state_->options.configuration; }

namespace {

// Signs in with a sign-in or sign-up reply: the user looked up (as the reply says when the
// lookup fails), the tokens kept and the session stored.
Async<Auth::SignInResult> establish(std::shared_ptr<Auth::State> state, SignInReply reply, bool expectSameUser);

}  // namespace

Async<Auth::SignInResult> Auth::createAccount(std::string email, std::string password) {
  // The coroutine frame keeps its own reference, so nothing after a suspension depends on this
  // Auth still existing.
  auto state = state_;
  auto calling = state->identityCall(
      "accounts:signUp", Json{{"email", std::move(email)}, {"password", std::move(password)}, {"returnSecureToken", true}},
      false);
  const std::string body = co_await std::move(calling);
  auto establishing = establish(state, SignInReply::read(body), false);
  co_return co_await std::move(establishing);
}

// The current session stays untouched until `establish` has the new one complete, so wrong
// credentials do not sign anybody out.
Async<Auth::SignInResult> Auth::signIn(std::string email, std::string password) {
  auto state = state_;
  auto calling = state->identityCall(
      "accounts:signInWithPassword",
      Json{{"email", std::move(email)}, {"password", std::move(password)}, {"returnSecureToken", true}}, false);
  const std::string body = co_await std::move(calling);
  auto establishing = establish(state, SignInReply::read(body), false);
  co_return co_await std::move(establishing);
}

Async<Auth::SignInResult> Auth::reauthenticate(std::string email, std::string password) {
  auto state = state_;
  // Fails before the password is sent when there is no user to compare the reply with.
  if (!currentUID()) throw AuthError(AuthError::Code::notSignedIn, "Nobody is signed in.");
  auto calling = state->identityCall(
      "accounts:signInWithPassword",
      Json{{"email", std::move(email)}, {"password", std::move(password)}, {"returnSecureToken", true}}, false);
  const std::string body = co_await std::move(calling);
  auto establishing = establish(state, SignInReply::read(body), true);
  co_return co_await std::move(establishing);
}

namespace {

// Order matters: check the user, look up, store, then publish under the mutex. Listeners thus hear
// of a sign-in after the keyring write has been tried, and the result can say whether it held.
Async<Auth::SignInResult> establish(std::shared_ptr<Auth::State> state, SignInReply reply, bool expectSameUser) {
  // This early check keeps another account's credentials from overwriting the stored session
  // below. The check is repeated after the waits, since the user may change meanwhile.
  if (expectSameUser) {
    const std::lock_guard lock(state->mutex);
    if (!state->user || state->user->uid != reply.uid) {
      throw AuthError(AuthError::Code::userMismatch, "These credentials belong to another account.");
    }
  }
  User user;
  try {
    auto looking = state->lookup(reply.idToken);
    user = co_await std::move(looking);
  } catch (const AuthError& error) {
    // The sign-in itself has succeeded, so a failed lookup does not undo it: the reply's uid and
    // e-mail are enough for a usable user.
    authLog().error("The signed-in account could not be looked up: {}", Platform::pub(error.description()));
    user.uid = reply.uid;
    user.email = reply.email;
    user.providerIDs = {"password"};
  }
  // The lookup must describe the account that the tokens belong to.
  if (user.uid != reply.uid) throw AuthError::malformedReply();
  const Instant expiry = state->options.clock->now() + reply.expiresIn;
  AuthSession session{user, reply.refreshToken};
  auto storing = offThread([state, session] { return state->store(session); });
  const Auth::Persistence persistence = co_await std::move(storing);

  // Held to the end of the coroutine, so no co_await may be added below this line.
  const std::lock_guard lock(state->mutex);
  if (expectSameUser && (!state->user || state->user->uid != reply.uid)) {
    // Signed out (or another user signed in) meanwhile: this re-authentication counts for nobody.
    throw AuthError(AuthError::Code::userMismatch, "These credentials belong to another account.");
  }
  // Copied before forgetLocked clears it; it decides the reason given to the listeners.
  const std::optional<User> previous = state->user;
  // Moves the generation on, so a refresh still running for the old session cannot write its
  // tokens over the new ones.
  state->forgetLocked();
  state->user = user;
  state->refreshToken = reply.refreshToken;
  state->idToken = reply.idToken;
  state->idTokenExpiry = expiry;
  state->persisted = persistence == Auth::Persistence::keyring;
  // A re-authentication renews the tokens of the same user, so listeners hear nothing. Otherwise
  // signing in as B while A is signed in gives userChanged; signing in as A again, or from signed
  // out, gives signedIn.
  if (!expectSameUser) {
    const bool otherUser = previous && previous->uid != user.uid;
    state->notifyLocked({user, otherUser ? AuthStateChange::Reason::userChanged : AuthStateChange::Reason::signedIn});
  }
  co_return Auth::SignInResult{user, persistence};
}

}  // namespace

// Needs no session, and the reply's body is not used: returning without an exception is the
// success.
Async<void> Auth::sendPasswordReset(std::string email) {
  auto state = state_;
  auto calling =
      state->identityCall("accounts:sendOobCode", Json{{"requestType", "PASSWORD_RESET"}, {"email", std::move(email)}}, false);
  co_await std::move(calling);
}

Async<void> Auth::deleteAccount() {
  auto state = state_;
  auto tokening = idToken(false);
  const std::string token = co_await std::move(tokening);
  // Remembers which session is being deleted, for the comparison after the waits.
  std::uint64_t generation = 0;
  {
    const std::lock_guard lock(state->mutex);
    generation = state->generation;
  }
  auto calling = state->identityCall("accounts:delete", Json{{"idToken", token}}, false);
  co_await std::move(calling);
  auto removing = offThread([state] {
    state->removeStored();
    return true;
  });
  co_await std::move(removing);
  const std::lock_guard lock(state->mutex);
  // A sign-in or sign-out during the waits has already replaced this session, so the one in memory
  // now is left alone.
  if (state->generation != generation) co_return;
  state->forgetLocked();
  state->notifyLocked({std::nullopt, AuthStateChange::Reason::signedOut});
}

Async<User> Auth::reloadUser() {
  auto state = state_;
  auto tokening = idToken(false);
  const std::string token = co_await std::move(tokening);
  auto looking = state->lookup(token);
  User user = co_await std::move(looking);
  std::optional<AuthSession> changed;
  {
    const std::lock_guard lock(state->mutex);
    // The session ended or changed hands during the lookup: the caller gets the answer, but
    // nothing is kept.
    if (!state->user || state->user->uid != user.uid) co_return user;
    if (*state->user != user) {
      state->user = user;
      // Pairs the new details with the refresh token current at this moment. The write follows
      // after the lock is released, since it suspends.
      changed = AuthSession{user, state->refreshToken};
      state->notifyLocked({user, AuthStateChange::Reason::userChanged});
    }
  }
  if (changed) {
    auto storing = offThread([state, session = *changed] { return state->store(session); });
    co_await std::move(storing);
  }
  co_return user;
}

Async<Auth::RestoreResult> Auth::restoreSession() {
  auto state = state_;
  // `usable` tells an empty keyring from one that cannot be reached. Both give no session, but
  // only the second reports memoryOnly.
  struct Read {
    std::optional<AuthSession> session;
    bool usable = true;
  };
  auto reading = offThread([state]() -> Read {
    if (!state->options.keychain) return {std::nullopt, false};
    try {
      const auto bytes = state->options.keychain->read(state->itemName());
      // No item yet: the defaults mean no session in a working keyring.
      if (!bytes) return {};
      auto session = AuthSession::restore(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
      if (!session) authLog().error("The stored session could not be read; signed out");
      return {std::move(session), true};
    } catch (const KeychainError& error) {
      authLog().error("The keyring could not be read ({}); a sign-in lasts for this run only",
                      Platform::pub(std::string(error.what())));
      return {std::nullopt, false};
    }
  });
  const Read read = co_await std::move(reading);
  const Persistence persistence = read.usable ? Persistence::keyring : Persistence::memoryOnly;
  const std::lock_guard lock(state->mutex);
  // Reports the user in memory and not simply nobody, since a sign-in may have finished while the
  // keyring was read.
  if (!read.session) co_return RestoreResult{state->user, persistence};
  if (state->user) co_return RestoreResult{state->user, persistence};  // signed in meanwhile
  state->forgetLocked();
  state->user = read.session->user;
  state->refreshToken = read.session->refreshToken;
  state->persisted = true;
  // Set after forgetLocked, which would clear it. A restored session has no ID token yet, so the
  // lookup waits for refreshOnce to get one.
  state->needsLookup = true;
  state->notifyLocked({state->user, AuthStateChange::Reason::signedIn});
  co_return RestoreResult{state->user, persistence};
}

void Auth::signOut() {
  const std::lock_guard lock(state_->mutex);
  // The keyring comes first: if the removal throws, memory is unchanged and the user is still
  // signed in. A session that was never stored skips this step.
  if (state_->persisted && state_->options.keychain) {
    try {
      state_->options.keychain->remove(state_->itemName());
    } catch (const KeychainError& error) {
      throw AuthError(AuthError::Code::keychainError,
                      std::string("The session could not be removed from the keyring: ") + error.what());
    }
  }
  // Signing out twice is harmless, and the second time listeners are not called.
  const bool wasSignedIn = state_->user.has_value();
  state_->forgetLocked();
  if (wasSignedIn) state_->notifyLocked({std::nullopt, AuthStateChange::Reason::signedOut});
}

std::optional<User> Auth::currentUser() const {
  const std::lock_guard lock(state_->mutex);
  return state_->user;
}

std::optional<std::string> Auth::currentUID() const {
  const std::lock_guard lock(state_->mutex);
  if (!state_->user) return std::nullopt;
  return state_->user->uid;
}

namespace {

// One refresh of the session `generation`, shared by every caller that asked meanwhile.
Async<std::string> refreshOnce(std::shared_ptr<Auth::State> state, std::uint64_t generation, std::string refreshToken) {
  // Runs as its own task, whose result or exception goes to each waiter. It applies the new
  // tokens, looks up a restored user once, and writes the keyring at most once on success.
  RefreshReply reply;
  std::exception_ptr failure;
  bool ended = false;
  try {
    auto calling = state->refreshCall(refreshToken);
    const std::string body = co_await std::move(calling);
    reply = RefreshReply::read(body);
  } catch (const AuthError& error) {
    // The exception is kept and rethrown later because the keyring removal needs co_await, which a
    // catch block does not allow.
    failure = std::current_exception();
    const std::lock_guard lock(state->mutex);
    // Only the session this refresh was for may be ended; a newer sign-in is not touched by the
    // old token's rejection.
    if (error.code() == AuthError::Code::sessionEnded && state->generation == generation) {
      state->forgetLocked();
      state->notifyLocked({std::nullopt, AuthStateChange::Reason::endedByService});
      ended = true;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (ended) {
      authLog().notice("The account service ended the session; signed out");
      auto removing = offThread([state] {
        state->removeStored();
        return true;
      });
      co_await std::move(removing);
    }
    std::rethrow_exception(failure);
  }
  std::optional<AuthSession> toStore;
  bool lookUp = false;
  {
    const std::lock_guard lock(state->mutex);
    // The session was ended or replaced during the request, so these tokens belong to nobody now.
    if (state->generation != generation || !state->user) {
      throw AuthError(AuthError::Code::notSignedIn, "Nobody is signed in.");
    }
    if (reply.uid != state->user->uid) throw AuthError::malformedReply();
    state->idToken = reply.idToken;
    state->idTokenExpiry = state->options.clock->now() + reply.expiresIn;
    // The service may replace the refresh token. The keyring must follow, or the next start would
    // restore the old one; an unchanged token needs no write.
    if (reply.refreshToken != state->refreshToken) {
      state->refreshToken = reply.refreshToken;
      if (state->persisted) toStore = AuthSession{*state->user, reply.refreshToken};
    }
    // Read and cleared in one step under the mutex, so the lookup is tried once per restore even
    // if it fails.
    lookUp = std::exchange(state->needsLookup, false);
  }
  if (lookUp) {
    // A restored session's details, as the service has them now; what fails keeps the stored ones.
    try {
      auto looking = state->lookup(reply.idToken);
      User user = co_await std::move(looking);
      const std::lock_guard lock(state->mutex);
      if (state->generation == generation && state->user && state->user->uid == user.uid && *state->user != user) {
        state->user = user;
        // Replaces what a changed refresh token may have queued above, so one write carries both
        // the new user and the current token.
        if (state->persisted) toStore = AuthSession{user, state->refreshToken};
        state->notifyLocked({user, AuthStateChange::Reason::userChanged});
      }
    } catch (const AuthError& error) {
      authLog().info("The restored account could not be looked up: {}", Platform::pub(error.description()));
    }
  }
  if (toStore) {
    auto storing = offThread([state, session = *toStore] { return state->store(session); });
    co_await std::move(storing);
  }
  co_return reply.idToken;
}

}  // namespace

Async<std::string> Auth::idToken(bool forceRefresh) {
  auto state = state_;
  TaskHandle<std::string> flight;
  {
    const std::lock_guard lock(state->mutex);
    if (!state->user) throw AuthError(AuthError::Code::notSignedIn, "Nobody is signed in.");
    // With a token valid for 60 minutes, memory answers for the first 55. At exactly five minutes
    // left the comparison fails and a refresh starts.
    if (!forceRefresh && !state->idToken.empty() && state->options.clock->now() + refreshMargin < state->idTokenExpiry) {
      co_return state->idToken;
    }
    // Callers that arrive during a refresh join it, even with `forceRefresh`. A finished one, or
    // one for another generation, is replaced.
    if (!state->refreshing || state->refreshing->isFinished() || state->refreshingGeneration != state->generation) {
      state->refreshing = spawn(Executors::pool(), refreshOnce(state, state->generation, state->refreshToken));
      state->refreshingGeneration = state->generation;
    }
    // The handle is copied so that the wait happens outside the mutex, which refreshOnce needs to
    // finish.
    flight = *state->refreshing;
  }
  auto waiting = flight.value();
  co_return co_await std::move(waiting);
}

// Registration and the first delivery share one lock, so no change can fall between the state
// reported here and later notifications.
Auth::ListenerID Auth::addStateListener(Listener listener) {
  const std::lock_guard lock(state_->mutex);
  const ListenerID id = state_->nextListener++;
  auto shared = std::make_shared<const Listener>(std::move(listener));
  state_->listeners.emplace(id, shared);
  state_->deliver(id, std::move(shared), {state_->user, AuthStateChange::Reason::registered});
  return id;
}

// Deliveries still queued for this id are dropped when they come up, but a call already running is
// not waited for. An unknown id changes nothing.
void Auth::removeStateListener(ListenerID id) {
  const std::lock_guard lock(state_->mutex);
  state_->listeners.erase(id);
}

}  // namespace Platform::Cloud
