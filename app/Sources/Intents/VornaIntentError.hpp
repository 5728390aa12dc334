#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace Vorna {

// What an intent reports to the one who asked: its description is the English text of its key.
class VornaIntentError : public std::exception {
 public:
  enum class Code { projectNotFound, sectionNotFound, taskNotFound, emptyQuery, emptyTitle };

  explicit VornaIntentError(Code code);

  Code code() const noexcept { return code_; }
  // The case's name, as the command line's error answer carries it ("projectNotFound").
  static std::string_view name(Code code);
  // The localisation key of the description ("appIntentProjectNotFoundError").
  static std::string_view descriptionKey(Code code);
  const std::string& errorDescription() const noexcept { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  Code code_;
  std::string description_;
};

}  // namespace Vorna
