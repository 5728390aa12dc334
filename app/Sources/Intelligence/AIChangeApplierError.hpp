#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace Vorna {

// Why an accepted change was not written. Nothing is written when one is thrown; the chat shows
// the text as its warning.
class AIChangeApplierError : public std::runtime_error {
 public:
  enum class Code {
    malformed,           // an empty id, project id or calendar id
    unknownProject,      // the project is neither stored nor the inbox
    unknownSection,      // the section is not a stored section of the project
    unknownMoveTarget,   // the new list is no built-in list, stored section or stored project
    taskNotFound,        // the task to change is not stored
    taskChanged,         // a field to change no longer holds its value from before
    fieldNotChangeable,  // the change touches a field outside the ones that may change
    mismatchedRecords,   // before, after and stored name different items
    calendarNotFound,    // the calendar is not among the user's calendars of that source
    calendarReadOnly,    // the calendar takes no changes
    eventNotFound,       // the event to change is not known
    eventChanged,        // a field to change no longer holds its value from before
  };

  explicit AIChangeApplierError(Code code);

  Code code() const { return code_; }
  static std::string_view text(Code code);

 private:
  Code code_;
};

}  // namespace Vorna
