#pragma once

// Pure rules about the people of a meeting: the address a typed search text names, the user's own
// attendee entry and the order in which connected Google accounts are asked.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sources/Models/Participant.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// The typed text as a normalised address when it looks like one (holds "@" and "."), else none.
std::optional<std::string> normalizedTypedEmail(std::string_view text);

// The user's name for their own attendee entry: the profile's name, else `name`, each trimmed
// and skipped when blank or "unknown" in any case; "You" when neither will do.
std::string selfParticipantDisplayName(const std::optional<std::string>& name,
                                       const std::optional<ZelCore::Participant>& profile);

// The participants with the user's entry present and marked: the first entry of the user's
// address (or, without an address, flagged as the user) becomes the user, accepted, in place;
// without one the user is put first. A blank `selfEmail` changes nothing.
std::vector<ZelCore::Participant> ensuringSelfParticipant(std::vector<ZelCore::Participant> participants,
                                                         const std::string& selfEmail,
                                                         const std::optional<ZelCore::Participant>& profile);

// The connected accounts (`accountEmails`, as stored) in the order people searches and calendar
// reads try them: the preferred one, the default calendar's, those of visible Google calendars,
// then the rest; each once, and only accounts whose address is valid.
std::vector<std::string> orderedSearchAccountEmails(const std::optional<std::string>& defaultCalendarID,
                                                    const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                                    const std::vector<std::string>& accountEmails,
                                                    const std::optional<std::string>& preferredEmail);

}  // namespace Vorna
