/*
 * Maps proposal kinds to their raw texts and back, with the switch in rawValue as the only table
 * of names.
 */
#include "app/Sources/Intelligence/AIChangeProposalKind.hpp"

namespace Vorna {

std::string_view rawValue(AIChangeProposalKind kind) {
  switch (kind) {
    case AIChangeProposalKind::taskCreate: return "taskCreate";
    case AIChangeProposalKind::taskUpdate: return "taskUpdate";
    case AIChangeProposalKind::eventCreate: return "eventCreate";
    case AIChangeProposalKind::eventUpdate: return "eventUpdate";
    case AIChangeProposalKind::sectionCreate: return "sectionCreate";
  }
  return "taskCreate";
}

// Searches allAIChangeProposalKinds, so a kind left out of that array could be written but would
// not be read back.
std::optional<AIChangeProposalKind> aiChangeProposalKindFromRawValue(std::string_view text) {
  for (const AIChangeProposalKind kind : allAIChangeProposalKinds) {
    if (rawValue(kind) == text) return kind;
  }
  return std::nullopt;
}

}  // namespace Vorna
