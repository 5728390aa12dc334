#pragma once

#include <stdexcept>

namespace Vorna {

// The assistant cannot send a request as its settings stand.
class AssistantServiceError : public std::runtime_error {
 public:
  enum class Case {
    insecureAddress,  // the address would send the key or a query in the clear, or elsewhere
  };

  explicit AssistantServiceError(Case errorCase);
  Case errorCase() const { return case_; }

 private:
  Case case_;
};

}  // namespace Vorna
