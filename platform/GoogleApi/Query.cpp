/*
 * Builds descriptions of Calendar requests: method, path segments, query items, optional body and
 * the kind of reply to expect. Nothing is sent from here, and identifiers and values go in as
 * given, without any escaping. The order of the emplace_back calls is the order of the items.
 */
#include "platform/GoogleApi/Query.hpp"

#include <stdexcept>

#include "platform/GoogleApi/DateTimeText.hpp"

namespace Platform::GoogleApi {
namespace {

// Keeps each identifier a segment of its own, so a slash inside one does not split the path at
// this stage.
std::vector<std::string> eventPath(const std::string& calendarID, const std::string& eventID) {
  return {"calendars", calendarID, "events", eventID};
}

// An empty text means that the item is left out, not sent with an empty value.
void addSendUpdates(Query& query, const std::string& sendUpdates) {
  if (!sendUpdates.empty())
    query.items.emplace_back("sendUpdates", sendUpdates);
}

const char* flag(bool value) {
  return value ? "true" : "false";
}

}  // namespace

// The body is a copy of the event's whole JSON, so later edits to the event do not change the
// query.
Query Query::eventsInsert(const std::string& calendarID, const Event& event,
                          const std::string& sendUpdates) {
  Query query{"POST", {"calendars", calendarID, "events"}, {}, event.json(), ReplyKind::event};
  addSendUpdates(query, sendUpdates);
  return query;
}

Query Query::eventsGet(const std::string& calendarID, const std::string& eventID) {
  return Query{"GET", eventPath(calendarID, eventID), {}, std::nullopt, ReplyKind::event};
}

// Takes the patch as it is: an empty object still makes a request, so a caller that uses
// JsonPatch::diff() should test for that first.
Query Query::eventsPatch(const std::string& calendarID, const std::string& eventID, Json patch,
                         const std::string& sendUpdates) {
  Query query{"PATCH", eventPath(calendarID, eventID), {}, std::move(patch), ReplyKind::event};
  addSendUpdates(query, sendUpdates);
  return query;
}

Query Query::eventsUpdate(const std::string& calendarID, const std::string& eventID,
                          const Event& event, const std::string& sendUpdates,
                          std::optional<int> conferenceDataVersion) {
  Query query{"PUT", eventPath(calendarID, eventID), {}, event.json(), ReplyKind::event};
  addSendUpdates(query, sendUpdates);
  // Tests whether a version was given, not its value: 0 is sent as "0".
  if (conferenceDataVersion)
    query.items.emplace_back("conferenceDataVersion", std::to_string(*conferenceDataVersion));
  return query;
}

Query Query::eventsDelete(const std::string& calendarID, const std::string& eventID,
                          const std::string& sendUpdates) {
  Query query{"DELETE", eventPath(calendarID, eventID), {}, std::nullopt, ReplyKind::none};
  addSendUpdates(query, sendUpdates);
  return query;
}

// Yields calendars/A/events/B/move for event B in calendar A, with "destination" ahead of
// "sendUpdates".
Query Query::eventsMove(const std::string& calendarID, const std::string& eventID,
                        const std::string& destinationCalendarID, const std::string& sendUpdates) {
  std::vector<std::string> path = eventPath(calendarID, eventID);
  path.emplace_back("move");
  Query query{"POST",
              std::move(path),
              {{"destination", destinationCalendarID}},
              std::nullopt,
              ReplyKind::event};
  addSendUpdates(query, sendUpdates);
  return query;
}

Query Query::eventsList(const std::string& calendarID, const EventsListParameters& parameters) {
  // Refuses the combination before anything is built; one of the two bounds is enough to throw.
  if (parameters.syncToken && (parameters.timeMin || parameters.timeMax)) {
    throw std::invalid_argument(
        "events.list: a sync token cannot be combined with timeMin or timeMax");
  }
  Query query{"GET", {"calendars", calendarID, "events"}, {}, std::nullopt, ReplyKind::events};
  auto& items = query.items;
  if (parameters.timeMin)
    items.emplace_back("timeMin", DateTimeText::write(*parameters.timeMin));
  if (parameters.timeMax)
    items.emplace_back("timeMax", DateTimeText::write(*parameters.timeMax));
  // A flag set to false is sent as "false"; only an unset one is left out.
  if (parameters.singleEvents)
    items.emplace_back("singleEvents", flag(*parameters.singleEvents));
  if (parameters.showDeleted)
    items.emplace_back("showDeleted", flag(*parameters.showDeleted));
  if (parameters.showHiddenInvitations) {
    items.emplace_back("showHiddenInvitations", flag(*parameters.showHiddenInvitations));
  }
  // Two types give two items with the same name, and an empty list gives none.
  for (const std::string& type : parameters.eventTypes)
    items.emplace_back("eventTypes", type);
  if (parameters.syncToken)
    items.emplace_back("syncToken", *parameters.syncToken);
  if (parameters.pageToken)
    items.emplace_back("pageToken", *parameters.pageToken);
  if (parameters.maxResults)
    items.emplace_back("maxResults", std::to_string(*parameters.maxResults));
  return query;
}

// Without a token the item is left out, which asks for the first page.
Query Query::calendarListList(const std::optional<std::string>& pageToken) {
  Query query{"GET", {"users", "me", "calendarList"}, {}, std::nullopt, ReplyKind::calendarList};
  if (pageToken)
    query.items.emplace_back("pageToken", *pageToken);
  return query;
}

Query Query::colorsGet() {
  return Query{"GET", {"colors"}, {}, std::nullopt, ReplyKind::colors};
}

}  // namespace Platform::GoogleApi
