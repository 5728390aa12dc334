#pragma once

#include <string>

#include "app/Sources/Intelligence/AIChangeProposal.hpp"

namespace Vorna::ProposalPosting {

// Posts a change tool's proposal: its block message goes into the chat thread and the proposal into
// the pending store in a separate task (each under its key's lock, the block first), then the
// thread is saved through the one thread saver. Nothing lands once the account's data was wiped
// after the post (a sign-out, or a sign-in as another account). Returns the proposal's id at once, or the empty
// text when the proposal cannot be written as a block (then nothing is posted).
std::string post(const AIChangeProposal& proposal);

}  // namespace Vorna::ProposalPosting
