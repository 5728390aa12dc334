// The way every Google Calendar call of an account goes: authenticated first, then queued, then
// sent with the account's token as it is when the queue starts it.

#include <mutex>
#include <utility>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestQueue.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/Models/GoogleServiceSettings.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Waiter.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/GoogleApi/ApiError.hpp"
#include "platform/GoogleApi/CalendarClient.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/OAuth/OAuthAuthorizer.hpp"

namespace Vorna {

// Resumes the waiting caller once, with the reply or an error, from whichever thread answers.
struct GoogleAccountManager::CalendarReplySlot {
  // Both ways of answering return true only when they were the first to settle the slot; a later
  // answer changes nothing.
  bool resolve(Platform::Json reply) { return settle(std::move(reply), nullptr); }
  bool fail(std::exception_ptr error) { return settle(std::nullopt, std::move(error)); }

  [[nodiscard]] Platform::Async<Platform::Json> value() {
    auto waiting = waiter_->wait();
    // A wait that ends with false is reported as a cancellation, and the stored fields are not
    // looked at.
    if (!co_await std::move(waiting)) throw Platform::CancellationError{};
    const std::lock_guard lock(mutex_);
    if (error_) std::rethrow_exception(error_);
    // The reply is moved out, so a slot serves one caller and value() is to be awaited once. With
    // no error set, the reply is there, since settle stores both together.
    co_return std::move(*reply_);
  }

 private:
  bool settle(std::optional<Platform::Json> reply, std::exception_ptr error) {
    {
      const std::lock_guard lock(mutex_);
      // The first answer wins. After a successful resolve the guard's destructor still calls fail,
      // finds the slot settled and leaves the reply alone.
      if (settled_) return false;
      settled_ = true;
      reply_ = std::move(reply);
      error_ = std::move(error);
    }
    // The waiter is woken only after the fields are written and the mutex is released, because the
    // woken caller takes the same mutex to read them.
    waiter_->wake();
    return true;
  }

  std::mutex mutex_;
  bool settled_ = false;
  std::optional<Platform::Json> reply_;
  std::exception_ptr error_;
  std::shared_ptr<Platform::Waiter> waiter_ = std::make_shared<Platform::Waiter>();
};

namespace {

std::exception_ptr notFetched() {
  // Made without throwing, so it can be used from a destructor and from the queue's callback.
  return std::make_exception_ptr(GoogleCalendarError(GoogleCalendarError::Case::failedToFetchEvents));
}

// Held by everything that may still answer the caller (the queued request, the request in flight):
// when the last of them goes without having answered, the caller hears failedToFetchEvents, so no
// caller waits for ever on a request that was dropped or never run.
template <class Slot>
struct AnswerGuard {
  std::shared_ptr<Slot> slot;
  // Runs for each request, answered or not; it makes a difference only while the slot is still
  // unsettled.
  ~AnswerGuard() { slot->fail(notFetched()); }
};

}  // namespace

Platform::Async<GoogleAccount> GoogleAccountManager::authenticate(std::string email) {
  // Settings are checked before the account, so without a configuration no account is validated at
  // all and the caller hears configurationError.
  if (!GoogleServiceSettings::current().isConfigured()) throw GoogleAccountError(GoogleAccountError::Case::configurationError);
  auto validating = validAccount(email);
  GoogleAccount account = co_await std::move(validating);
  // This has to stand before the restore below, which dereferences the state.
  if (!account.authState) throw GoogleAccountError(GoogleAccountError::Case::authenticationFailed);
  // A state that no longer reads is as good as none; restoring tells (OAuthError invalidState).
  (void)Platform::OAuthAuthState::restore(std::string(account.authState->begin(), account.authState->end()));
  co_return account;
}

Platform::Async<Platform::Json> GoogleAccountManager::enqueueCalendarQuery(Platform::GoogleApi::Query query,
                                                                           std::string email, int quotaUnits,
                                                                           GoogleCalendarRequestPriority priority,
                                                                           std::string callingFunction) {
  return onActor(enqueueNow(std::move(query), std::move(email), quotaUnits, priority, std::move(callingFunction)));
}

Platform::Async<void> GoogleAccountManager::enqueueCalendarQueryVoid(Platform::GoogleApi::Query query,
                                                                     std::string email, int quotaUnits,
                                                                     GoogleCalendarRequestPriority priority,
                                                                     std::string callingFunction) {
  // Set before the query is queued, because both enqueueNow and sendCalendarQuery tell a void
  // query by this field alone. The reply still has to arrive before this method returns; only its
  // value is dropped.
  query.expects = Platform::GoogleApi::ReplyKind::none;
  auto sending = onActor(enqueueNow(std::move(query), std::move(email), quotaUnits, priority, std::move(callingFunction)));
  (void)co_await std::move(sending);
}

// The caller's wait is tied to the slot, not to the queue. The request carries the slot through
// the queue, startCalendarQuery and sendCalendarQuery, and whichever of them answers first resumes
// the caller below.
Platform::Async<Platform::Json> GoogleAccountManager::enqueueNow(Platform::GoogleApi::Query query, std::string email,
                                                                 int quotaUnits, GoogleCalendarRequestPriority priority,
                                                                 std::string callingFunction) {
  // Nothing leaves for an address the settings do not vouch for.
  if (!GoogleServiceSettings::current().isConfigured()) throw GoogleAccountError(GoogleAccountError::Case::configurationError);
  const bool isVoid = query.expects == Platform::GoogleApi::ReplyKind::none;
  if (isVoid) {
    logger_.debug("Enqueuing Google Calendar void query from {} with {} quota units", Platform::pub(callingFunction),
                  Platform::pub(quotaUnits));
  } else {
    logger_.debug("Enqueuing Google Calendar query from {} with {} quota units", Platform::pub(callingFunction),
                  Platform::pub(quotaUnits));
  }
  auto slot = std::make_shared<CalendarReplySlot>();
  // A single guard is shared by the callbacks of the request and later by the sending coroutine,
  // so it fires only when the last of these lets go.
  auto guard = std::make_shared<AnswerGuard<CalendarReplySlot>>(slot);
  GoogleCalendarRequest request;
  request.id = Platform::Dependency<Platform::UUIDKey>{}()();
  request.priority = priority;
  request.quotaUnits = quotaUnits;
  request.createdAt = Platform::Dependency<Platform::DateKey>{}()();
  // The manager is held weakly, so a request waiting in the queue does not keep it alive. No token
  // is captured either: it is looked up when the operation starts, as one taken now could have
  // expired by then.
  request.operation = [weak = weak_from_this(), query = std::move(query), email, callingFunction, guard] {
    return startCalendarQuery(weak, query, email, callingFunction, guard->slot, guard);
  };
  // A rejected request answers at once instead of leaving the caller to wait until the queue has
  // destroyed it.
  request.onRejected = [guard](std::string_view) { guard->slot->fail(notFetched()); };
  // This coroutine stays suspended until the slot is answered. If it kept its own reference, the
  // guard could not fire while the caller waits, and a dropped request would leave it waiting for
  // good.
  guard.reset();  // the request holds it now
  auto queue = Platform::Dependency<GoogleCalendarRequestQueueKey>{}();
  // Spawned rather than awaited, so that the wait below ends with the reply itself and not with
  // whatever enqueue returns. The request is moved so that no copy, and no guard, stays behind
  // here.
  Platform::spawn([queue, request = std::move(request)] { return queue->enqueue(request); });
  // The local slot is a plain reference without a guard; it keeps the place of the answer alive
  // but does not hold back the guard.
  auto waiting = slot->value();
  co_return co_await std::move(waiting);
}

Platform::Async<void> GoogleAccountManager::startCalendarQuery(std::weak_ptr<GoogleAccountManager> weak,
                                                                Platform::GoogleApi::Query query, std::string email,
                                                                std::string callingFunction,
                                                                std::shared_ptr<CalendarReplySlot> slot,
                                                                std::shared_ptr<const void> answerGuard) {
  const auto manager = weak.lock();
  // The manager may have gone while the request was queued. Nothing is sent then, and the caller
  // is told directly.
  if (!manager) {
    slot->fail(notFetched());
    co_return;
  }
  std::optional<GoogleAccount> account;
  try {
    auto validating = manager->getValidAccount(email);
    // This is where the token is fetched, after the time spent in the queue.
    account = co_await std::move(validating);
  } catch (...) {
    manager->logger_.error("Missing Google Calendar authorizer for {}", Platform::pub(callingFunction));
    // The account's own error goes to the caller unchanged, so it can be told apart from a failed
    // request.
    slot->fail(std::current_exception());
    co_return;
  }
  // From here the sending coroutine owns slot and guard. This one ends without waiting for the
  // reply, which lets the queue go on.
  Platform::spawn(sendCalendarQuery(manager, std::move(query), Platform::OAuthAuthorizer(account->accessToken),
                                    std::move(callingFunction), std::move(slot), std::move(answerGuard)));
}

// The request runs on its own; the queue goes on as soon as it has left. It keeps the manager,
// whose HTTP client carries it, and the guard that answers its caller should it end unanswered.
Platform::Async<void> GoogleAccountManager::sendCalendarQuery(std::shared_ptr<GoogleAccountManager> manager,
                                                               Platform::GoogleApi::Query query,
                                                               Platform::OAuthAuthorizer authorizer,
                                                               std::string callingFunction,
                                                               std::shared_ptr<CalendarReplySlot> slot,
                                                               std::shared_ptr<const void> answerGuard) {
  (void)answerGuard;
  const bool isVoid = query.expects == Platform::GoogleApi::ReplyKind::none;
  const Platform::GoogleApi::CalendarClient client(manager->http_, GoogleServiceSettings::current().calendarAPIBaseURL);
  try {
    auto executing = client.execute(query, authorizer);
    slot->resolve(co_await std::move(executing));
  } catch (const Platform::GoogleApi::ApiError& error) {
    // A reply of the wrong kind becomes failedToFetchEvents, as a page that does not decode does
    // elsewhere. Other API errors keep their type and code, which the sync needs to recognise
    // statuses such as 410 or 403.
    if (error.kind() == Platform::GoogleApi::ApiError::Kind::unexpectedReply) {
      manager->logger_.error("Google Calendar query returned an unexpected response type in {}",
                             Platform::pub(callingFunction));
      slot->fail(notFetched());
    } else {
      manager->logFailure(isVoid, callingFunction, error);
      slot->fail(std::current_exception());
    }
  } catch (const std::exception& error) {
    // A cancellation is passed to the caller like any other error but is not logged as a failure.
    if (!Platform::isCancellation(std::current_exception())) manager->logFailure(isVoid, callingFunction, error);
    slot->fail(std::current_exception());
  }
}

// The label is logged as public, the error's text as private.
void GoogleAccountManager::logFailure(bool isVoid, const std::string& callingFunction, const std::exception& error) const {
  if (isVoid) {
    logger_.error("Google Calendar void query failed in {}: {}", Platform::pub(callingFunction),
                  Platform::priv(std::string(error.what())));
  } else {
    logger_.error("Google Calendar query failed in {}: {}", Platform::pub(callingFunction),
                  Platform::priv(std::string(error.what())));
  }
}

bool GoogleAccountManager::isNotFoundOrDeletedError(const std::exception& error) {
  const auto* answer = dynamic_cast<const Platform::GoogleApi::ApiError*>(&error);
  // Only errors of the API count; another exception gives false even if its text says "not found".
  if (answer == nullptr) return false;
  // Status 404 is enough by itself. Anything else is judged by its text in lower case, so a status
  // 410 saying "Resource has been deleted" counts too, while a 403 with an unrelated text does
  // not.
  if (answer->kind() == Platform::GoogleApi::ApiError::Kind::status && answer->code() == 404) return true;
  const std::string description = Platform::Text::lowercased(answer->what());
  return description.find("not found") != std::string::npos ||
         description.find("resource has been deleted") != std::string::npos;
}

}  // namespace Vorna
