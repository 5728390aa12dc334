/*
 * Maps each phase to its lower-case name, and a value outside the enum to an empty text.
 */
#include "app/Sources/Navigation/ScenePhase.hpp"

namespace Vorna {

std::string_view rawValue(ScenePhase phase) {
  switch (phase) {
    case ScenePhase::background:
      return "background";
    case ScenePhase::inactive:
      return "inactive";
    case ScenePhase::active:
      return "active";
  }
  return "";
}

}  // namespace Vorna
