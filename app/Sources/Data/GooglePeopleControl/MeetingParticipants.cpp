/*
 * Settles who is who in a meeting by comparing normalised addresses while handing back the
 * spelling that was given. The self-entry functions work as a pair: ensuringSelfParticipant finds
 * or inserts the user and asks selfParticipantDisplayName for the name to write.
 * orderedSearchAccountEmails passes candidates in order of priority through one filter, which
 * drops unknown and repeated accounts. Nothing is kept between calls.
 */
#include "app/Sources/Data/GooglePeopleControl/MeetingParticipants.hpp"

#include <algorithm>
#include <map>

#include "platform/Base/Text.hpp"

namespace Vorna {

std::optional<std::string> normalizedTypedEmail(std::string_view text) {
  std::string address = ZelCore::normalizedEmail(text);
  // A loose test: both characters must occur, but their order and place do not matter, so "a.b@c"
  // passes.
  if (address.empty() || address.find('@') == std::string::npos || address.find('.') == std::string::npos) {
    return std::nullopt;
  }
  return address;
}

std::string selfParticipantDisplayName(const std::optional<std::string>& name,
                                       const std::optional<ZelCore::Participant>& profile) {
  const auto usable = [](const std::string& candidate) -> std::optional<std::string> {
    std::string trimmed = Platform::Text::trimmingWhitespaceAndNewlines(candidate);
    if (trimmed.empty() || ZelCore::normalizedEmail(trimmed) == "unknown") return std::nullopt;
    return trimmed;
  };
  // The profile outranks the name passed in. A profile called " Unknown " is skipped, so a name of
  // "Sam " then gives "Sam".
  if (profile) {
    if (auto found = usable(profile->displayName())) return *found;
  }
  if (name) {
    if (auto found = usable(*name)) return *found;
  }
  return "You";
}

std::vector<ZelCore::Participant> ensuringSelfParticipant(std::vector<ZelCore::Participant> participants,
                                                         const std::string& selfEmail,
                                                         const std::optional<ZelCore::Participant>& profile) {
  const std::string self = ZelCore::normalizedEmail(selfEmail);
  if (self.empty()) return participants;
  const std::optional<std::string> profileAvatar = profile ? profile->avatarURL() : std::nullopt;
  const auto match = std::find_if(participants.begin(), participants.end(), [&](const ZelCore::Participant& p) {
    const std::string address = p.normalizedEmail();
    // The isSelf flag decides only for an entry without an address; an entry flagged as the user
    // under a different address is no match.
    return address.empty() ? p.isSelf() : address == self;
  });
  if (match == participants.end()) {
    participants.insert(participants.begin(),
                        ZelCore::Participant(profileAvatar, std::nullopt, selfParticipantDisplayName(std::nullopt, profile),
                                             selfEmail, true, ZelCore::ResponseStatus::accepted));
    return participants;
  }
  // This refers to the very element assigned below. That works because the new Participant is
  // built in full from the old values before the assignment replaces them. The entry's own avatar,
  // comment and address are kept where present, while the profile's name goes before the entry's.
  const ZelCore::Participant& found = *match;
  *match = ZelCore::Participant(found.avatarURL() ? found.avatarURL() : profileAvatar, found.comment,
                                selfParticipantDisplayName(found.displayName(), profile),
                                Platform::Text::trimmingWhitespaceAndNewlines(found.email()).empty() ? selfEmail
                                                                                                     : found.email(),
                                true, ZelCore::ResponseStatus::accepted);
  return participants;
}

std::vector<std::string> orderedSearchAccountEmails(const std::optional<std::string>& defaultCalendarID,
                                                    const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                                    const std::vector<std::string>& accountEmails,
                                                    const std::optional<std::string>& preferredEmail) {
  std::map<std::string, std::string> accounts;
  for (const std::string& email : accountEmails) {
    // Keyed by normalised address, with the stored spelling as value. When two stored spellings
    // share a key the later one wins, and offer gives out that one for both.
    if (auto key = normalizedTypedEmail(email)) accounts.insert_or_assign(std::move(*key), email);
  }
  std::vector<std::string> ordered;
  const auto offer = [&](const std::optional<std::string>& email) {
    if (!email) return;
    const auto key = normalizedTypedEmail(*email);
    if (!key) return;
    const auto found = accounts.find(*key);
    if (found == accounts.end()) return;
    // Comparing stored spellings is enough to find repeats, because each key leads to a single
    // spelling.
    if (std::find(ordered.begin(), ordered.end(), found->second) == ordered.end()) ordered.push_back(found->second);
  };
  offer(preferredEmail);
  if (defaultCalendarID) {
    if (const ZelCore::UserCalendar* calendar = calendars.find(*defaultCalendarID);
        calendar && calendar->calendarSource.isGoogle()) {
      offer(calendar->calendarSource.email());
    }
  }
  for (const ZelCore::UserCalendar& calendar : calendars) {
    if (calendar.isVisible && calendar.calendarSource.isGoogle()) offer(calendar.calendarSource.email());
  }
  // Picks up the accounts no earlier step named. With a, b and c stored, b preferred and c owning
  // the default Google calendar, the result is b, c, a.
  for (const std::string& email : accountEmails) offer(email);
  return ordered;
}

}  // namespace Vorna
