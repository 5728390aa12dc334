#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControlKey.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControlKey.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManagerKey.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/CalendarStore/CalendarAuthorizationStatus.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// The settings page of calendar connections: whether the calendars on this computer are in use
// (read after the accounts load and again after asking to use them), the connected Google
// accounts, adding one through the browser sign-in (then syncing its calendars) and removing one
// with its calendars and events.
// Every failure is logged (category "ConnectionsSettingsView"), shown as the page's warning under
// its title and, in words the user can act on, under the add button.
struct ConnectionsSettingsFeature {
  // Where an addition stands: the browser sign-in, then the first sync of the new account.
  enum class Addition { idle, signingIn, syncing };

  struct Failure {
    std::string title;    // "Failed to add account" …
    std::string message;  // what the user reads under the button
    bool operator==(const Failure&) const = default;
    VORNA_FIELDS(Failure, title, message)
  };

  struct State {
    // The connected accounts' e-mails, in the manager's order; new ones at the end.
    std::vector<std::string> accounts;
    Addition addition = Addition::idle;
    // The Google settings that are missing or refused; adding is impossible while any is.
    std::vector<std::string> missingSettings = currentMissingSettings();
    std::optional<Failure> failure;
    // The calendars on this computer: whether their folder may be used, and where it is.
    Platform::CalendarAuthorizationStatus localCalendarStatus = Platform::CalendarAuthorizationStatus::notDetermined;
    std::string localCalendarFolder;
    // A request to use them is out.
    bool isRequestingLocalCalendars = false;

    bool isConfigured() const { return missingSettings.empty(); }
    bool usesLocalCalendars() const { return localCalendarStatus == Platform::CalendarAuthorizationStatus::fullAccess; }
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, accounts, addition, missingSettings, failure, localCalendarStatus, localCalendarFolder,
                 isRequestingLocalCalendars)
  };

  using Appeared = Platform::Tag<"onAppear">;
  struct SettingsRead {
    std::vector<std::string> missingSettings;
    bool operator==(const SettingsRead&) const = default;
  };
  struct AccountsLoaded {
    std::vector<std::string> emails;
    bool operator==(const AccountsLoaded&) const = default;
  };
  struct LoadFailed {
    std::string message;
    bool operator==(const LoadFailed&) const = default;
  };
  using AddAccountTapped = Platform::Tag<"addAccountTapped">;
  struct AccountAdded {
    std::string email;
    bool operator==(const AccountAdded&) const = default;
  };
  using AdditionFinished = Platform::Tag<"additionFinished">;
  struct AddFailed {
    std::string message;
    bool operator==(const AddFailed&) const = default;
  };
  using CancelSignInTapped = Platform::Tag<"cancelSignInTapped">;
  struct RemoveTapped {
    std::string email;
    bool operator==(const RemoveTapped&) const = default;
  };
  struct AccountRemoved {
    std::string email;
    bool operator==(const AccountRemoved&) const = default;
  };
  struct RemoveFailed {
    std::string message;
    bool operator==(const RemoveFailed&) const = default;
  };
  struct LocalCalendarStatusRead {
    Platform::CalendarAuthorizationStatus status = Platform::CalendarAuthorizationStatus::notDetermined;
    std::string folder;
    bool operator==(const LocalCalendarStatusRead&) const = default;
  };
  using UseLocalCalendarsTapped = Platform::Tag<"useLocalCalendarsTapped">;
  using Action = std::variant<Appeared, SettingsRead, AccountsLoaded, LoadFailed, AddAccountTapped, AccountAdded,
                              AdditionFinished, AddFailed, CancelSignInTapped, RemoveTapped, AccountRemoved, RemoveFailed,
                              LocalCalendarStatusRead, UseLocalCalendarsTapped>;
  using Effect = Platform::Effect<Action>;

  static constexpr std::string_view loadFailedTitle = "Failed to load accounts";
  static constexpr std::string_view addFailedTitle = "Failed to add account";
  static constexpr std::string_view removeFailedTitle = "Failed to remove account";

  Platform::Dependency<GoogleAccountManagerKey> googleAccountManager;
  Platform::Dependency<GoogleCalendarControlKey> googleCalendarControl;
  Platform::Dependency<AppleCalendarControlKey> appleCalendarControl;

  Effect reduce(State& state, const Action& action) const;

  // The settings Google still needs in this copy, read now.
  static std::vector<std::string> currentMissingSettings();
  // What the user reads for a failure, in English: the causes they can act on by name, anything
  // else by the error's own description. `missingSettings` completes the not-set-up text.
  static std::string message(const std::exception_ptr& failure, const std::vector<std::string>& missingSettings);
  // "Google sign-in is not set up in this copy of Vorna." with the missing settings.
  static std::string notConfiguredMessage(const std::vector<std::string>& missingSettings);
  // The local card's caption: what the calendars on this computer are, where their folder is and,
  // when it cannot be used, why.
  static std::string localCalendarsCaption(Platform::CalendarAuthorizationStatus status, const std::string& folder);
  // How many calendars of "allCalendars" belong to the account (by its normalised e-mail).
  static int calendarCount(const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars, std::string_view email);
};

}  // namespace Vorna
