/*
 * Carries one browser sign-in from opening the page to the token exchange, and settles it on a
 * single outcome. start() listens, arms the time limit and only then opens the browser; the
 * redirect that grants a code spawns the exchange, whose response becomes the account's state.
 * Redirect, exchange, time limit, cancellation, a refusing browser and the last handle's end all
 * race to resolve the shared SessionResult. The first one wins, stops the listener and wakes the
 * awaiting tasks and the thread that holds back the page.
 */
#include "platform/OAuth/AuthorizationSession.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <variant>

#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Waiter.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/OAuth/OAuthLog.hpp"
#include "platform/OAuth/LoopbackListener.hpp"
#include "platform/OAuth/OAuthError.hpp"
#include "platform/OAuth/OAuthTokenEndpoint.hpp"

namespace Platform {
namespace {

using Outcome = std::variant<OAuthAuthState, OAuthError>;

// The one outcome of a sign-in and whoever waits for it: awaiting tasks, and the listener's
// thread that shows the page. It owns nothing of the session, so none of these keeps it alive.
class SessionResult {
 public:
  // Takes the first outcome only; true when this one was it.
  bool resolve(Outcome outcome) {
    // Waiters and stop hook are moved out under the lock but run after it is released, so whatever
    // they set off can take the mutex again. Emptying both also means neither can run twice.
    std::vector<std::shared_ptr<Waiter>> waiting;
    std::function<void()> stop;
    {
      const std::lock_guard lock(mutex_);
      if (outcome_) return false;
      outcome_ = std::move(outcome);
      waiting.swap(waiters_);
      stop = std::move(stopListening_);
    }
    resolved_.notify_all();
    for (const auto& waiter : waiting) waiter->wake();
    if (stop) stop();
    return true;
  }

  void setStopListening(std::function<void()> stop) {
    const std::lock_guard lock(mutex_);
    if (!outcome_) stopListening_ = std::move(stop);
  }

  // A waiter to park on, or none when the outcome is already there.
  std::shared_ptr<Waiter> waiter() {
    // The check and the registration share one lock, so an outcome cannot slip in between and
    // leave a waiter that nobody wakes.
    const std::lock_guard lock(mutex_);
    if (outcome_) return nullptr;
    waiters_.push_back(std::make_shared<Waiter>());
    return waiters_.back();
  }

  // Call this only once an outcome exists, because the optional is read unchecked. The outcome is
  // never replaced, so every awaiter gets a copy of the same state or the same error.
  OAuthAuthState value() const {
    const std::lock_guard lock(mutex_);
    if (const auto* error = std::get_if<OAuthError>(&*outcome_)) throw *error;
    return std::get<OAuthAuthState>(*outcome_);
  }

  // Blocks the listener's thread until the sign-in has resolved, for the page to show.
  SignInPage::Kind page() {
    std::unique_lock lock(mutex_);
    resolved_.wait(lock, [&] { return outcome_.has_value(); });
    // Every error shows the cancelled page, so a denial, a timeout and a failed exchange look
    // alike in the browser.
    return std::holds_alternative<OAuthAuthState>(*outcome_) ? SignInPage::Kind::signedIn : SignInPage::Kind::cancelled;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable resolved_;
  std::optional<Outcome> outcome_;
  std::vector<std::shared_ptr<Waiter>> waiters_;
  std::function<void()> stopListening_;
};

// What the code exchange needs, copied out of the start parameters so that it does not depend on
// the session. Only the HTTP client is borrowed.
struct Exchange {
  OAuthClientConfiguration configuration;
  std::vector<std::string> scopes;
  std::string verifier;
  std::string redirectURI;
  HttpClient* http = nullptr;
  std::function<Date()> now;
};

Async<void> exchangeCode(Exchange exchange, std::string code, std::shared_ptr<SessionResult> result) {
  OAuthTokenEndpoint::Fields fields = {{"grant_type", "authorization_code"},
                                       {"code", std::move(code)},
                                       {"redirect_uri", exchange.redirectURI},
                                       {"client_id", exchange.configuration.clientID},
                                       {"code_verifier", exchange.verifier}};
  if (!exchange.configuration.clientSecret.empty()) {
    fields.emplace_back("client_secret", exchange.configuration.clientSecret);
  }
  try {
    auto posting = OAuthTokenEndpoint::post(exchange.http, exchange.configuration.tokenEndpoint, std::move(fields),
                                            exchange.now);
    OAuthTokenResponse response = co_await std::move(posting);
    OAuthAuthState state;
    state.clientID = exchange.configuration.clientID;
    state.scopes = exchange.scopes;
    // Copied before the next line moves the response away; the token then stands both in the state
    // itself and in its last response.
    state.refreshToken = response.refreshToken;
    state.lastTokenResponse = std::move(response);
    if (result->resolve(std::move(state))) oauthLogger().notice("Google sign-in completed");
  } catch (const OAuthError& error) {
    oauthLogger().error("Google sign-in's code exchange failed: {}", pub(error.what()));
    result->resolve(error);
  } catch (...) {
    // Without an outcome here, the awaiting tasks and the page's thread would wait until the time
    // limit. The rethrow still lets this task end with its own exception.
    result->resolve(OAuthError(OAuthError::Kind::cancelled));
    throw;
  }
}

// Needs no check whether the sign-in is already over: a late resolve() changes nothing and returns
// false, so nothing is logged either.
Async<void> timeOut(ClockRef clock, Instant deadline, std::shared_ptr<SessionResult> result) {
  auto sleeping = clock->sleepUntil(deadline);
  co_await std::move(sleeping);
  if (result->resolve(OAuthError(OAuthError::Kind::timedOut))) oauthLogger().notice("Google sign-in timed out");
}

}  // namespace

struct AuthorizationSession::State {
  std::shared_ptr<SessionResult> result = std::make_shared<SessionResult>();
  std::string redirectURI;
  std::unique_ptr<LoopbackListener> listener;
  ScopedTask timeout;
  // Guards `exchange`, which the redirect's thread assigns while cancel() may run on another.
  std::mutex mutex;
  ScopedTask exchange;

  void cancel() {
    // Resolving first fixes the outcome as cancelled, so whatever the stopped exchange ends with
    // no longer counts.
    if (result->resolve(OAuthError(OAuthError::Kind::cancelled))) oauthLogger().notice("Google sign-in cancelled");
    const std::lock_guard lock(mutex);
    exchange.get().cancel();
  }

  // The last handle went: the sign-in ends as cancelled before its listener and tasks go.
  ~State() { result->resolve(OAuthError(OAuthError::Kind::cancelled)); }
};

AuthorizationSession::AuthorizationSession(std::shared_ptr<State> state) : state_(std::move(state)) {}

AuthorizationSession AuthorizationSession::failed(const OAuthError& error) {
  auto state = std::make_shared<State>();
  // With the outcome already in place, result() throws this error without parking, and
  // redirectURI() stays empty.
  state->result->resolve(error);
  return AuthorizationSession(std::move(state));
}

AuthorizationSession AuthorizationSession::start(Start start, const BrowserOpener& opener) {
  auto state = std::make_shared<State>();
  const std::shared_ptr<SessionResult> result = state->result;
  // The redirect address stays empty here because the port is not known until the listener exists;
  // the handler fills it in its own copy.
  Exchange exchange{start.configuration, start.scopes, start.secrets.verifier, {}, start.http, start.now};
  // The session owns the listener, which keeps the handler, so a strong pointer in the handler
  // would form a cycle and the last handle's end would never cancel anything. The result is
  // captured strongly instead, since page() may still wait on it after the session has gone.
  const std::weak_ptr<State> weak = state;
  try {
    // Runs on the listener's thread for the one redirect that counts.
    auto onRedirect = [weak, result, exchange](const LoopbackRedirect::Outcome& outcome) mutable {
      if (std::holds_alternative<LoopbackRedirect::Denied>(outcome)) {
        if (result->resolve(OAuthError(OAuthError::Kind::accessDenied))) oauthLogger().notice("Google sign-in denied");
      } else if (std::holds_alternative<LoopbackRedirect::Failed>(outcome)) {
        if (result->resolve(OAuthError(OAuthError::Kind::authorizationFailed))) {
          oauthLogger().error("Google's authorization endpoint answered an error");
        }
      } else if (const auto* granted = std::get_if<LoopbackRedirect::Granted>(&outcome)) {
        // Keeps the session alive while the exchange is stored in it. If this turns out to be the
        // last reference, the session is destroyed on this thread, which works because the
        // listener joins none of its threads.
        if (const auto session = weak.lock()) {
          // Set before the page's address left, so before any redirect that counts could come.
          exchange.redirectURI = session->redirectURI;
          const std::lock_guard lock(session->mutex);
          session->exchange = spawn(exchangeCode(exchange, granted->code, result));
        } else {
          result->resolve(OAuthError(OAuthError::Kind::cancelled));
        }
      }
      // Holds the browser's answer back until the exchange has ended, so the page reports the real
      // outcome and not just the code's arrival.
      return result->page();
    };
    state->listener = std::make_unique<LoopbackListener>(start.secrets.state, std::move(onRedirect));
  } catch (const OAuthError& error) {
    oauthLogger().error("Google sign-in could not listen on 127.0.0.1");
    result->resolve(error);
    return AuthorizationSession(std::move(state));
  }
  state->redirectURI = state->listener->redirectURI();
  // Has to come before the time limit and the browser can resolve the sign-in, because a hook set
  // after the outcome is dropped.
  result->setStopListening(state->listener->stopper());
  state->timeout = spawn(timeOut(start.clock, start.clock->now() + start.timeLimit, result));

  const std::string url = start.authorizationURL(state->redirectURI);
  bool opened = false;
  try {
    // An empty opener counts as a refusal, just like one that returns false or throws.
    opened = opener && opener(url);
  } catch (const std::exception&) {
    opened = false;
  }
  if (!opened) {
    oauthLogger().error("No browser took the Google sign-in page");
    result->resolve(OAuthError(OAuthError::Kind::browserUnavailable));
  } else {
    oauthLogger().notice("Google sign-in waits on port {}", pub(state->listener->port()));
  }
  return AuthorizationSession(std::move(state));
}

const std::string& AuthorizationSession::redirectURI() const { return state_->redirectURI; }

void AuthorizationSession::cancel() const { state_->cancel(); }

namespace {

// The coroutine keeps its own pointer to the session, so a sign-in goes on while a task awaits it,
// even if every handle has been dropped.
Async<OAuthAuthState> awaitResult(std::shared_ptr<AuthorizationSession::State> state,
                                  std::shared_ptr<SessionResult> result) {
  if (const auto waiter = result->waiter()) {
    // The awaiting task cancelled (while parked, or before it got there): so is the sign-in, for
    // every other awaiter too, and this task ends as cancelled tasks do.
    bool woken = false;
    try {
      auto waiting = waiter->wait();
      woken = co_await std::move(waiting);
    } catch (...) {
      // Other exceptions pass through without ending the sign-in for the remaining awaiters.
      if (isCancellation(std::current_exception())) state->cancel();
      throw;
    }
    if (!woken) {
      state->cancel();
      throw CancellationError();
    }
  }
  co_return result->value();
}

}  // namespace

Async<OAuthAuthState> AuthorizationSession::result() const { return awaitResult(state_, state_->result); }

}  // namespace Platform
