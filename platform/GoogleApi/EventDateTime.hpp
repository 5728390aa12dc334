#pragma once

#include <optional>
#include <string>

#include "platform/Base/CivilDate.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Json.hpp"

namespace Platform::GoogleApi {

// The start, end or original start of an event: a `date` (an all-day bound), a `dateTime` (an
// instant with its offset, or without one as a wall time in the named `timeZone`) and the IANA
// `timeZone`, each optional. Members it does not name are kept as received.
class EventDateTime {
 public:
  EventDateTime() = default;
  static EventDateTime decode(const Json& json);
  static void check(const Json& json);
  static EventDateTime ofDate(CivilDate day, std::optional<std::string> timeZone = std::nullopt);
  static EventDateTime ofDateTime(Date instant, std::optional<std::string> timeZone = std::nullopt);

  std::optional<CivilDate> date() const;
  std::optional<Date> dateTime() const;
  std::optional<std::string> timeZone() const;
  void setDate(std::optional<CivilDate> day);
  void setDateTime(std::optional<Date> instant);
  void setTimeZone(const std::optional<std::string>& zone);

  const Json& json() const { return json_; }
  bool operator==(const EventDateTime&) const = default;

 private:
  explicit EventDateTime(Json json) : json_(std::move(json)) {}
  Json json_ = Json::object();
};

}  // namespace Platform::GoogleApi
