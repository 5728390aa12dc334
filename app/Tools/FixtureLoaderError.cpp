/*
 * Turns the reason a fixture was refused into a message for people and a stable case name for
 * code.
 */
#include "app/Tools/FixtureLoaderError.hpp"

namespace Vorna::Tools {

namespace {

// A free function taking the code, because it runs while the base class is being constructed,
// before code_ is set. The detail ends the message in brackets, as in "(3 records in /data)".
std::string describe(FixtureLoaderError::Code code, const std::string& detail) {
  std::string message;
  switch (code) {
    case FixtureLoaderError::Code::workspaceNotEmpty:
      message = "The data folder holds a workspace already; load the fixture into an empty folder.";
      break;
    case FixtureLoaderError::Code::calendarExists:
      message = "The calendars folder holds a personal calendar already; load the fixture into an empty folder.";
      break;
  }
  return message + " (" + detail + ")";
}

}  // namespace

FixtureLoaderError::FixtureLoaderError(Code code, const std::string& detail)
    : std::runtime_error(describe(code, detail)), code_(code) {}

std::string_view FixtureLoaderError::caseName() const noexcept {
  switch (code_) {
    case Code::workspaceNotEmpty:
      return "workspaceNotEmpty";
    case Code::calendarExists:
      return "calendarExists";
  }
  return "unknown";
}

}  // namespace Vorna::Tools
