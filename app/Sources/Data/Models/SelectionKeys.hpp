/*
 * Keeps what the user is looking at in memory keys, so features that open the same key see one
 * selection and a new launch forgets it. Selected and highlighted items are held as strings, not
 * as copies of the records, so a reader has to find the record itself and cope with one that is
 * gone.
 */
#pragma once

// What the user has selected and where the window is: the page, the selected and highlighted
// records, the days on screen, the focused field and the transient panels.

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/Data/Models/Panel.hpp"
#include "app/Sources/Data/Models/SharedValueBoxes.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

inline constexpr auto selectedPage =
    Platform::SharedKey<Panel>::inMemory("selectedPage", [] { return Panel(Panel::Kind::today); });
// The optional keys hold one item or none; sections and events use vectors because several can be
// selected together, and an empty vector means none.
inline constexpr auto selectedProject = Platform::SharedKey<std::optional<std::string>>::inMemory("selectedProject");
inline constexpr auto selectedArea = Platform::SharedKey<std::optional<std::string>>::inMemory("selectedArea");
inline constexpr auto selectedTask = Platform::SharedKey<std::optional<std::string>>::inMemory("selectedTask");
inline constexpr auto selectedSections = Platform::SharedKey<std::vector<std::string>>::inMemory("selectedSections");
inline constexpr auto selectedEvents = Platform::SharedKey<std::vector<std::string>>::inMemory("selectedEvents");
inline constexpr auto selectedDate =
    Platform::SharedKey<Platform::Date>::inMemory("selectedDate", &Platform::Date::now);
// Start and end each take their own reading of the clock as default, so until both are set they
// lie next to each other and don't yet span a useful range of days.
inline constexpr auto displayStartDate =
    Platform::SharedKey<Platform::Date>::inMemory("displayStartDate", &Platform::Date::now);
inline constexpr auto displayEndDate =
    Platform::SharedKey<Platform::Date>::inMemory("displayEndDate", &Platform::Date::now);
inline constexpr auto highlightedTasks = Platform::SharedKey<std::vector<std::string>>::inMemory("highlightedTasks");
inline constexpr auto highlightedEvents =
    Platform::SharedKey<std::vector<std::string>>::inMemory("highlightedEvents");
inline constexpr auto focusedField = Platform::SharedKey<std::optional<FieldType>>::inMemory("focusedField");
inline constexpr auto isForwardTransition =
    Platform::SharedKey<bool>::inMemory("isForwardTransition", [] { return true; });
inline constexpr auto showSearchBar = Platform::SharedKey<bool>::inMemory("showSearchBar");
inline constexpr auto showFeedback = Platform::SharedKey<bool>::inMemory("showFeedback");

}  // namespace Vorna::SharedKeys

// Only the types special to this topic; the strings, dates and flags used above are in the common
// list, and repeating one would instantiate it twice in SharedKeys.cpp.
#define VORNA_SELECTION_KEY_VALUE_TYPES(X) \
  X(Vorna::Panel) \
  X(std::optional<Vorna::FieldType>)

VORNA_SELECTION_KEY_VALUE_TYPES(VORNA_SHARED_BOX_EXTERN)
