#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Feature/Failure.hpp"

namespace Vorna::Tools {

// Why the fixture was not loaded into a data folder. Nothing is written to such a folder.
class FixtureLoaderError : public std::runtime_error, public Platform::CaseNamedError {
 public:
  enum class Code {
    // The folder's store holds areas, projects, sections or tasks already. The fixture goes only
    // into an empty workspace: an import would overwrite what was changed there since, and mix the
    // fixture's dates of one day with those of another.
    workspaceNotEmpty,
    // The calendars folder has a "personal" calendar already, which the sample one would join.
    calendarExists,
  };

  // `detail` is added to the message.
  FixtureLoaderError(Code code, const std::string& detail);

  Code code() const noexcept { return code_; }
  std::string_view caseName() const noexcept override;

 private:
  Code code_;
};

}  // namespace Vorna::Tools
