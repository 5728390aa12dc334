#pragma once

#include <any>

namespace Platform {

// A value that shared writes carry to their observers: every write made on this thread while a
// Scope is in force hands a copy of the scope's value to the change signal it raises. The layer
// above (the feature store, which passes the animation of the action being processed) decides what
// the value is; shared keys never look inside it.
class SharedChangeContext {
 public:
  // The value in force on this thread; empty outside every scope.
  static const std::any& current();

  class Scope {
   public:
    explicit Scope(std::any value);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    std::any previous_;
  };
};

}  // namespace Platform
