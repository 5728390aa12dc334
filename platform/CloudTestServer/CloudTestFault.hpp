#pragma once

#include <chrono>

namespace Platform {

// What a path (or a database method) of the fake answers in place of its own reply, for its next
// few requests.
struct CloudTestFault {
  enum class Kind {
    status,  // that status with the service's error body
    drop,    // the connection closes before any reply
    delay,   // its own reply, that much later
  };

  Kind kind = Kind::status;
  int status = 503;
  std::chrono::milliseconds delay{0};

  static CloudTestFault withStatus(int status) { return {Kind::status, status, {}}; }
  static CloudTestFault networkDrop() { return {Kind::drop, 0, {}}; }
  static CloudTestFault delayedBy(std::chrono::milliseconds by) { return {Kind::delay, 0, by}; }
};

}  // namespace Platform
