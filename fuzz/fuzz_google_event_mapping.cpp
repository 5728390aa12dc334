// Events as the Calendar API sends them: any JSON. The input's first byte picks the user's zone,
// the rest is the event. An event either maps to nothing or to an event; what makeGoogleEvent
// writes of that event maps back to the same dates (to the millisecond the API's text keeps) and
// the same written fields.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/JsonError.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/GoogleApi/Event.hpp"

namespace {

using Vorna::Fuzz::check;
using ZelCore::EventType;

// Within the years the API's date texts hold, and to the millisecond they keep.
bool writable(Platform::Date date) {
  const double seconds = date.timeIntervalSince1970();
  // The two days cut off at each end are more than any UTC offset of the zones below, so a date
  // that passes also stays within the range when it is read as local time there.
  return std::isfinite(seconds) && seconds > -62'135'596'800.0 + 86'400.0 * 2 && seconds < 253'402'300'799.0 - 86'400.0 * 2;
}

bool sameInstant(Platform::Date a, Platform::Date b) { return std::abs(a.timeIntervalSince(b)) <= 0.0005; }

bool sameDates(const std::optional<Platform::Date>& a, const std::optional<Platform::Date>& b) {
  if (a.has_value() != b.has_value()) return false;
  // Past the line above, an absent a means b is absent too, so both are dereferenced only when
  // both hold a date.
  return !a || sameInstant(*a, *b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Vorna;
  std::string_view input = Fuzz::text(data, size);
  if (input.empty()) return 0;
  static const char* zones[] = {"UTC", "Europe/Berlin", "America/Los_Angeles", "Pacific/Kiritimati", "Pacific/Pago_Pago"};
  // The zone is process-wide, so it is set for each non-empty input before anything is mapped. A
  // first byte of 7 gives 7 % 5 = 2, America/Los_Angeles.
  Platform::TimeZone::setProcessDefault(
      Platform::TimeZone::fromIdentifier(zones[static_cast<std::uint8_t>(input[0]) % std::size(zones)]));
  input.remove_prefix(1);
  Platform::GoogleApi::Event google;
  try {
    google = Platform::GoogleApi::Event::decode(Platform::parseJson(input));
  } catch (const Platform::JsonError&) {
    return 0;
  }
  // This call is outside the try, so an exception from mapping a decoded event ends the run as a
  // failure instead of passing as refused input.
  const auto event = EventUtils::makeEvent(google, "calendar", "#112233", "ann@example.com");
  if (!event) return 0;
  check(!event->id.empty() && !event->eventID.empty(), "a mapped event has both identifiers");
  if (!writable(event->startDate) || !writable(event->endDate)) return 0;
  if (event->originalStartTime && !writable(*event->originalStartTime)) return 0;

  // The two mapped events are compared, not the two Google forms, so whatever the first mapping
  // drops or normalises does not count as a loss.
  const auto written = EventUtils::makeGoogleEvent(*event);
  const auto back = EventUtils::makeEvent(written, "calendar", "#112233", "ann@example.com");
  check(back.has_value(), "what makeGoogleEvent writes maps back");
  check(sameInstant(back->startDate, event->startDate) && sameInstant(back->endDate, event->endDate),
        "written dates map back to the same dates");
  check(sameDates(back->originalStartTime, event->originalStartTime), "the original start maps back");
  // For these two types only the flag is exempt; their dates were compared above.
  if (event->type != EventType::focusTime && event->type != EventType::outOfOffice) {
    check(back->isAllDay == event->isAllDay, "an all-day event stays all-day");
  }
  check(back->title == event->title && back->notes == event->notes && back->location == event->location,
        "the texts map back");
  check(back->status == event->status && back->type == event->type, "status and type map back");
  const bool hasRules = event->recurrence && !event->recurrence->empty();
  // An empty rule list counts as no rules and has to come back as an absent one.
  check(hasRules ? back->recurrence == event->recurrence : !back->recurrence.has_value(), "the recurrence maps back");
  check(back->recurringEventId == event->recurringEventId, "the series maps back");
  check(back->url == event->url, "the meeting link maps back");
  check(back->organizer == event->organizer, "the organizer maps back");
  // The loop indexes both lists by position, so the sizes must agree first; a changed order fails
  // too.
  check(back->attendees.size() == event->attendees.size(), "every attendee maps back");
  for (std::size_t i = 0; i < event->attendees.size(); ++i) {
    const auto& a = event->attendees[i];
    const auto& b = back->attendees[i];
    // A status of none is expected back as needsAction; other statuses must return unchanged.
    const auto writtenStatus = a.status == ZelCore::ResponseStatus::none ? ZelCore::ResponseStatus::needsAction : a.status;
    check(a.email() == b.email() && a.displayName() == b.displayName() && a.comment == b.comment && a.isSelf() == b.isSelf() &&
              b.status == writtenStatus,
          "an attendee maps back");
  }
  return 0;
}
