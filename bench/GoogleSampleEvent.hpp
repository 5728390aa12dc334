/*
 * Builds one event as JSON from its index and a base time alone, with no random source, so the
 * same arguments give the same event.
 */
#pragma once

#include <string>

#include "platform/Base/CivilDate.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Json.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"

namespace VornaBench {

// A Google event shaped like the fake's sample: a title, a place, notes; every fourth with three
// attendees, every fifth with a meeting, every seventh all day; spread over three months around `now`.
inline Platform::Json googleSampleEvent(int index, double now) {
  using Platform::GoogleApi::DateTimeText;
  // Days run from -30 to +59, plus 8 to 16 hours: index 35 starts 5 days and 16 hours after `now`,
  // and so does index 125.
  const Platform::Date start(now + (index % 90 - 30) * 86400.0 + (8 + index % 9) * 3600.0);
  Platform::Json event = {{"summary", "Meeting " + std::to_string(index)},
                          {"description", "Agenda: plans, numbers and the next steps for item " + std::to_string(index)},
                          {"location", "Room " + std::to_string(index % 40)}};
  if (index % 7 == 0) {
    // Whole days since 1970, so this is the UTC date.
    const auto day = static_cast<long long>(start.timeIntervalSince1970() / 86400.0);
    event["start"] = {{"date", DateTimeText::write(Platform::civilFromDays(day))}};
    // Google's end date is exclusive: a one-day event ends on the next date.
    event["end"] = {{"date", DateTimeText::write(Platform::civilFromDays(day + 1))}};
  } else {
    event["start"] = {{"dateTime", DateTimeText::write(start)}, {"timeZone", "Europe/Berlin"}};
    event["end"] = {{"dateTime", DateTimeText::write(start.addingTimeInterval(3600))}, {"timeZone", "Europe/Berlin"}};
  }
  // Independent of the all-day choice: index 28 gets both.
  if (index % 4 == 0) {
    event["attendees"] = Platform::Json::array();
    for (int person = 0; person < 3; ++person) {
      event["attendees"].push_back({{"email", "person" + std::to_string(person) + "@example.com"},
                                    {"displayName", "Person " + std::to_string(person)},
                                    {"responseStatus", person == 0 ? "accepted" : "needsAction"}});
    }
  }
  if (index % 5 == 0) {
    // Adding 100 keeps three digits: index 35 ends in 135.
    event["hangoutLink"] = "https://meet.google.com/abc-defg-" + std::to_string(100 + index % 900);
    // The entry point reads the link back, so `hangoutLink` is set first.
    event["conferenceData"] = {
        {"conferenceId", "abc-defg-hij"},
        {"entryPoints", Platform::Json::array({{{"entryPointType", "video"}, {"uri", event["hangoutLink"]}}})}};
  }
  return event;
}

}  // namespace VornaBench
