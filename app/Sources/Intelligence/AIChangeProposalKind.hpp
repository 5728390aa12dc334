#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace Vorna {

// What a change proposal does. Coded as its raw text, which is the case name.
enum class AIChangeProposalKind { taskCreate, taskUpdate, eventCreate, eventUpdate, sectionCreate };

inline constexpr AIChangeProposalKind allAIChangeProposalKinds[] = {
    AIChangeProposalKind::taskCreate, AIChangeProposalKind::taskUpdate, AIChangeProposalKind::eventCreate,
    AIChangeProposalKind::eventUpdate, AIChangeProposalKind::sectionCreate};

std::string_view rawValue(AIChangeProposalKind kind);
// Exact, letter case included; any other text is no kind.
std::optional<AIChangeProposalKind> aiChangeProposalKindFromRawValue(std::string_view text);

}  // namespace Vorna

template <>
struct std::hash<Vorna::AIChangeProposalKind> {
  std::size_t operator()(Vorna::AIChangeProposalKind kind) const noexcept {
    return std::hash<std::string_view>{}(Vorna::rawValue(kind));
  }
};
