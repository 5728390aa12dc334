#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/GooglePeopleControl/GooglePeoplePhoto.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePersonSuggestion.hpp"

namespace Vorna {

// Finds people in the user's Google contacts. The pure steps that turn People API replies into one
// list of suggestions are static: they touch nothing.
class GooglePeopleControl {
 public:
  // The people of a search reply ("results" wrapping a "person", then plain "people"), one
  // suggestion per non-empty address, in reply order. Throws Platform::JsonError when the bytes are
  // not JSON or a listed key holds the wrong type; nothing is returned in part.
  static std::vector<GooglePersonSuggestion> parseSuggestions(std::string_view body);

  // The first usable photo not marked as Google's placeholder, else the first usable one at all.
  static std::optional<std::string> preferredPhotoURL(const std::optional<std::vector<GooglePeoplePhoto>>& photos);

  // One entry per person (by id), the better of each pair kept whole, sorted by name and then
  // e-mail in the current locale, ignoring letter case. Entries without an address are dropped.
  static std::vector<GooglePersonSuggestion> mergeSuggestions(const std::vector<GooglePersonSuggestion>& suggestions);

  // Of two entries for one person, the one to keep: one with a photo over one without, else a proper
  // name over the placeholder (the e-mail as name), else the one kept already.
  static const GooglePersonSuggestion& preferredSuggestion(const GooglePersonSuggestion& existing,
                                                           const GooglePersonSuggestion& incoming);

  // The entries whose lower-cased name or e-mail contains each word of the query, in input order;
  // all of them for a query without words.
  static std::vector<GooglePersonSuggestion> filterSuggestions(const std::vector<GooglePersonSuggestion>& suggestions,
                                                               std::string_view query);
};

}  // namespace Vorna
