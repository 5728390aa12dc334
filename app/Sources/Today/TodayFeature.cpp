#include "app/Sources/Today/TodayFeature.hpp"

namespace Vorna {

TodayFeature::Effect TodayFeature::reduce(State&, const Action&) const { return {}; }

}  // namespace Vorna
