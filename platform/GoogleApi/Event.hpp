#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Base/Json.hpp"
#include "platform/GoogleApi/EventAttendee.hpp"
#include "platform/GoogleApi/EventDateTime.hpp"

namespace Platform::GoogleApi {

// A Calendar v3 event as received, every member kept in its order: an update sends "the whole
// event as read", so what this program does not know must travel back unchanged. The typed
// accessors read the members the program uses; decode() has checked their types, so they do not
// throw on a decoded event. Setting a member to nothing removes it; a changed member keeps its
// place.
class Event {
 public:
  static constexpr const char* pageKind = "calendar#events";
  Event() = default;
  // A resource whose known members have their types (and whose "kind", when given, is an
  // event's); JsonError naming the member otherwise.
  static Event decode(Json json);
  static void check(const Json& json);

  std::optional<std::string> id() const;
  std::optional<std::string> etag() const;
  // "confirmed", "tentative" or "cancelled".
  std::optional<std::string> status() const;
  std::optional<std::string> htmlLink() const;
  std::optional<std::string> summary() const;
  std::optional<std::string> description() const;
  std::optional<std::string> location() const;
  std::optional<std::string> colorId() const;
  std::optional<std::string> iCalUID() const;
  std::optional<std::string> recurringEventId() const;
  // "default", "birthday", "fromGmail", "outOfOffice", "focusTime", "workingLocation" …
  std::optional<std::string> eventType() const;
  std::optional<std::string> transparency() const;
  std::optional<std::string> visibility() const;
  std::optional<std::string> hangoutLink() const;
  std::optional<Date> created() const;
  std::optional<Date> updated() const;
  std::optional<long long> sequence() const;
  std::optional<bool> guestsCanModify() const;
  std::optional<bool> locked() const;
  std::optional<EventDateTime> start() const;
  std::optional<EventDateTime> end() const;
  std::optional<EventDateTime> originalStartTime() const;
  // RRULE, EXRULE, RDATE and EXDATE lines.
  std::optional<std::vector<std::string>> recurrence() const;
  std::optional<std::vector<EventAttendee>> attendees() const;
  std::optional<EventAttendee> organizer() const;
  std::optional<EventAttendee> creator() const;
  // Objects the program reads or writes as they stand.
  const Json* conferenceData() const;
  const Json* focusTimeProperties() const;
  const Json* outOfOfficeProperties() const;
  const Json* workingLocationProperties() const;

  void setId(const std::optional<std::string>& value);
  void setStatus(const std::optional<std::string>& value);
  void setSummary(const std::optional<std::string>& value);
  void setDescription(const std::optional<std::string>& value);
  void setLocation(const std::optional<std::string>& value);
  void setColorId(const std::optional<std::string>& value);
  void setRecurringEventId(const std::optional<std::string>& value);
  void setEventType(const std::optional<std::string>& value);
  void setTransparency(const std::optional<std::string>& value);
  void setHangoutLink(const std::optional<std::string>& value);
  void setGuestsCanModify(std::optional<bool> value);
  void setLocked(std::optional<bool> value);
  void setStart(const std::optional<EventDateTime>& value);
  void setEnd(const std::optional<EventDateTime>& value);
  void setOriginalStartTime(const std::optional<EventDateTime>& value);
  void setRecurrence(const std::optional<std::vector<std::string>>& value);
  void setAttendees(const std::optional<std::vector<EventAttendee>>& value);
  void setOrganizer(const std::optional<EventAttendee>& value);
  void setConferenceData(std::optional<Json> value);
  void setFocusTimeProperties(std::optional<Json> value);
  void setOutOfOfficeProperties(std::optional<Json> value);
  void setWorkingLocationProperties(std::optional<Json> value);

  const Json& json() const { return json_; }
  Json takeJson() && { return std::move(json_); }
  bool operator==(const Event&) const = default;

 private:
  explicit Event(Json json) : json_(std::move(json)) {}
  Json json_ = Json::object();
};

}  // namespace Platform::GoogleApi
