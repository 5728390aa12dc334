#pragma once

// What the connections page's tests share: an account manager, a Google calendar control and a
// local calendar control that answer as each test scripts them and record what they were asked.

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "platform/Concurrency/Waiter.hpp"

namespace Vorna::ConnectionsTesting {

// Accounts made here differ only in their address; the tokens and the date are fixed, so tests
// compare addresses alone.
inline GoogleAccount account(std::string email) {
  return {std::move(email), "access", "refresh", Platform::Date(900'000'000), std::nullopt, ""};
}

class ScriptedAccountManager final : public GoogleAccountManager {
 public:
  Platform::Async<std::vector<GoogleAccount>> loadAccounts() override {
    record("loadAccounts");
    if (loadFailure) std::rethrow_exception(loadFailure);
    co_return stored;
  }
  // The order is record, wait, fail, store: a held sign-in is already on record while it waits,
  // and a failed one adds no account.
  Platform::Async<GoogleAccount> authenticateNewAccount() override {
    record("authenticateNewAccount");
    if (holdSignIn) {
      // A new waiter for each held sign-in, so a wake meant for an earlier one cannot release this
      // one.
      signInWaiter = std::make_shared<Platform::Waiter>();
      (void)co_await signInWaiter->wait();
    }
    if (signInFailure) std::rethrow_exception(signInFailure);
    // Appends without looking for an equal address; replacing an existing row is left to the
    // feature.
    stored.push_back(signedIn);
    co_return signedIn;
  }
  Platform::Async<void> cancelSignIn() override {
    record("cancelSignIn");
    // Only ends the wait. The sign-in then succeeds unless `signInFailure` is set, so a test of
    // cancelling must set it too.
    if (signInWaiter) signInWaiter->wake();
    co_return;
  }
  Platform::Async<std::vector<Platform::GoogleApi::CalendarListEntry>> fetchCalendarList(
      std::string email, GoogleCalendarRequestPriority priority) override {
    record("fetchCalendarList " + email +
           (priority == GoogleCalendarRequestPriority::userInitiated ? " userInitiated" : " normal"));
    // Without a scripted failure the list is empty; the recorded call is what shows that someone
    // asked for it.
    if (listFailure) std::rethrow_exception(listFailure);
    co_return std::vector<Platform::GoogleApi::CalendarListEntry>{};
  }
  Platform::Async<void> removeAccount(std::string email, bool purgeData) override {
    record("removeAccount " + email + (purgeData ? " purge" : " keep"));
    if (removeFailure) std::rethrow_exception(removeFailure);
    // Compares the address exactly, case included, and does nothing when there is no match.
    std::erase_if(stored, [&](const GoogleAccount& a) { return a.email == email; });
    co_return;
  }

  std::vector<std::string> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
  }

  std::vector<GoogleAccount> stored;
  GoogleAccount signedIn = account("new@example.com");
  std::exception_ptr loadFailure;
  std::exception_ptr signInFailure;
  std::exception_ptr removeFailure;
  std::exception_ptr listFailure;
  bool holdSignIn = false;  // the sign-in waits until cancelSignIn
  // Null until a held sign-in has started running, so a test must let the loop run before using
  // it.
  std::shared_ptr<Platform::Waiter> signInWaiter;

 private:
  void record(std::string call) {
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // Guards the record only; the scripted fields are read without it.
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

class RecordingCalendarControl final : public GoogleCalendarControl {
 public:
  Platform::Async<void> syncCalendars(bool forceFullSync, GoogleCalendarRequestPriority priority) override {
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::string("syncCalendars ") + (forceFullSync ? "full" : "incremental") +
                     (priority == GoogleCalendarRequestPriority::userInitiated ? " userInitiated" : " other"));
    // Thrown with the lock held; unwinding releases it, so take() still works afterwards.
    if (syncFailure) std::rethrow_exception(syncFailure);
    co_return;
  }
  std::vector<std::string> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
  }
  std::exception_ptr syncFailure;

 private:
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// The calendar folder's access as scripted: a request grants it when `grants`.
class ScriptedLocalCalendars final : public AppleCalendarControl {
 public:
  using Status = Platform::CalendarAuthorizationStatus;
  ScriptedLocalCalendars() : AppleCalendarControl(false) {}
  Platform::Async<bool> requestAccess() const override {
    // Must finish before the lock below is taken: `record` locks the same mutex, and std::mutex
    // cannot be locked twice by one thread.
    record("requestAccess");
    const std::lock_guard lock(mutex_);
    // A refusal leaves the status as it was scripted, so denied stays denied.
    if (grants) status = Status::fullAccess;
    co_return grants;
  }
  Platform::Async<Status> authorizationStatus() const override {
    record("authorizationStatus");
    const std::lock_guard lock(mutex_);
    co_return status;
  }
  std::filesystem::path calendarFolder() const override { return folder; }

  std::vector<std::string> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
  }
  // Mutable because requestAccess is const in the interface yet has to change what the next status
  // read returns.
  mutable Status status = Status::notDetermined;
  bool grants = true;
  std::filesystem::path folder = "/home/ada/.local/share/vorna/calendars";

 private:
  void record(std::string call) const {
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  mutable std::mutex mutex_;
  mutable std::vector<std::string> calls_;
};

}  // namespace Vorna::ConnectionsTesting
