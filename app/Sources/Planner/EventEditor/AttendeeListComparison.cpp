#include "app/Sources/Planner/EventEditor/AttendeeListComparison.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/Base/Text.hpp"

namespace Vorna {

namespace {

using ZelCore::Participant;
using Difference = AttendeeListComparison::Difference;

// The blanks an e-mail address loses when it is normalised.
bool isAddressBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmedAddress(std::string_view email) {
  while (!email.empty() && isAddressBlank(static_cast<unsigned char>(email.front()))) email.remove_prefix(1);
  while (!email.empty() && isAddressBlank(static_cast<unsigned char>(email.back()))) email.remove_suffix(1);
  return email;
}

// A byte of a normalised address: ASCII letters in lower case.
int folded(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
}

// A name or comment without Unicode white space at its ends, as Platform::Text trims it. A text
// that starts and ends with an ASCII character other than a blank, as most do, needs no look-up.
std::string_view trimmedText(std::string_view text) {
  const auto plain = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && byte != ' ' && !(byte >= '\t' && byte <= '\r');
  };
  if (!text.empty() && plain(text.front()) && plain(text.back())) return text;
  return Platform::Text::trimmingWhitespaceAndNewlinesView(text);
}

// What a ComparableAttendee holds, as views into the participant, with its sort key.
struct Entry {
  std::string key;         // "<e-mail in lower case>|<name>|true" or "…|false"
  std::string_view email;  // trimmed; its letters count in lower case
  std::string_view name;
  std::string_view comment;
  bool hasComment = false;
  bool isSelf = false;
  ZelCore::ResponseStatus status = ZelCore::ResponseStatus::none;
};

Entry entryOf(const Participant& participant) {
  Entry entry;
  entry.email = trimmedAddress(participant.email());
  entry.name = trimmedText(participant.displayName());
  if (participant.comment) {
    entry.hasComment = true;
    entry.comment = trimmedText(*participant.comment);
  }
  entry.isSelf = participant.isSelf();
  entry.status = participant.status;
  entry.key.reserve(entry.email.size() + entry.name.size() + 7);
  for (const char c : entry.email) entry.key.push_back(static_cast<char>(folded(c)));
  entry.key += '|';
  entry.key += entry.name;
  entry.key += entry.isSelf ? "|true" : "|false";
  return entry;
}

bool sameAddress(const Entry& a, const Entry& b) {
  return a.email.size() == b.email.size() &&
         std::equal(a.email.begin(), a.email.end(), b.email.begin(), [](char x, char y) { return folded(x) == folded(y); });
}

// The entries in the order a stable sort by key gives: equal keys keep their places in the list.
std::vector<Entry> sortedEntries(const std::vector<Participant>& list) {
  std::vector<Entry> entries;
  entries.reserve(list.size());
  for (const Participant& participant : list) entries.push_back(entryOf(participant));
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) { return x.key < y.key; });
  return entries;
}

}  // namespace

Difference AttendeeListComparison::compare(const std::vector<Participant>& a, const std::vector<Participant>& b) {
  if (a.size() != b.size()) return Difference::other;
  const std::vector<Entry> left = sortedEntries(a);
  const std::vector<Entry> right = sortedEntries(b);
  Difference difference = Difference::none;
  for (std::size_t i = 0; i < left.size(); ++i) {
    const Entry& x = left[i];
    const Entry& y = right[i];
    if (!sameAddress(x, y) || x.name != y.name || x.isSelf != y.isSelf || x.hasComment != y.hasComment ||
        x.comment != y.comment) {
      return Difference::other;
    }
    if (x.status != y.status) {
      if (!x.isSelf) return Difference::other;
      difference = Difference::ownRepliesOnly;
    }
  }
  return difference;
}

}  // namespace Vorna
