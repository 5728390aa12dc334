#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Base/Json.hpp"
#include "platform/GoogleApi/Event.hpp"
#include "platform/GoogleApi/EventsListParameters.hpp"
#include "platform/GoogleApi/ReplyKind.hpp"
#include "platform/Http/HttpURL.hpp"

namespace Platform::GoogleApi {

// One prepared Calendar v3 request: its method, its path below the API's base as segments (each
// sent as one encoded segment, so an id holding "@", "#", "/" or "?" stays one), its query items
// in order, its JSON body and the reply it expects. A query is executed once; a paging caller
// builds one per page. An empty `sendUpdates` is left out.
struct Query {
  std::string method;
  std::vector<std::string> path;
  std::vector<HttpURL::QueryItem> items;
  std::optional<Json> body;
  ReplyKind expects = ReplyKind::none;

  static Query eventsInsert(const std::string& calendarID, const Event& event,
                            const std::string& sendUpdates);
  static Query eventsGet(const std::string& calendarID, const std::string& eventID);
  static Query eventsPatch(const std::string& calendarID, const std::string& eventID, Json patch,
                           const std::string& sendUpdates);
  // conferenceDataVersion 1 lets the body's conference create request make a meeting.
  static Query eventsUpdate(const std::string& calendarID, const std::string& eventID,
                            const Event& event, const std::string& sendUpdates,
                            std::optional<int> conferenceDataVersion = std::nullopt);
  static Query eventsDelete(const std::string& calendarID, const std::string& eventID,
                            const std::string& sendUpdates);
  static Query eventsMove(const std::string& calendarID, const std::string& eventID,
                          const std::string& destinationCalendarID, const std::string& sendUpdates);
  // Throws std::invalid_argument for a sync token beside a time bound, which the API refuses.
  static Query eventsList(const std::string& calendarID, const EventsListParameters& parameters);
  static Query calendarListList(const std::optional<std::string>& pageToken = std::nullopt);
  static Query colorsGet();

  bool operator==(const Query&) const = default;
};

}  // namespace Platform::GoogleApi
