#pragma once

#include <utility>

namespace Platform {

// A value that is made once and never destroyed, for a process-wide registry that threads may still
// reach while the process ends: its destructor would run at exit while those threads use it, or
// would destroy work still queued in it over objects already gone. What it holds goes with the
// process. Its storage is static, so what it points to stays reachable for the leak checker.
//   static NeverDestroyed<Registry> registry;  // inside the function that hands it out
//   return registry.get();
template <class T>
class NeverDestroyed {
 public:
  template <class... Args>
  explicit NeverDestroyed(Args&&... args) : value_(std::forward<Args>(args)...) {}
  // Empty on purpose: the value's own destructor never runs.
  ~NeverDestroyed() {}
  NeverDestroyed(const NeverDestroyed&) = delete;
  NeverDestroyed& operator=(const NeverDestroyed&) = delete;

  T& get() noexcept { return value_; }

 private:
  union {
    T value_;
  };
};

}  // namespace Platform
