#pragma once

namespace Vorna {

// What a section of the all-projects board is, in this order.
enum class AllProjectsBoardSectionKind { baseProjects, noArea, area, emptyState };

}  // namespace Vorna
