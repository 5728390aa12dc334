#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/Base/Json.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/URLComponents.hpp"

namespace Vorna {

namespace {

using Platform::Json;

// A person of a reply, as far as a suggestion needs it.
struct Person {
  std::optional<std::vector<Json>> names;
  std::optional<std::vector<Json>> emailAddresses;
  std::optional<std::vector<GooglePeoplePhoto>> photos;
};

// The listed string of each entry of a list of objects; entries without it are skipped.
std::vector<std::string> trimmedTexts(const std::optional<std::vector<Json>>& entries, std::string_view key) {
  std::vector<std::string> texts;
  if (!entries) return texts;
  for (const Json& entry : *entries) {
    if (const auto text = Platform::optional<std::string>(entry, key)) {
      texts.push_back(Platform::Text::trimmingWhitespaceAndNewlines(*text));
    }
  }
  return texts;
}

std::optional<std::vector<GooglePeoplePhoto>> readPhotos(const Json& person) {
  const auto entries = Platform::optional<std::vector<Json>>(person, "photos");
  if (!entries) return std::nullopt;
  std::vector<GooglePeoplePhoto> photos;
  photos.reserve(entries->size());
  for (const Json& entry : *entries) {
    photos.push_back({Platform::optional<bool>(entry, "default"), Platform::optional<std::string>(entry, "url")});
  }
  return photos;
}

// Reads every listed key, so that a wrong type anywhere refuses the reply as a whole.
Person readPerson(const Json& json) {
  Person person{Platform::optional<std::vector<Json>>(json, "names"),
                Platform::optional<std::vector<Json>>(json, "emailAddresses"), readPhotos(json)};
  for (const auto& [entries, key] : {std::pair{&person.names, "displayName"}, {&person.emailAddresses, "value"}}) {
    if (*entries) (void)trimmedTexts(*entries, key);
  }
  return person;
}

bool isUsableURL(const std::optional<std::string>& text) {
  return text && !text->empty() && Platform::URLComponents::parse(*text).has_value();
}

// The query's words: lower-cased and split at every Unicode white space character.
std::vector<std::string> words(std::string_view query) {
  const std::string text = Platform::Text::lowercased(Platform::Text::trimmingWhitespaceAndNewlines(query));
  std::vector<std::string> found;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t start = 0;
  std::int32_t offset = 0;
  while (offset < length) {
    const std::int32_t here = offset;
    UChar32 codePoint = 0;
    U8_NEXT(bytes, offset, length, codePoint);
    if (codePoint >= 0 && u_isUWhiteSpace(codePoint)) {
      if (here > start) found.emplace_back(text.substr(std::size_t(start), std::size_t(here - start)));
      start = offset;
    }
  }
  if (length > start) found.emplace_back(text.substr(std::size_t(start)));
  return found;
}

}  // namespace

std::vector<GooglePersonSuggestion> GooglePeopleControl::parseSuggestions(std::string_view body) {
  const Json reply = Platform::parseJson(body);
  Platform::requireObject(reply, "reply");
  std::vector<Person> persons;
  if (const auto results = Platform::optional<std::vector<Json>>(reply, "results")) {
    for (const Json& result : *results) {
      if (const auto person = Platform::optional<Json>(result, "person")) {
        Platform::requireObject(*person, "person");
        persons.push_back(readPerson(*person));
      }
    }
  }
  if (const auto people = Platform::optional<std::vector<Json>>(reply, "people")) {
    for (const Json& person : *people) persons.push_back(readPerson(person));
  }

  std::vector<GooglePersonSuggestion> suggestions;
  for (const Person& person : persons) {
    if (!person.emailAddresses) continue;
    const std::vector<std::string> names = trimmedTexts(person.names, "displayName");
    const auto name = std::ranges::find_if(names, [](const std::string& text) { return !text.empty(); });
    const std::optional<std::string> photo = preferredPhotoURL(person.photos);
    for (const std::string& address : trimmedTexts(person.emailAddresses, "value")) {
      if (address.empty()) continue;
      suggestions.push_back({name != names.end() ? *name : address, address, photo});
    }
  }
  return suggestions;
}

std::optional<std::string> GooglePeopleControl::preferredPhotoURL(const std::optional<std::vector<GooglePeoplePhoto>>& photos) {
  if (!photos) return std::nullopt;
  for (const GooglePeoplePhoto& photo : *photos) {
    if (photo.isDefault == false && isUsableURL(photo.urlString)) return photo.urlString;
  }
  for (const GooglePeoplePhoto& photo : *photos) {
    if (isUsableURL(photo.urlString)) return photo.urlString;
  }
  return std::nullopt;
}

std::vector<GooglePersonSuggestion> GooglePeopleControl::mergeSuggestions(const std::vector<GooglePersonSuggestion>& suggestions) {
  std::vector<GooglePersonSuggestion> merged;
  std::unordered_map<std::string, std::size_t> indexByID;
  for (const GooglePersonSuggestion& suggestion : suggestions) {
    std::string id = suggestion.id();
    if (id.empty()) continue;
    const auto [entry, added] = indexByID.try_emplace(std::move(id), merged.size());
    if (added) {
      merged.push_back(suggestion);
    } else {
      GooglePersonSuggestion& kept = merged[entry->second];
      kept = GooglePersonSuggestion(preferredSuggestion(kept, suggestion));
    }
  }
  std::ranges::stable_sort(merged, [](const GooglePersonSuggestion& a, const GooglePersonSuggestion& b) {
    const auto byName = Platform::Text::localizedCaseInsensitiveCompare(a.displayName, b.displayName);
    if (byName != 0) return byName < 0;
    return Platform::Text::localizedCaseInsensitiveCompare(a.email, b.email) < 0;
  });
  return merged;
}

const GooglePersonSuggestion& GooglePeopleControl::preferredSuggestion(const GooglePersonSuggestion& existing,
                                                                       const GooglePersonSuggestion& incoming) {
  if (!existing.photoURL && incoming.photoURL) return incoming;
  if (existing.displayName == existing.email && incoming.displayName != incoming.email) return incoming;
  return existing;
}

std::vector<GooglePersonSuggestion> GooglePeopleControl::filterSuggestions(
    const std::vector<GooglePersonSuggestion>& suggestions, std::string_view query) {
  const std::vector<std::string> queryWords = words(query);
  if (queryWords.empty()) return suggestions;
  std::vector<GooglePersonSuggestion> kept;
  for (const GooglePersonSuggestion& suggestion : suggestions) {
    const std::string name = Platform::Text::lowercased(suggestion.displayName);
    const std::string email = Platform::Text::lowercased(suggestion.email);
    const bool matches = std::ranges::all_of(queryWords, [&](const std::string& word) {
      return name.find(word) != std::string::npos || email.find(word) != std::string::npos;
    });
    if (matches) kept.push_back(suggestion);
  }
  return kept;
}

}  // namespace Vorna
