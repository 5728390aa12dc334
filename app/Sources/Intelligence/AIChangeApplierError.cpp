/*
 * Pairs each reason for refusing a change with one fixed sentence, which becomes the exception's
 * what() text, while code() keeps the reason itself for callers that branch on it.
 */
#include "app/Sources/Intelligence/AIChangeApplierError.hpp"

namespace Vorna {

// text() is static, so it can run before the object exists; std::runtime_error has no constructor
// for a string_view, hence the std::string.
AIChangeApplierError::AIChangeApplierError(Code code) : std::runtime_error(std::string(text(code))), code_(code) {}

std::string_view AIChangeApplierError::text(Code code) {
  switch (code) {
    case Code::malformed: return "This change is incomplete and cannot be applied.";
    case Code::unknownProject: return "The project of this change no longer exists.";
    case Code::unknownSection: return "The section of this change no longer exists.";
    case Code::unknownMoveTarget: return "The list this task would move to no longer exists.";
    case Code::taskNotFound: return "The task of this change no longer exists.";
    case Code::taskChanged: return "This task changed after the change was proposed.";
    case Code::fieldNotChangeable: return "This change edits a part of the task the assistant may not change.";
    case Code::mismatchedRecords: return "This change does not describe one item.";
    case Code::calendarNotFound: return "The calendar of this change is no longer available.";
    case Code::calendarReadOnly: return "The calendar of this change does not accept changes.";
    case Code::eventNotFound: return "The event of this change no longer exists.";
    case Code::eventChanged: return "This event changed after the change was proposed.";
  }
  // Reached only by a value outside the enum; without a default case, compilers can warn when a
  // new code has no sentence.
  return "This change cannot be applied.";
}

}  // namespace Vorna
