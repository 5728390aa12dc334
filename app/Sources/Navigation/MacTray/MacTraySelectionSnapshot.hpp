#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Feature/Fields.hpp"

namespace Vorna {

// The selection the tray follows: the shared highlight and selection keys and the tray's own
// assistant flag, compared field by field.
struct MacTraySelectionSnapshot {
  std::vector<std::string> highlightedTaskIDs;
  std::vector<std::string> selectedEventIDs;
  std::optional<std::string> selectedTaskID;
  std::optional<std::string> selectedAreaID;
  std::optional<std::string> selectedProjectID;
  bool isShowingAIChat = false;

  bool operator==(const MacTraySelectionSnapshot&) const = default;
  VORNA_FIELDS(MacTraySelectionSnapshot, highlightedTaskIDs, selectedEventIDs, selectedTaskID, selectedAreaID,
               selectedProjectID, isShowingAIChat)
};

// Whether the tray's event editor shows collapsed: the id of the collapsed event, or none.
struct MacTrayEventEditorPresentation {
  std::optional<std::string> collapsedEventID;

  bool operator==(const MacTrayEventEditorPresentation&) const = default;
  VORNA_FIELDS(MacTrayEventEditorPresentation, collapsedEventID)
};

}  // namespace Vorna
