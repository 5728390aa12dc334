#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/DesignSystem/ColorManagerKey.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/Text.hpp"
#include "platform/GoogleApi/CalendarListEntry.hpp"
#include "platform/GoogleApi/Event.hpp"

namespace Vorna::EventUtils {

namespace {

constexpr double secondsPerDay = 86400;
constexpr double noon = 43200;

Platform::CivilDate dayOf(double unixSeconds) {
  return Platform::civilFromDays(static_cast<long long>(std::floor(unixSeconds / secondsPerDay)));
}

}  // namespace

Platform::Date allDayAnchor(Platform::CivilDate day) {
  const auto days = Platform::daysFromCivil(day.year, day.month, day.day);
  return Platform::Date::fromTimeIntervalSince1970(static_cast<double>(days) * secondsPerDay + noon);
}

Platform::CivilDate allDayDate(Platform::Date instant, const Platform::TimeZone& zone) {
  const double seconds = instant.timeIntervalSince1970();
  const double intoDay = seconds - std::floor(seconds / secondsPerDay) * secondsPerDay;
  if (intoDay == noon) return dayOf(seconds);
  return dayOf(seconds + zone.secondsFromGMT(instant));
}

std::set<std::string> visibleCalendarIDs() {
  std::set<std::string> ids;
  for (const auto& calendar : Platform::Shared{SharedKeys::allCalendars}.value()) {
    if (calendar.isVisible) ids.insert(calendar.id);
  }
  return ids;
}

}  // namespace Vorna::EventUtils

namespace Vorna::EventUtils {

namespace {

// Web addresses of the video-meeting services whose links the notes carry.
constexpr std::string_view meetingServices[] = {"meet.google.com", "zoom.us",     "teams.microsoft.com",
                                                "teams.live.com",  "webex.com",   "discord.gg",
                                                "discord.com",     "skype.com",   "facetime.apple.com"};

std::optional<Platform::Date> boundDate(const std::optional<Platform::GoogleApi::EventDateTime>& bound) {
  if (!bound) return std::nullopt;
  if (const auto instant = bound->dateTime()) return instant;
  if (const auto day = bound->date()) return allDayAnchor(*day);
  return std::nullopt;
}

ZelCore::Participant attendee(const Platform::GoogleApi::EventAttendee& person) {
  const std::string email = person.email().value_or("");
  return ZelCore::Participant(std::nullopt, person.comment(), person.displayName().value_or(email), email,
                              person.self().value_or(false),
                              ZelCore::responseStatusFromGoogleStatus(person.responseStatus()));
}

std::optional<std::string> paletteBackground(const std::map<std::string, GoogleCalendarColorDefinition>& colors,
                                             const std::optional<std::string>& colorID) {
  if (!colorID || colorID->empty()) return std::nullopt;
  const auto found = colors.find(*colorID);
  if (found == colors.end()) return std::nullopt;
  return found->second.background;
}

}  // namespace

std::optional<ZelCore::Event> makeEvent(const Platform::GoogleApi::Event& event, const std::string& calendarID,
                                        const std::string& color, const std::string& accountEmail) {
  const auto id = event.id();
  const auto start = boundDate(event.start());
  const auto end = boundDate(event.end());
  if (!id || !start || !end) return std::nullopt;
  std::vector<ZelCore::Participant> attendees;
  for (const auto& person : event.attendees().value_or(std::vector<Platform::GoogleApi::EventAttendee>{})) {
    attendees.push_back(attendee(person));
  }
  ZelCore::Event made(ZelCore::Event::Init{
      .autoDeclineMode = std::nullopt,
      .attendees = std::move(attendees),
      .calendarID = calendarID,
      .color = color,
      .creator = std::nullopt,
      .endDate = *end,
      .eventID = event.iCalUID().value_or(*id),
      .id = *id,
      .isAllDay = event.start()->date().has_value() && !event.start()->dateTime().has_value(),
      .location = event.location(),
      .notes = event.description().value_or(""),
      .organizer = std::nullopt,
      .recurrence = std::nullopt,
      .recurringEventId = event.recurringEventId(),
      .source = ZelCore::CalendarSource::googleCalendar(accountEmail),
      .startDate = *start,
      .status = ZelCore::eventStatusFromGoogleStatus(event.status()),
      .title = event.summary().value_or(""),
      .type = ZelCore::eventTypeFromGoogleType(event.eventType()),
      .url = std::nullopt,
  });
  made.originalStartTime = boundDate(event.originalStartTime());
  return made;
}

std::string eventColor(const Platform::GoogleApi::Event& event, const Platform::GoogleApi::CalendarListEntry& calendar,
                       const std::optional<GoogleCalendarColors>& palette) {
  if (palette) {
    if (auto own = paletteBackground(palette->event, event.colorId())) return *own;
    if (auto calendars = paletteBackground(palette->calendar, calendar.colorId())) return *calendars;
  }
  return ZelCore::Color::fromHex(ZelCore::currentColorManager().customAccent).hexString();
}

std::optional<std::string> conferenceURL(const Platform::GoogleApi::Event& event) {
  if (const Platform::Json* conference = event.conferenceData(); conference && conference->is_object()) {
    const auto points = conference->find("entryPoints");
    if (points != conference->end() && points->is_array()) {
      for (const Platform::Json& point : *points) {
        if (!point.is_object()) continue;
        const auto type = point.find("entryPointType");
        const auto uri = point.find("uri");
        if (type != point.end() && type->is_string() && uri != point.end() && uri->is_string() &&
            Platform::Text::lowercased(type->get<std::string>()) == "video") {
          return uri->get<std::string>();
        }
      }
    }
  }
  return event.hangoutLink();
}

std::string notesWithVideoCallLine(std::string_view notes, const std::optional<std::string>& link) {
  std::string kept;
  std::size_t start = 0;
  while (start <= notes.size()) {
    const auto end = std::min(notes.find('\n', start), notes.size());
    const std::string_view line = notes.substr(start, end - start);
    const std::string lowered = Platform::Text::lowercased(line);
    const bool namesAService = std::ranges::any_of(
        meetingServices, [&](std::string_view service) { return lowered.find(service) != std::string::npos; });
    if (!namesAService) {
      if (start > 0) kept += '\n';
      kept += line;
    }
    start = end + 1;
  }
  std::string text = Platform::Text::trimmingWhitespaceAndNewlines(kept);
  if (!link) return text;
  const std::string label = LocalizedStringKey("event_editor.video_call.label").localizedText().value_or("");
  const std::string line = label + " " + *link;
  return text.empty() ? line : text + "\n" + line;
}

}  // namespace Vorna::EventUtils
