#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/Base/JsonFwd.hpp"

namespace Vorna {

// One moment, relative to an event's start, at which the user is notified of it.
struct EventNotificationType {
  enum class Kind { startOfEvent, fiveMinutesBefore, tenMinutesBefore, fifteenMinutesBefore, custom };

  Kind kind = Kind::tenMinutesBefore;
  double customSeconds = 0.0;  // seconds before the start; only for `custom`

  constexpr EventNotificationType(Kind fixedKind) : kind(fixedKind) {}  // NOLINT: reads as the case
  static constexpr EventNotificationType custom(double seconds) {
    EventNotificationType type(Kind::custom);
    type.customSeconds = seconds;
    return type;
  }

  // Seconds before the event's start at which the notification fires.
  double secondsBeforeStart() const;
  // The text the choice is shown by, in the user's language.
  std::string label() const;

  // The same case and, for `custom`, equal seconds as floating-point numbers (0 equals -0, a NaN
  // equals nothing).
  bool operator==(const EventNotificationType& other) const {
    return kind == other.kind && (kind != Kind::custom || customSeconds == other.customSeconds);
  }

  // An object with exactly one member named after the case: {"tenMinutesBefore": {}} or
  // {"custom": {"_0": 1200}}. Reading counts only the five case names and fails with
  // "Invalid number of keys found, expected one." unless exactly one is present.
  Platform::Json toJson() const;
  void encode(Platform::Json& out) const;
  static EventNotificationType decode(const Platform::Json& json);
};

}  // namespace Vorna

template <>
struct std::hash<Vorna::EventNotificationType> {
  std::size_t operator()(const Vorna::EventNotificationType& type) const noexcept;
};
