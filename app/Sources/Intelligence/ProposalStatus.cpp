/*
 * Turns a review status into its text and back; parsing compares against the same switch that
 * writes, so the two directions cannot drift apart.
 */
#include "app/Sources/Intelligence/ProposalStatus.hpp"

namespace Vorna {

std::string_view rawValue(ProposalStatus status) {
  switch (status) {
    case ProposalStatus::pending: return "pending";
    case ProposalStatus::accepted: return "accepted";
    case ProposalStatus::rejected: return "rejected";
  }
  return "pending";
}

std::optional<ProposalStatus> proposalStatusFromRawValue(std::string_view text) {
  // A status missing from this list can be written but parses as nullopt.
  for (const ProposalStatus status : {ProposalStatus::pending, ProposalStatus::accepted, ProposalStatus::rejected}) {
    if (rawValue(status) == text) return status;
  }
  return std::nullopt;
}

}  // namespace Vorna
