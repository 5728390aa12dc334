#pragma once

#include "platform/Cloud/Value.hpp"

#include <string>
#include <vector>

namespace Platform::Cloud {

// How a merge write names what it changes: the field paths of the value's leaves (a non-empty map
// descends; an empty map, an array or a scalar is a leaf), plus the paths it deletes.
namespace UpdateMask {

std::vector<std::string> of(const Map& fields);
// Applies a merge to `base`: every masked path takes the patch's value there, or is removed when
// the patch has none.
void merge(Map& base, const Map& patch, const std::vector<std::string>& mask);

}  // namespace UpdateMask

}  // namespace Platform::Cloud
