#pragma once

#include <stdexcept>
#include <string>

namespace Vorna {

// A tool's own failure: the tool type's name as its domain, 404 for a missing record or 400 for
// input it cannot use, and a short English description the model reads.
class OpenAIToolError : public std::runtime_error {
 public:
  OpenAIToolError(std::string domain, int code, const std::string& description)
      : std::runtime_error(description), domain_(std::move(domain)), code_(code) {}

  const std::string& domain() const { return domain_; }
  int code() const { return code_; }

 private:
  std::string domain_;
  int code_;
};

}  // namespace Vorna
