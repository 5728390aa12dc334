#pragma once

#include "platform/Concurrency/Executors.hpp"

#include <memory>

namespace Platform {

// Makes the Qt GUI thread the main actor while it lives: main-actor work is posted into Qt's
// event loop (run inline when dispatched from the GUI thread itself). Make it right after the
// QCoreApplication, on the GUI thread; it restores the previous main actor when destroyed.
// Work posted after the application object is gone is dropped.
class QtMainActor {
 public:
  QtMainActor();
  ~QtMainActor();
  QtMainActor(const QtMainActor&) = delete;
  QtMainActor& operator=(const QtMainActor&) = delete;

  // An executor that posts onto the GUI thread (what is installed as the main actor).
  static Executor makeExecutor();

 private:
  MainActor::Binding previous_;
};

}  // namespace Platform
