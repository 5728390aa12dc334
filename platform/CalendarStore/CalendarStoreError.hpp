#pragma once

#include <stdexcept>
#include <string>

namespace Platform {

// A store operation that could not be done. what() is the user-readable description; it may name
// calendars or events, so callers log it as private.
class CalendarStoreError : public std::runtime_error {
 public:
  enum class Code {
    notAuthorized,
    calendarNotFound,
    calendarReadOnly,
    eventNotFound,
    itemNotWritable,
    invalidSpan,
    invalidEvent,
    conflict,
    io
  };

  CalendarStoreError(Code errorCode, const std::string& description)
      : std::runtime_error(description), code(errorCode) {}

  Code code;
};

}  // namespace Platform
