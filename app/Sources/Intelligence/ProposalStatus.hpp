#pragma once

#include <optional>
#include <string_view>

namespace Vorna {

// The review state of a change proposal, as its block in the chat carries it.
enum class ProposalStatus { pending, accepted, rejected };

std::string_view rawValue(ProposalStatus status);
// Exact, letter case included: "Accepted" is no status.
std::optional<ProposalStatus> proposalStatusFromRawValue(std::string_view text);

}  // namespace Vorna
