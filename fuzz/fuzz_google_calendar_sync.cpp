// What the account manager makes of Google's Calendar replies: the input's first byte picks a
// colours reply (the palette it stores), a calendar list page (the calendars it records) or an
// events page (the events a sync maps, cancelled items apart). None throws for any JSON; the
// palette is always of kind "calendar#colors" with a date that reads back or none; a calendar
// always has an id, a title and a colour; an event keeps its item's id (under its account's key)
// and the calendar it is mapped into, and a mapped all-day event starts on its anchor.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Json.hpp"
#include "platform/GoogleApi/CalendarListPage.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/GoogleApi/EventsPage.hpp"

namespace {

using namespace Platform;
using namespace Platform::GoogleApi;
using Vorna::GoogleAccountManager;
using Vorna::Fuzz::check;

std::optional<Json> json(std::string_view text) {
  try {
    return parseJson(text);
  } catch (const JsonError&) {
    return std::nullopt;
  }
}

void colors(std::string_view text) {
  const auto reply = json(text);
  if (!reply) return;
  const Vorna::GoogleCalendarColors stored = GoogleAccountManager::storedColors(*reply);
  check(stored.kind == "calendar#colors", "a stored palette is of the colours kind");
  if (!stored.updated.empty()) {
    const auto instant = DateTimeText::readDateTime(stored.updated);
    check(instant.has_value() && DateTimeText::write(*instant) == stored.updated,
          "a stored palette's date reads back to itself");
  }
}

void calendarList(std::string_view text) {
  auto reply = json(text);
  if (!reply) return;
  const Vorna::GoogleCalendarColors palette{"calendar#colors", "", {{"1", {"#ac725e", "#1d1d1d"}}}, {}};
  try {
    const auto page = CalendarListPage::decode(std::move(*reply));
    for (const auto& entry : page.items()) {
      const auto calendar = GoogleAccountManager::userCalendar(entry, "fuzz@example.com", palette);
      check(calendar.id == entry.id().value_or("unknown"), "a calendar keeps its entry's id");
      check(!calendar.title.empty() || entry.summary().has_value(), "a calendar without a summary has a title");
      check(!calendar.color.empty() || entry.colorId().has_value(), "a calendar without a colour id has the accent");
    }
  } catch (const JsonError&) {
    // refused with a named member
  }
}

void eventsPage(std::string_view text) {
  auto reply = json(text);
  if (!reply) return;
  try {
    const auto page = EventsPage::decode(std::move(*reply));
    const auto entry = CalendarListEntry::decode(Json{{"id", "fuzz-calendar"}, {"colorId", "1"}});
    for (const auto& item : page.items()) {
      if (item.status() == "cancelled") continue;
      const std::string color = Vorna::EventUtils::eventColor(item, entry, std::nullopt);
      const auto event = Vorna::EventUtils::makeEvent(item, "fuzz-calendar", color, "fuzz@example.com");
      if (!event) continue;
      check(ZelCore::googleEventID(*event) == *item.id(), "an event keeps its item's id");
      check(event->id == ZelCore::googleEventKey("fuzz@example.com", *item.id()), "an event is keyed by its account");
      check(event->calendarID == "fuzz-calendar", "an event is in the calendar it was mapped into");
      if (event->isAllDay) {
        const double seconds = event->startDate.timeIntervalSince1970();
        check(std::fmod(std::fmod(seconds, 86400.0) + 86400.0, 86400.0) == 43200.0,
              "an all-day event starts at noon UTC of its day");
      }
    }
  } catch (const JsonError&) {
    // refused with a named member
  }
}

constexpr Vorna::Fuzz::Reader readers[] = {colors, calendarList, eventsPage};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)Vorna::Fuzz::privateHome();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Vorna::Fuzz::readWithPicked(data, size, readers);
  return 0;
}
