/*
 * Renders an animation as text for debugging, showing only the parameters its curve uses.
 */
#include "platform/Feature/Animation.hpp"

#include "platform/Base/Format.hpp"

namespace Platform {

std::string Animation::debugDescription() const {
  switch (curve_) {
    case Curve::spring:
      // A spring keeps its response in duration_, the field the other curves use for their length.
      return fmt::format("spring(response: {}, dampingFraction: {}, blendDuration: {})", duration_,
                         dampingFraction_, blendDuration_);
    case Curve::easeIn:
      return fmt::format("easeIn({})", duration_);
    case Curve::easeOut:
      return fmt::format("easeOut({})", duration_);
    case Curve::easeInOut:
      return fmt::format("easeInOut({})", duration_);
    case Curve::linear:
      return fmt::format("linear({})", duration_);
  }
  // Reached only if curve_ holds none of the listed enumerators.
  return "animation";
}

}  // namespace Platform
