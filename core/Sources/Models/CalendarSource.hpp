#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/Base/JsonFwd.hpp"

namespace ZelCore {

// Where an event or a calendar lives: the local calendar store, or one connected Google account
// named by its e-mail address (compared exactly: letter case matters).
class CalendarSource {
 public:
  enum class Kind { appleCalendar = 0, googleCalendar = 1 };

  // The local store, so that records holding a source can be made empty and filled in.
  CalendarSource() : kind_(Kind::appleCalendar) {}

  static CalendarSource appleCalendar() { return CalendarSource(Kind::appleCalendar, std::nullopt); }
  static CalendarSource googleCalendar(std::string email) {
    return CalendarSource(Kind::googleCalendar, std::move(email));
  }

  Kind kind() const { return kind_; }
  bool isGoogle() const { return kind_ == Kind::googleCalendar; }
  // The account's address for Google; nothing for the local store.
  const std::optional<std::string>& email() const { return email_; }

  bool operator==(const CalendarSource&) const = default;

  // {"appleCalendar": {}} or {"googleCalendar": {"email": "…"}}.
  Platform::Json toJson() const;
  // Exactly one of the two case names must be present; other keys are ignored.
  static CalendarSource decode(const Platform::Json& json);

 private:
  CalendarSource(Kind kind, std::optional<std::string> email) : kind_(kind), email_(std::move(email)) {}

  Kind kind_;
  std::optional<std::string> email_;
};

}  // namespace ZelCore

template <>
struct std::hash<ZelCore::CalendarSource> {
  std::size_t operator()(const ZelCore::CalendarSource& source) const noexcept;
};
