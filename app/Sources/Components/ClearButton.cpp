/*
 * Keeps only the hover flag up to date; a click passes without changing state.
 */
#include "app/Sources/Components/ClearButton.hpp"

namespace Vorna {

ClearButton::Effect ClearButton::reduce(State& state, const Action& action) const {
  if (const auto* hover = std::get_if<UpdateIsHovering>(&action)) state.isHovering = hover->isHovering;
  return {};
}

}  // namespace Vorna
