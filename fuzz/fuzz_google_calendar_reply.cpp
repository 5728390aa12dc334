// Replies of the Calendar API: the input's first byte picks what reads the rest (an event, a page
// of events, a page of the calendar list, the colours, an error body, a date text). A reply that
// decodes reads every typed member without throwing and serialises to JSON that parses equal to
// what was read (bytes that are not UTF-8 read as U+FFFD, so every text serialises); a date text
// that reads writes a text that reads back to the same text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/Utf8Repair.hpp"
#include "platform/GoogleApi/ApiError.hpp"
#include "platform/GoogleApi/CalendarListPage.hpp"
#include "platform/GoogleApi/Colors.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/GoogleApi/EventsPage.hpp"

namespace {

using namespace Platform;
using namespace Platform::GoogleApi;
using Vorna::Fuzz::check;

void readAll(const EventDateTime& bound) {
  (void)bound.date();
  (void)bound.dateTime();
  (void)bound.timeZone();
}

void readAll(const EventAttendee& person) {
  (void)person.email();
  (void)person.displayName();
  (void)person.comment();
  (void)person.self();
  (void)person.responseStatus();
  (void)person.organizer();
  (void)person.optional();
}

void readAll(const Event& event) {
  for (const auto& text : {event.id(), event.etag(), event.status(), event.htmlLink(), event.summary(),
                           event.description(), event.location(), event.colorId(), event.iCalUID(),
                           event.recurringEventId(), event.eventType(), event.transparency(), event.visibility(),
                           event.hangoutLink()}) {
    (void)text;
  }
  (void)event.created();
  (void)event.updated();
  (void)event.sequence();
  (void)event.guestsCanModify();
  (void)event.locked();
  (void)event.recurrence();
  (void)event.conferenceData();
  (void)event.focusTimeProperties();
  (void)event.outOfOfficeProperties();
  (void)event.workingLocationProperties();
  for (const auto& bound : {event.start(), event.end(), event.originalStartTime()}) {
    if (bound) readAll(*bound);
  }
  for (const auto& person : {event.organizer(), event.creator()}) {
    if (person) readAll(*person);
  }
  if (const auto attendees = event.attendees()) {
    for (const auto& attendee : *attendees) readAll(attendee);
  }
}

void readAll(const CalendarListEntry& entry) {
  for (const auto& text : {entry.id(), entry.summary(), entry.summaryOverride(), entry.description(), entry.timeZone(),
                           entry.colorId(), entry.backgroundColor(), entry.foregroundColor(), entry.accessRole()}) {
    (void)text;
  }
  for (const auto& flag : {entry.primary(), entry.selected(), entry.hidden(), entry.deleted()}) (void)flag;
}

template <class Item>
void readAll(const ResourcePage<Item>& page) {
  (void)page.nextPageToken();
  (void)page.nextSyncToken();
  for (const Item& item : page.items()) readAll(item);
}

void readAll(const Colors& colors) {
  (void)colors.updated();
  (void)colors.calendar();
  (void)colors.event();
}

// Decodes, reads everything, and checks the round trip through text.
template <class Reply>
void reply(std::string_view text) {
  Json json;
  try {
    // As the client reads a reply: bytes that are not UTF-8 become U+FFFD first.
    std::string repaired;
    json = parseJson(repairedUtf8(text, repaired));
  } catch (const JsonError&) {
    return;
  }
  const Json original = json;
  try {
    const Reply decoded = Reply::decode(std::move(json));
    readAll(decoded);
    check(parseJson(decoded.json().dump()) == original, "a decoded reply serialises to the JSON it was read from");
  } catch (const JsonError&) {
    // refused with a named member
  }
}

void error(std::string_view text) {
  const ApiError error = ApiError::fromReply(404, std::string(text));
  check(error.code() == 404, "an error keeps its status");
  check(error.what()[0] != '\0', "an error has a description");
}

void dateText(std::string_view text) {
  if (const auto instant = DateTimeText::readDateTime(text)) {
    const std::string written = DateTimeText::write(*instant);
    const auto again = DateTimeText::readDateTime(written);
    check(again.has_value(), "a written date-time reads");
    check(DateTimeText::write(*again) == written, "a written date-time reads back to the same text");
  }
  if (const auto day = DateTimeText::readDate(text)) {
    check(DateTimeText::write(*day) == text, "a date writes as it was read");
  }
}

constexpr Vorna::Fuzz::Reader readers[] = {reply<Event>, reply<EventsPage>, reply<CalendarListPage>, reply<Colors>, error, dateText};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Vorna::Fuzz::readWithPicked(data, size, readers);
  return 0;
}
