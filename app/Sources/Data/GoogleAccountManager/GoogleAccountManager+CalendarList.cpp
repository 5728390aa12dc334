// An account's calendars and Google's colour palette, as the program keeps them.

#include <unordered_set>
#include <utility>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleListingPages.hpp"
#include "core/Sources/Models/Participant.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/GoogleApi/CalendarListPage.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

// The label goes along with the request as its calling function and ends up only in log lines, so
// changing it alters no query.
constexpr const char* colorsLabel = "fetchCalendarColors(for:)";
constexpr const char* calendarListLabel = "fetchCalendarList(for:priority:)";

// A palette of the reply: a map of colour ids to maps of texts; any other shape gives none.
std::map<std::string, GoogleCalendarColorDefinition> paletteOf(const Platform::Json& reply, const char* key) {
  std::map<std::string, GoogleCalendarColorDefinition> palette;
  const auto found = reply.find(key);
  if (found == reply.end() || !found->is_object()) return palette;
  for (const auto& [id, definition] : found->items()) {
    // The palette is all or nothing: one entry that is not an object drops the ones already read
    // too. A reply with a sound "1" and a number under "2" gives an empty map, not a map with "1"
    // alone.
    if (!definition.is_object()) return {};
    GoogleCalendarColorDefinition made;
    for (const auto& [name, value] : definition.items()) {
      // Checked before the name is looked at, so a value that is not text empties the palette even
      // under a name that would have been ignored.
      if (!value.is_string()) return {};
      if (name == "background") made.background = value.get<std::string>();
      if (name == "foreground") made.foreground = value.get<std::string>();
    }
    palette.emplace(id, std::move(made));
  }
  return palette;
}

ZelCore::AccessRole accessRoleOf(const std::optional<std::string>& role) {
  // A missing role and one the program does not know both come out as reader, so doubt about a
  // role never turns into a right to change the calendar.
  if (!role) return ZelCore::AccessRole::reader;
  return ZelCore::accessRoleFromRawValue(*role).value_or(ZelCore::AccessRole::reader);
}

// The reply as a calendar list page; any other shape is a reply of the wrong kind.
Platform::GoogleApi::CalendarListPage listPage(Platform::Json reply, const Platform::Logger& logger) {
  try {
    return Platform::GoogleApi::CalendarListPage::decode(std::move(reply));
  } catch (const Platform::JsonError&) {
    // Only a decoding failure is turned into failedToFetchEvents; anything else that is thrown
    // passes through as it is.
    logger.error("Google Calendar query returned an unexpected response type in {}", Platform::pub(calendarListLabel));
    throw GoogleCalendarError(GoogleCalendarError::Case::failedToFetchEvents);
  }
}

}  // namespace

// Each part of the reply falls back by itself: a date that is missing or does not read leaves an
// empty text, and a malformed event palette leaves the calendar palette as it was read.
GoogleCalendarColors GoogleAccountManager::storedColors(const Platform::Json& reply) {
  std::string updated;
  if (const auto found = reply.find("updated"); found != reply.end() && found->is_string()) {
    if (const auto instant = Platform::GoogleApi::DateTimeText::readDateTime(found->get<std::string>())) {
      // Read and written again rather than copied, so the stored text has the one form
      // DateTimeText writes, however the reply spelled it.
      updated = Platform::GoogleApi::DateTimeText::write(*instant);
    }
  }
  return {"calendar#colors", std::move(updated), paletteOf(reply, "calendar"), paletteOf(reply, "event")};
}

ZelCore::UserCalendar GoogleAccountManager::userCalendar(const Platform::GoogleApi::CalendarListEntry& entry,
                                                         const std::string& email,
                                                         const std::optional<GoogleCalendarColors>& palette) {
  std::optional<std::string> color;
  if (palette) {
    // Without a palette, or with an id the palette lacks, the colour stays unset and the accent
    // colour stands in below.
    if (const auto found = palette->calendar.find(entry.colorId().value_or("")); found != palette->calendar.end()) {
      color = found->second.background;
    }
  }
  return ZelCore::UserCalendar(accessRoleOf(entry.accessRole()), color.value_or(EventUtils::accentColorHex()),
                               entry.id().value_or("unknown"), entry.summary().value_or("Unknown Calendar"),
                               ZelCore::CalendarSource::googleCalendar(email));
}

// Finding the known calendar and writing the new one happen under one lock, so a change of
// visibility made elsewhere cannot fall between the two and be lost.
void GoogleAccountManager::upsertGoogleCalendar(ZelCore::UserCalendar calendar) {
  Platform::Shared(SharedKeys::allCalendars).withLock([&calendar](Platform::IdentifiedArray<ZelCore::UserCalendar>& list) {
    if (const auto* known = list.find(calendar.id)) {
      // Visibility is the program's own setting and not part of Google's entry, so it is carried
      // over before the old calendar is replaced. A hidden calendar renamed at Google gets its new
      // name and stays hidden.
      calendar.isVisible = known->isVisible;
      list.upsert(std::move(calendar));
    } else {
      calendar.isVisible = true;
      list.append(std::move(calendar));
    }
  });
}

Platform::Async<void> GoogleAccountManager::fetchCalendarColors(std::string email) {
  // The methods ending in Now do the work and call one another directly; the outer ones put that
  // same work on the actor first.
  return onActor(fetchCalendarColorsNow(std::move(email)));
}

Platform::Async<void> GoogleAccountManager::fetchCalendarColorsNow(std::string email) {
  // The account itself is not needed here. The call is made for its errors, so that an unusable
  // account stops the fetch before anything is queued.
  auto authenticating = authenticate(email);
  (void)co_await std::move(authenticating);
  auto fetching = enqueueNow(Platform::GoogleApi::Query::colorsGet(), email, 1, GoogleCalendarRequestPriority::normal,
                             colorsLabel);
  const Platform::Json reply = co_await std::move(fetching);
  // Built before the lock is taken, which then covers no more than a move. A reply that cannot be
  // fetched leaves the stored palette untouched, as the code does not get this far.
  GoogleCalendarColors colors = storedColors(reply);
  Platform::Shared(SharedKeys::googleCalendarColors).withLock([&colors](std::optional<GoogleCalendarColors>& stored) {
    // The key names no account: one palette serves them all, and the latest fetch replaces it
    // whole.
    stored = std::move(colors);
  });
}

Platform::Async<std::vector<Platform::GoogleApi::CalendarListEntry>> GoogleAccountManager::fetchCalendarList(
    std::string email, GoogleCalendarRequestPriority priority) {
  return onActor(fetchCalendarListNow(std::move(email), priority));
}

Platform::Async<std::vector<Platform::GoogleApi::CalendarListEntry>> GoogleAccountManager::fetchCalendarListNow(
    std::string email, GoogleCalendarRequestPriority priority) {
  auto authenticating = authenticate(email);
  (void)co_await std::move(authenticating);
  // The colours have to come first, because userCalendar takes each calendar's colour from the
  // stored palette further down. A failure here ends the listing as well.
  auto colouring = fetchCalendarColorsNow(email);
  co_await std::move(colouring);

  // Every page first, so that a failure part way stores nothing of the list.
  std::vector<Platform::GoogleApi::CalendarListEntry> entries;
  // Empty for the first request; after that it holds the token of the page to ask for next, and
  // the loop ends when there is none.
  std::optional<std::string> pageToken;
  GoogleListingPages pages;
  do {
    auto fetching = enqueueNow(Platform::GoogleApi::Query::calendarListList(pageToken), email, 1, priority,
                               calendarListLabel);
    auto page = listPage(co_await std::move(fetching), logger_);
    for (auto& entry : page.items()) entries.push_back(std::move(entry));
    pageToken = pages.follow(page.nextPageToken());
  } while (pageToken);

  // Collects the ids Google still lists, against which the stored calendars are compared once all
  // the upserts are done.
  std::unordered_set<std::string> listed;
  for (const auto& entry : entries) {
    const auto id = entry.id();
    if (!id) continue;  // nothing to know it by again: returned, never stored
    listed.insert(*id);
    upsertGoogleCalendar(userCalendar(entry, email, Platform::Shared(SharedKeys::googleCalendarColors).value()));
  }
  // The account's calendars that left its list go; another account's calendar of the same id stays.
  const std::string normalized = ZelCore::normalizedEmail(email);
  std::unordered_set<std::string> gone;
  // An account whose list came back empty loses all its stored calendars here. Emails are compared
  // in normalized form, so a different spelling of the same account still matches.
  Platform::Shared(SharedKeys::allCalendars).withLock([&](Platform::IdentifiedArray<ZelCore::UserCalendar>& list) {
    list.removeIf([&](const ZelCore::UserCalendar& calendar) {
      const auto& source = calendar.calendarSource;
      if (!source.isGoogle() || ZelCore::normalizedEmail(source.email().value_or("")) != normalized) return false;
      if (listed.contains(calendar.id)) return false;
      gone.insert(calendar.id);
      return true;
    });
  });
  if (!gone.empty()) {
    // Taken after the calendar lock has been released, so the two are never held together. The
    // default is cleared only if this pass removed that very calendar; any other choice stays.
    Platform::Shared(SharedKeys::defaultCalendarID).withLock([&gone](std::optional<std::string>& id) {
      if (id && gone.contains(*id)) id.reset();
    });
  }
  co_return entries;
}

}  // namespace Vorna
