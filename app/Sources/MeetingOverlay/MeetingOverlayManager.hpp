#pragma once

#include <memory>

namespace Vorna {

// The pre-meeting overlay's watcher, one per process, used on the main actor. The overlay itself
// comes with the week view; until then starting and stopping only record that the program asked.
class MeetingOverlayManager {
 public:
  static MeetingOverlayManager& shared();

  // Starts watching the events; does nothing while already watching.
  void start();
  // Stops watching and hides the overlay; does nothing while not watching.
  void stop();
  bool isWatching() const { return watching_; }

 private:
  bool watching_ = false;
};

}  // namespace Vorna
