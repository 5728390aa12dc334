/*
 * Runs the connections page: its reducer changes the state at once and starts coroutines for the
 * slow work on Google accounts and the local calendar folder. The coroutines never touch the
 * state; they report back with actions that the reducer applies. Adding an account goes from idle
 * to signingIn to syncing and back to idle, and that one value decides which presses count.
 * Failures are logged and shown as a warning, then kept in the state as text made by message().
 */
#include "app/Sources/Settings/ConnectionsSettings/ConnectionsSettingsFeature.hpp"

#include <algorithm>
#include <memory>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/Models/GoogleServiceSettings.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/Models/Participant.hpp"
#include "platform/Base/ExceptionDescription.hpp"
#include "platform/Base/Separated.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Http/HttpError.hpp"
#include "platform/Keychain/KeychainError.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/OAuth/OAuthError.hpp"

namespace Vorna {

namespace {

using ConnectionsFeature = ConnectionsSettingsFeature;
using ConnectionsSend = Platform::Send<ConnectionsFeature::Action>;

// A key without a localized text is shown as the key itself, so the user never gets an empty
// message for want of a translation.
std::string connectionsText(const LocalizedStringKey& key) { return key.localizedText().value_or(key.key); }

Platform::Logger& connectionsLogger() {
  static Platform::Logger logger{"ConnectionsSettingsView"};
  return logger;
}

// Logs the failure, shows the page's warning and hands back what the user reads.
std::string reportedFailure(const std::exception_ptr& failure, std::string_view title, std::string_view logLine) {
  // Only the fixed log line is marked public. The failure's description may hold account details,
  // so it is marked private.
  connectionsLogger().error("{}: {}", Platform::pub(std::string(logLine)), Platform::priv(Platform::describeException(failure)));
  WarningHelper::showWarning(connectionsText(std::string(title)), std::nullopt, WarningType::error);
  // The missing settings are asked for at the time of the failure, not taken from the copy in the
  // page's state.
  return ConnectionsFeature::message(failure, ConnectionsFeature::currentMissingSettings());
}

// Each action is sent first and its send awaited apart: g++ 12 destroys a temporary inside a
// co_await expression twice, so an action built in the awaited expression freed its texts twice.
// Reads whether the calendar folder may be used now and hands it to the page.
Platform::Async<void> readingLocalCalendars(ConnectionsSend& send, const std::shared_ptr<AppleCalendarControl>& calendars) {
  // Both reference parameters live in the calling coroutine's frame, which stays suspended until
  // this one ends, so they remain valid across the awaits.
  auto reading = calendars->authorizationStatus();
  const Platform::CalendarAuthorizationStatus status = co_await std::move(reading);
  auto sendingStatus = send(ConnectionsFeature::LocalCalendarStatusRead{status, calendars->calendarFolder().string()});
  co_await std::move(sendingStatus);
}

Platform::Async<void> loadingConnections(ConnectionsSend send, std::shared_ptr<GoogleAccountManager> manager,
                                         std::shared_ptr<AppleCalendarControl> localCalendars) {
  // Goes first so that the page knows whether Google sign-in is set up before the accounts, which
  // may take longer, are read.
  auto sendingSettings = send(ConnectionsFeature::SettingsRead{ConnectionsFeature::currentMissingSettings()});
  co_await std::move(sendingSettings);
  // C++ allows no co_await inside a catch handler. The exception is therefore carried out of it
  // and reported below; the other effects here use the same pattern.
  std::exception_ptr failure;
  try {
    auto reading = manager->loadAccounts();
    const std::vector<GoogleAccount> accounts = co_await std::move(reading);
    std::vector<std::string> emails;
    for (const GoogleAccount& account : accounts) emails.push_back(account.email);
    auto sendingAccounts = send(ConnectionsFeature::AccountsLoaded{emails});
    co_await std::move(sendingAccounts);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto sendingFailure = send(ConnectionsFeature::LoadFailed{reportedFailure(failure, ConnectionsFeature::loadFailedTitle, "Failed to load accounts")});
    co_await std::move(sendingFailure);
  }
  // After either outcome: the local card does not wait on Google.
  co_await readingLocalCalendars(send, localCalendars);
}

// Asks to use the calendar folder (making it, with a first calendar, when there is none), then
// reads what came of it: the request's own answer is only logged by the control.
Platform::Async<void> requestingLocalCalendars(ConnectionsSend send, std::shared_ptr<AppleCalendarControl> localCalendars) {
  auto requesting = localCalendars->requestAccess();
  (void)co_await std::move(requesting);
  // Reads the status whatever the request answered: the resulting action is also what clears
  // isRequestingLocalCalendars and lets the button work again.
  co_await readingLocalCalendars(send, localCalendars);
}

// Signs in first and syncs second, and treats their failures differently: a failed sign-in ends
// the addition, while a failed sync leaves the account connected.
Platform::Async<void> addingAccount(ConnectionsSend send, std::shared_ptr<GoogleAccountManager> manager,
                             std::shared_ptr<GoogleCalendarControl> calendars) {
  std::optional<GoogleAccount> account;
  std::exception_ptr failure;
  try {
    auto signingIn = manager->authenticateNewAccount();
    account = co_await std::move(signingIn);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto sendingFailure = send(ConnectionsFeature::AddFailed{reportedFailure(failure, ConnectionsFeature::addFailedTitle, "Failed to add Google account")});
    co_await std::move(sendingFailure);
    // AddFailed has already put the addition back to idle, so AdditionFinished is not needed on
    // this path. Going on would also read an account that was never set.
    co_return;
  }
  // Sent before the sync, so the new row appears while its calendars are still being fetched.
  auto sendingAdded = send(ConnectionsFeature::AccountAdded{account->email});
  co_await std::move(sendingAdded);
  try {
    auto syncing = calendars->syncCalendars(true, GoogleCalendarRequestPriority::userInitiated);
    co_await std::move(syncing);
  } catch (...) {
    // The sync reports its own failures; the account is connected either way.
    connectionsLogger().error("Failed to sync the new Google account's calendars: {}",
                              Platform::priv(Platform::describeException(std::current_exception())));
  }
  // Reached after a good sync and a failed one alike. Without it the addition would stay at
  // syncing and every later press on the add button would be ignored.
  auto sendingFinished = send(ConnectionsFeature::AdditionFinished{});
  co_await std::move(sendingFinished);
}

// Sends no action of its own: the addition leaves signingIn through the AccountAdded or AddFailed
// of the addingAccount still waiting on the sign-in.
Platform::Async<void> cancellingAccountSignIn(ConnectionsSend, std::shared_ptr<GoogleAccountManager> manager) {
  auto cancelling = manager->cancelSignIn();
  co_await std::move(cancelling);
}

// The address is taken by value because the coroutine needs it after its first suspension. It is
// moved only into the last action, once the removal is done with it.
Platform::Async<void> removingAccount(ConnectionsSend send, std::shared_ptr<GoogleAccountManager> manager, std::string email) {
  std::exception_ptr failure;
  try {
    auto removal = manager->removeAccount(email, true);
    co_await std::move(removal);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto sendingFailure = send(ConnectionsFeature::RemoveFailed{reportedFailure(failure, ConnectionsFeature::removeFailedTitle, "Failed to remove Google account")});
    co_await std::move(sendingFailure);
    co_return;
  }
  auto sendingRemoved = send(ConnectionsFeature::AccountRemoved{std::move(email)});
  co_await std::move(sendingRemoved);
}

}  // namespace

std::vector<std::string> ConnectionsSettingsFeature::currentMissingSettings() {
  return GoogleServiceSettings::current().missingSettings();
}

// With "A" and "B" missing, the text is the opening sentence, then "Missing settings: A, B.", then
// where to set them. An empty list leaves out the middle sentence.
std::string ConnectionsSettingsFeature::notConfiguredMessage(const std::vector<std::string>& missingSettings) {
  std::string text = connectionsText("Google sign-in is not set up in this copy of Vorna.");
  if (!missingSettings.empty()) {
    std::string names;
    // The separator goes before a name, not after it, so none is left over at the end.
    for (const std::string& name : missingSettings) names += (names.empty() ? "" : ", ") + name;
    text += " " + connectionsText(LocalizedStringKey("Missing settings: %@.", {names}));
  }
  return text + " " + connectionsText("Set them in Settings → Connections → Google Sign-In.");
}

// Rethrows the stored exception to pick the text by its type. The handlers are tried in order, so
// std::exception has to stay below the specific types. The pointer must not be null: rethrowing a
// null one is undefined.
std::string ConnectionsSettingsFeature::message(const std::exception_ptr& failure,
                                                const std::vector<std::string>& missingSettings) {
  using OAuthKind = Platform::OAuthError::Kind;
  using KeychainKind = Platform::KeychainError::Kind;
  try {
    std::rethrow_exception(failure);
  } catch (const GoogleAccountError& error) {
    // Only the configuration case needs the list of missing settings; the other account errors are
    // shown in their own words.
    if (error.errorCase() == GoogleAccountError::Case::configurationError) return notConfiguredMessage(missingSettings);
    return error.what();
  } catch (const Platform::OAuthError& error) {
    switch (error.kind()) {
      case OAuthKind::browserUnavailable:
        return connectionsText("Vorna could not open your web browser.");
      // Refusing access and breaking off the sign-in read the same to the user, so the two share a
      // text.
      case OAuthKind::accessDenied:
      case OAuthKind::cancelled:
        return connectionsText("Sign-in was cancelled.");
      case OAuthKind::timedOut:
        return connectionsText("Sign-in took too long. Try again.");
      case OAuthKind::clientRejected:
        return connectionsText("Google did not accept Vorna's sign-in settings.");
      case OAuthKind::network:
        return connectionsText("Google could not be reached. Check your connection.");
      default:
        return error.what();
    }
  } catch (const Platform::KeychainError& error) {
    // A locked keyring is something the user can put right, so its text says how; with no keyring
    // at all, trying again would not help.
    if (error.kind() == KeychainKind::locked) return connectionsText("Your keyring is locked. Unlock it and try again.");
    if (error.kind() == KeychainKind::unavailable) return connectionsText("No keyring is available to keep your Google account.");
    return error.what();
  } catch (const Platform::HttpError& error) {
    // These four kinds mean that no usable connection came about, so they share the text of the
    // OAuth network error. Other HTTP failures keep their own description.
    if (error.kind() == Platform::HttpError::Kind::couldNotConnect || error.kind() == Platform::HttpError::Kind::timedOut ||
        error.kind() == Platform::HttpError::Kind::connectionLost || error.kind() == Platform::HttpError::Kind::tls) {
      return connectionsText("Google could not be reached. Check your connection.");
    }
    return error.what();
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    // Reached by a thrown value that is not a std::exception and so has no description to show.
    return "unknown error";
  }
}

// A usable or not yet made folder gets the general sentence plus the place, in the present or the
// future tense. A folder that cannot be used gets only the problem and what to do about it.
std::string ConnectionsSettingsFeature::localCalendarsCaption(Platform::CalendarAuthorizationStatus status,
                                                              const std::string& folder) {
  using Status = Platform::CalendarAuthorizationStatus;
  const std::string about = connectionsText("Sync your Apple Calendar events with the app.");
  if (folder.empty()) return about;  // not read yet
  switch (status) {
    case Status::fullAccess: return about + " " + connectionsText(LocalizedStringKey("They are kept in %@.", {folder}));
    case Status::notDetermined:
      return about + " " + connectionsText(LocalizedStringKey("They will be kept in %@.", {folder}));
    case Status::restricted:
      return connectionsText(LocalizedStringKey("%@ is not a folder, so calendars cannot be kept there. Move it aside and try again.", {folder}));
    case Status::denied:
    case Status::writeOnly:
      return connectionsText(LocalizedStringKey("%@ cannot be read and written. Check its permissions and try again.", {folder}));
  }
  // The switch names its cases and has no default, so this answers a status outside them.
  return about;
}

// Both addresses are normalised before they are compared, so differences that normalizedEmail()
// evens out do not matter. Of two Google calendars under this account and one local calendar, 2
// are counted.
int ConnectionsSettingsFeature::calendarCount(const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                              std::string_view email) {
  const std::string account = ZelCore::normalizedEmail(email);
  return static_cast<int>(std::ranges::count_if(calendars, [&](const ZelCore::UserCalendar& calendar) {
    const auto& source = calendar.calendarSource;
    return source.isGoogle() && ZelCore::normalizedEmail(source.email().value_or("")) == account;
  }));
}

// Each case changes the state before its effect is handed back. The effects are free functions
// given their clients as arguments, so a running coroutine holds no reference to the state.
ConnectionsSettingsFeature::Effect ConnectionsSettingsFeature::reduce(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [&](const Appeared&) { return Effect::run(&loadingConnections, googleAccountManager(), appleCalendarControl()); },
          [&](const LocalCalendarStatusRead& read) {
            state.localCalendarStatus = read.status;
            state.localCalendarFolder = read.folder;
            state.isRequestingLocalCalendars = false;
            return Effect::none();
          },
          [&](const UseLocalCalendarsTapped&) {
            // A second press does nothing while a request runs, and neither does a press once the
            // folder is in use.
            if (state.usesLocalCalendars() || state.isRequestingLocalCalendars) return Effect::none();
            state.isRequestingLocalCalendars = true;
            return Effect::run(&requestingLocalCalendars, appleCalendarControl());
          },
          [&](const SettingsRead& read) {
            state.missingSettings = read.missingSettings;
            return Effect::none();
          },
          [&](const AccountsLoaded& loaded) {
            // Replaces the whole list, so loading again when the page reappears cannot list an
            // account twice.
            state.accounts = loaded.emails;
            return Effect::none();
          },
          [&](const LoadFailed& failed) {
            // The accounts listed so far are left as they are; only the message changes.
            state.failure = Failure{std::string(loadFailedTitle), failed.message};
            return Effect::none();
          },
          [&](const AddAccountTapped&) {
            // Needs an idle addition and complete settings. A press during the sync is ignored
            // too, so two additions never overlap.
            if (state.addition != Addition::idle || !state.isConfigured()) return Effect::none();
            state.addition = Addition::signingIn;
            state.failure.reset();
            return Effect::run(&addingAccount, googleAccountManager(), googleCalendarControl());
          },
          [&](const AccountAdded& added) {
            // Signing in again to a listed account replaces its row rather than listing it twice.
            const std::string key = ZelCore::normalizedEmail(added.email);
            // The match is on the normalised address, but the row takes the spelling just returned
            // and keeps its place in the list.
            const auto listed = std::ranges::find_if(
                state.accounts, [&](const std::string& email) { return ZelCore::normalizedEmail(email) == key; });
            if (listed != state.accounts.end()) {
              *listed = added.email;
            } else {
              state.accounts.push_back(added.email);
            }
            // From here on the sign-in can no longer be cancelled, since CancelSignInTapped counts
            // only during signingIn.
            state.addition = Addition::syncing;
            return Effect::none();
          },
          [&](const AdditionFinished&) {
            state.addition = Addition::idle;
            return Effect::none();
          },
          [&](const AddFailed& failed) {
            state.addition = Addition::idle;
            state.failure = Failure{std::string(addFailedTitle), failed.message};
            return Effect::none();
          },
          [&](const CancelSignInTapped&) {
            // Once the sync has begun there is no sign-in left to stop. The state is not changed
            // here, so the page stays at signingIn until the waiting effect reports.
            if (state.addition != Addition::signingIn) return Effect::none();
            return Effect::run(&cancellingAccountSignIn, googleAccountManager());
          },
          [&](const RemoveTapped& tapped) {
            // Clears the last failure but leaves the row in place: it goes only when
            // AccountRemoved confirms the removal.
            state.failure.reset();
            return Effect::run(&removingAccount, googleAccountManager(), tapped.email);
          },
          [&](const AccountRemoved& removed) {
            // Compares the exact text without normalising it, as the address comes back just as
            // RemoveTapped carried it. If no row matches, nothing happens.
            std::erase(state.accounts, removed.email);
            return Effect::none();
          },
          [&](const RemoveFailed& failed) {
            // The account stays in the list, so the user can try to remove it again.
            state.failure = Failure{std::string(removeFailedTitle), failed.message};
            return Effect::none();
          },
      },
      action);
}

}  // namespace Vorna
