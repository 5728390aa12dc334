/*
 * Wraps the JSON of one calendar list entry in typed, read-only accessors. The document is the
 * only state, so members without an accessor are kept and stay readable through json().
 */
#pragma once

#include <optional>
#include <string>

#include "platform/Base/Json.hpp"

namespace Platform::GoogleApi {

// One calendar of the user's calendar list, every member kept as received.
class CalendarListEntry {
 public:
  // The kind of the list an entry comes in; the entry's own, which check() uses, is
  // "calendar#calendarListEntry".
  static constexpr const char* pageKind = "calendar#calendarList";
  static CalendarListEntry decode(Json json);
  static void check(const Json& json);

  std::optional<std::string> id() const;
  std::optional<std::string> summary() const;
  std::optional<std::string> summaryOverride() const;
  std::optional<std::string> description() const;
  std::optional<std::string> timeZone() const;
  std::optional<std::string> colorId() const;
  std::optional<std::string> backgroundColor() const;
  std::optional<std::string> foregroundColor() const;
  // "owner", "writer", "reader" or "freeBusyReader".
  std::optional<std::string> accessRole() const;
  std::optional<bool> primary() const;
  std::optional<bool> selected() const;
  std::optional<bool> hidden() const;
  std::optional<bool> deleted() const;

  const Json& json() const { return json_; }
  // Compares whole documents, so a difference in a member without an accessor counts too.
  bool operator==(const CalendarListEntry&) const = default;

 private:
  explicit CalendarListEntry(Json json) : json_(std::move(json)) {}
  Json json_;
};

}  // namespace Platform::GoogleApi
