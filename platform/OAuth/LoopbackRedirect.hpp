#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace Platform {

// What one request to a sign-in's loopback listener means. Only GET "/" with this sign-in's state
// counts; of it only "code" and "error" are read, so nothing else (no token) can arrive this way.
struct LoopbackRedirect {
  struct Refused {  // answered 400 and ignored: another path or method, a wrong or missing state
    bool operator==(const Refused&) const = default;
  };
  struct Granted {
    std::string code;
    bool operator==(const Granted&) const = default;
  };
  struct Denied {  // error=access_denied
    bool operator==(const Denied&) const = default;
  };
  struct Failed {  // another error, or neither a code nor an error
    bool operator==(const Failed&) const = default;
  };
  using Outcome = std::variant<Refused, Granted, Denied, Failed>;

  // `target` as sent on the request line ("/?state=…&code=…"); the state is compared in constant time.
  static Outcome read(std::string_view method, std::string_view target, std::string_view expectedState);
};

}  // namespace Platform
