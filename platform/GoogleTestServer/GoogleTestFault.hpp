#pragma once

#include <chrono>
#include <string>
#include <utility>

namespace Platform {

// What a path of the fake answers in place of its own reply, for the next few requests.
struct GoogleTestFault {
  enum class Kind {
    status,         // that status with Google's error body
    delay,          // its own reply, that much later
    malformedJson,  // "application/json" that does not parse
    wrongKind,      // {"kind":"vorna#unexpected"}
  };

  Kind kind = Kind::status;
  int status = 500;
  std::chrono::milliseconds delay{0};
  std::string method;  // only requests of this method ("PATCH"); empty: every one

  static GoogleTestFault withStatus(int status) { return {Kind::status, status, {}, {}}; }
  static GoogleTestFault delayedBy(std::chrono::milliseconds by) { return {Kind::delay, 0, by, {}}; }
  static GoogleTestFault malformedJson() { return {Kind::malformedJson, 0, {}, {}}; }
  static GoogleTestFault wrongKind() { return {Kind::wrongKind, 0, {}, {}}; }
  // The same fault, answered only to requests of `onlyMethod`; others to the path pass it by.
  GoogleTestFault forMethod(std::string onlyMethod) const {
    GoogleTestFault scoped = *this;
    scoped.method = std::move(onlyMethod);
    return scoped;
  }
};

}  // namespace Platform
