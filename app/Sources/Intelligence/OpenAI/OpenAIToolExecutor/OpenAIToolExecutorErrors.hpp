#pragma once

#include <stdexcept>
#include <string>

namespace Vorna {

// The chat-completions service failed the request: its HTTP status (-1 when the answer was not
// HTTP) with "OpenAI error", or -2 with "No choices". The domain is "OpenAIToolExecutor".
class OpenAIServiceError : public std::runtime_error {
 public:
  static constexpr const char* domain = "OpenAIToolExecutor";

  OpenAIServiceError(int code, const std::string& description) : std::runtime_error(description), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// One tool call took longer than its limit and was stopped.
class OpenAIToolTimeoutError : public std::runtime_error {
 public:
  OpenAIToolTimeoutError() : std::runtime_error("The tool took too long and was stopped.") {}
};

// The conversation was deleted, or the account's data wiped, while its answer was on its way:
// what the run made belongs to a session that is gone and is dropped.
class OpenAISessionResetError : public std::runtime_error {
 public:
  OpenAISessionResetError() : std::runtime_error("The conversation was reset while it was answered.") {}
};

}  // namespace Vorna
