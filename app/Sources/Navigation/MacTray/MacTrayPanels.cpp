#include "app/Sources/Navigation/MacTray/MacTrayPanels.hpp"

namespace Vorna {

// The task, project and area editors mount here as their views are built.
MacTrayPanels MacTrayPanelsKey::liveValue() { return {}; }

}  // namespace Vorna
