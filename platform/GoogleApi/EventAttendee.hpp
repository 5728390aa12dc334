#pragma once

#include <optional>
#include <string>

#include "platform/Base/Json.hpp"

namespace Platform::GoogleApi {

// A person on an event: an attendee, or (with the same members, less the answer) its organizer or
// creator. Members it does not name are kept as received.
class EventAttendee {
 public:
  EventAttendee() = default;
  static EventAttendee decode(const Json& json);
  static void check(const Json& json);

  std::optional<std::string> email() const;
  std::optional<std::string> displayName() const;
  std::optional<std::string> comment() const;
  std::optional<bool> self() const;
  // "needsAction", "declined", "tentative" or "accepted".
  std::optional<std::string> responseStatus() const;
  std::optional<bool> organizer() const;
  std::optional<bool> optional() const;

  void setEmail(const std::optional<std::string>& value);
  void setDisplayName(const std::optional<std::string>& value);
  void setComment(const std::optional<std::string>& value);
  void setSelf(std::optional<bool> value);
  void setResponseStatus(const std::optional<std::string>& value);

  const Json& json() const { return json_; }
  bool operator==(const EventAttendee&) const = default;

 private:
  explicit EventAttendee(Json json) : json_(std::move(json)) {}
  Json json_ = Json::object();
};

}  // namespace Platform::GoogleApi
