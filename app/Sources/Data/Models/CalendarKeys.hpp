/*
 * Declares the shared keys for calendar state, grouped by where a value is kept: in memory, in app
 * storage or in a JSON file. A key joins a value type to a name and, where needed, to a function
 * that makes the default; file keys also take the function that places the file. The macro list at
 * the end repeats value types used by the keys, so the two are changed together.
 */
#pragma once

// The calendar side: events and calendars, the event being drafted, the account colours and
// sync status, and the defaults a new event starts from.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CachedPersonProfile.hpp"
#include "app/Sources/Data/Models/EventNotificationType.hpp"
#include "app/Sources/Data/Models/GoogleCalendarColors.hpp"
#include "app/Sources/Data/Models/GoogleCalendarSyncStatus.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Sources/Data/Models/SharedValueBoxes.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/SharedCoding.hpp"
#include "platform/Shared/SharedKey.hpp"

// The calendar list file writes each calendar in its own document form.
template <>
struct Platform::SharedCoding<ZelCore::UserCalendar> {
  // The specialization stands above the keys because it must be declared before anything
  // instantiates SharedCoding for this type.
  static void encode(const ZelCore::UserCalendar& calendar, Json& out);
  static ZelCore::UserCalendar decode(const Json& in);
};

namespace Vorna::SharedKeys {

// -- Memory keys.
inline constexpr auto allEvents =
    Platform::SharedKey<Platform::IdentifiedArray<ZelCore::Event>>::inMemory("allEvents");
inline constexpr auto draftEvent = Platform::SharedKey<std::optional<ZelCore::Event>>::inMemory("draftEvent");
inline constexpr auto pendingGoogleEventCreations =
    Platform::SharedKey<std::map<std::string, Platform::Date>>::inMemory("pendingGoogleEventCreations");
// The default comes from a call, so the status reads as idle until something sets it.
inline constexpr auto googleCalendarSyncStatus = Platform::SharedKey<GoogleCalendarSyncStatus>::inMemory(
    "googleCalendarSyncStatus", [] { return GoogleCalendarSyncStatus::idle(); });

// -- App-storage keys.
inline constexpr auto defaultCalendarID =
    Platform::SharedKey<std::optional<std::string>>::appStorage("defaultCalendarID");
inline constexpr auto showCalendarConnections =
    Platform::SharedKey<bool>::appStorage("showCalendarConnections", [] { return true; });

// -- File keys.
inline constexpr auto allCalendars = Platform::SharedKey<Platform::IdentifiedArray<ZelCore::UserCalendar>>::file(
    "allCalendars.json", nullptr, &appGroupFileURL);
inline constexpr auto googleCalendarColors = Platform::SharedKey<std::optional<GoogleCalendarColors>>::file(
    "googleCalendarColors.json", nullptr, &appGroupFileURL);
// The default is a list of one, ten minutes before; the Kind converts to an EventNotificationType
// inside the braces.
inline constexpr auto defaultEventNotifications = Platform::SharedKey<std::vector<EventNotificationType>>::file(
    "defaultEventNotifications.json",
    [] { return std::vector<EventNotificationType>{EventNotificationType::Kind::tenMinutesBefore}; },
    &appGroupFileURL);
// Placed by cachesFileURL, where the other file keys here use appGroupFileURL.
inline constexpr auto cachedPersonProfiles = Platform::SharedKey<std::map<std::string, CachedPersonProfile>>::file(
    "cachedPersonProfiles.json", nullptr, &cachesFileURL);

}  // namespace Vorna::SharedKeys

// The comma inside the std::map type splits it into two macro arguments, so a macro passed as X
// has to be variadic.
#define VORNA_CALENDAR_KEY_VALUE_TYPES(X) \
  X(Platform::IdentifiedArray<ZelCore::Event>) \
  X(Platform::IdentifiedArray<ZelCore::UserCalendar>) \
  X(std::optional<ZelCore::Event>) \
  X(Vorna::GoogleCalendarSyncStatus) \
  X(std::optional<Vorna::GoogleCalendarColors>) \
  X(std::vector<Vorna::EventNotificationType>) \
  X(std::map<std::string, Vorna::CachedPersonProfile>)

// Applies VORNA_SHARED_BOX_EXTERN to each listed type, in every source that includes this header.
VORNA_CALENDAR_KEY_VALUE_TYPES(VORNA_SHARED_BOX_EXTERN)
