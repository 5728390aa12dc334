#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/Base/Date.hpp"
#include "platform/Base/Json.hpp"
#include "platform/GoogleApi/ColorDefinition.hpp"

namespace Platform::GoogleApi {

// The colour palette ("calendar#colors"): colour ids to definitions, for calendars and for
// events, every member kept as received.
class Colors {
 public:
  static Colors decode(Json json);
  static void check(const Json& json);

  std::optional<Date> updated() const;
  std::map<std::string, ColorDefinition> calendar() const;
  std::map<std::string, ColorDefinition> event() const;

  const Json& json() const { return json_; }
  bool operator==(const Colors&) const = default;

 private:
  explicit Colors(Json json) : json_(std::move(json)) {}
  Json json_;
};

}  // namespace Platform::GoogleApi
