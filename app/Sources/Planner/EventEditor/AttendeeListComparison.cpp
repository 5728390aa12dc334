#include "app/Sources/Planner/EventEditor/AttendeeListComparison.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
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

// What a ComparableAttendee holds, as views into the participant.
struct Entry {
  std::string_view email;  // trimmed; its letters count in lower case
  std::string_view name;
  std::string_view comment;
  bool hasComment = false;
  bool isSelf = false;
  ZelCore::ResponseStatus status = ZelCore::ResponseStatus::none;
  std::uint32_t index = 0;
};

Entry entryOf(const Participant& participant, std::uint32_t index) {
  Entry entry;
  entry.email = trimmedAddress(participant.email());
  entry.name = trimmedText(participant.displayName());
  if (participant.comment) {
    entry.hasComment = true;
    entry.comment = trimmedText(*participant.comment);
  }
  entry.isSelf = participant.isSelf();
  entry.status = participant.status;
  entry.index = index;
  return entry;
}

// The bytes of an entry's sort key, "<e-mail>|<name>|true" or "…|false", one at a time from
// `start`; -1 after the last.
class KeyReader {
 public:
  KeyReader(const Entry& entry, std::size_t start)
      : parts_{entry.email, "|", entry.name, entry.isSelf ? "|true" : "|false"}, at_(start) {
    settle();
  }
  int next() {
    if (part_ == parts_.size()) return -1;
    const char c = parts_[part_][at_++];
    const int byte = part_ == 0 ? folded(c) : static_cast<unsigned char>(c);
    settle();
    return byte;
  }

 private:
  void settle() {
    while (part_ < parts_.size() && at_ >= parts_[part_].size()) {
      at_ -= parts_[part_].size();
      ++part_;
    }
  }
  std::array<std::string_view, 4> parts_;
  std::size_t part_ = 0;
  std::size_t at_;
};

// The order of the sort keys as texts compare (bytes unsigned).
int compareKeys(const Entry& a, const Entry& b) {
  // The addresses settle nearly every comparison on their own.
  const std::size_t shared = std::min(a.email.size(), b.email.size());
  for (std::size_t i = 0; i < shared; ++i) {
    const int x = folded(a.email[i]);
    const int y = folded(b.email[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  KeyReader restOfA(a, shared);
  KeyReader restOfB(b, shared);
  while (true) {
    const int x = restOfA.next();
    const int y = restOfB.next();
    if (x != y) return x < y ? -1 : 1;
    if (x < 0) return 0;
  }
}

bool sameAddress(const Entry& a, const Entry& b) {
  return a.email.size() == b.email.size() &&
         std::equal(a.email.begin(), a.email.end(), b.email.begin(), [](char x, char y) { return folded(x) == folded(y); });
}

// The first eight bytes of an entry's sort key as a big-endian number, zeros after a shorter
// key. Two different numbers order their keys as the keys do; equal ones say nothing.
std::uint64_t keyPrefix(const Entry& entry) {
  std::uint64_t prefix = 0;
  if (entry.email.size() >= 8) {  // most addresses: the bytes are the address's own
    for (std::size_t i = 0; i < 8; ++i) prefix = (prefix << 8) | static_cast<std::uint64_t>(folded(entry.email[i]));
    return prefix;
  }
  KeyReader reader(entry, 0);
  for (int i = 0; i < 8; ++i) {
    const int byte = reader.next();
    prefix = (prefix << 8) | static_cast<std::uint64_t>(byte < 0 ? 0 : byte);
  }
  return prefix;
}

// An entry's place in the order: its key's first bytes, and where it stands in its list.
struct Ranked {
  std::uint64_t prefix;
  std::uint32_t index;
};

// The entries in the order a stable sort by key gives: equal keys keep their places in the list.
// Small values are sorted; most comparisons end on the keys' first bytes.
void sortByKey(std::pmr::vector<Entry>& entries, std::pmr::vector<Ranked>& order, std::pmr::vector<Entry>& sorted) {
  for (const Entry& entry : entries) order.push_back({keyPrefix(entry), entry.index});
  std::sort(order.begin(), order.end(), [&entries](const Ranked& a, const Ranked& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int byKey = compareKeys(entries[a.index], entries[b.index]);
    return byKey != 0 ? byKey < 0 : a.index < b.index;
  });
  for (const Ranked& ranked : order) sorted.push_back(entries[ranked.index]);
}

}  // namespace

Difference AttendeeListComparison::compare(const std::vector<Participant>& a, const std::vector<Participant>& b) {
  if (a.size() != b.size()) return Difference::other;
  // Room for two lists of 64 on the stack; longer ones take the heap.
  constexpr std::size_t roomPerAttendee = 2 * sizeof(Entry) + sizeof(Ranked) + 3 * alignof(std::max_align_t);
  std::array<std::byte, 2 * 64 * roomPerAttendee> room;
  std::pmr::monotonic_buffer_resource pool(room.data(), room.size());
  const auto sortedEntries = [&pool](const std::vector<Participant>& list) {
    std::pmr::vector<Entry> entries(&pool);
    std::pmr::vector<Ranked> order(&pool);
    std::pmr::vector<Entry> sorted(&pool);
    entries.reserve(list.size());
    order.reserve(list.size());
    sorted.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) entries.push_back(entryOf(list[i], static_cast<std::uint32_t>(i)));
    sortByKey(entries, order, sorted);
    return sorted;
  };
  const std::pmr::vector<Entry> left = sortedEntries(a);
  const std::pmr::vector<Entry> right = sortedEntries(b);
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
