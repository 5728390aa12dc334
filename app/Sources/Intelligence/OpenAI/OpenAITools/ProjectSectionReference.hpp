#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/Sources/Models/Project.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna::ProjectSectionReference {

// The project a loose reference names: a built-in list by name ("inbox", "completed", "deleted",
// any letter case), a stored id, else the first project whose title is the reference (letter case
// and accents ignored), else the first whose title contains it; "inbox" otherwise.
std::string resolveProjectID(std::string_view reference, const Platform::IdentifiedArray<ZelCore::Project>& projects);

// The section a loose reference names: a stored id (of any project), else the first section of
// `projectID` whose title is the reference, else the first whose title contains it; none otherwise.
std::optional<std::string> resolveSectionID(const std::optional<std::string>& reference, std::string_view projectID,
                                            const Platform::IdentifiedArray<ZelCore::ProjectSection>& sections);

// Whether the id names a built-in list.
bool isBuiltInList(std::string_view id);

}  // namespace Vorna::ProjectSectionReference
