#pragma once

// What the store knew of each calendar file at the end of a full read: the file's signature, and
// the span its events and occurrences cover (an open series' from its first on), with its UID. A
// later start reads the visible week before the full read from the files this cannot rule out:
// every file whose signature differs, every file whose span meets the week, every file it could not
// bound. A file of the same signature is taken to hold what it held, as the store's own change
// scan takes it.
//
// Kept as a small text file (one line per file, fields separated by tabs); a text that is not
// exactly such a file reads as no index at all.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/CalendarStore/IcalSupport.hpp"

namespace Platform {

class CalendarFileIndex {
 public:
  enum class Kind {
    events,  // events: `start`/`end` bound them and their occurrences
    series,  // events it could not bound (or a UID the index cannot keep): always read
    other,   // no event the store shows (not an event, unreadable, too large)
  };
  struct Entry {
    Ical::FileSignature signature;
    Kind kind = Kind::other;
    Date start, end;  // of the events (kind events)
    std::string uid;  // the item's UID (kind events)

    bool operator==(const Entry&) const = default;
  };
  using Folder = std::map<std::string, Entry, std::less<>>;  // by file name

  // The zone the instants were read in: another zone makes the index useless.
  std::string zone;
  std::map<std::string, Folder, std::less<>> folders;  // by folder name

  // The entry of a file, if the index has one.
  const Entry* find(std::string_view folder, std::string_view fileName) const;

  std::string encode() const;
  static std::optional<CalendarFileIndex> decode(std::string_view text);
  // The zone an index's text names, read from its first two lines alone (what `decode` would give
  // as `zone` if the rest reads too); nothing when they are not an index's.
  static std::optional<std::string> zoneOf(std::string_view text);

  bool operator==(const CalendarFileIndex&) const = default;
};

}  // namespace Platform
