#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/Base/Json.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/URLComponents.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Http/HttpRequest.hpp"
#include "platform/Http/HttpURL.hpp"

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

constexpr std::string_view contactsPath = "/v1/people:searchContacts";
constexpr std::string_view otherContactsPath = "/v1/otherContacts:search";
constexpr std::string_view directoryPath = "/v1/people:searchDirectoryPeople";
constexpr std::string_view readMask = "names,emailAddresses,photos";
constexpr std::string_view directorySources[] = {"DIRECTORY_SOURCE_TYPE_DOMAIN_PROFILE",
                                                 "DIRECTORY_SOURCE_TYPE_DOMAIN_CONTACT"};
constexpr auto peopleTimeout = std::chrono::seconds(60);

std::string normalized(std::string_view email) {
  return Platform::Text::lowercased(Platform::Text::trimmingWhitespaceAndNewlines(email));
}

// Any failure of a search as the error it counts as: its own, or an unreadable answer.
GooglePeopleError normalizedPeopleError(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const GooglePeopleError& error) {
    return error;
  } catch (...) {
    return GooglePeopleError(GooglePeopleError::Code::invalidResponse);
  }
}

}  // namespace

struct GooglePeopleControl::Warmed {
  std::mutex mutex;
  std::set<std::string> emails;
};

GooglePeopleControl::GooglePeopleControl(Platform::HttpClient& http, std::string baseURL)
    : http_(http), baseURL_(std::move(baseURL)), warmed_(std::make_unique<Warmed>()) {}

GooglePeopleControl::~GooglePeopleControl() = default;

std::vector<std::string> GooglePeopleControl::orderedAccountEmails(std::string_view preferred,
                                                                  const std::vector<std::string>& stored) {
  const std::string preferredKey = normalized(preferred);
  std::vector<std::string> ordered;
  std::unordered_set<std::string> seen;
  std::vector<std::string_view> candidates{preferred};
  candidates.insert(candidates.end(), stored.begin(), stored.end());
  for (const std::string_view candidate : candidates) {
    std::string key = normalized(candidate);
    if (key.empty() || !seen.insert(key).second) continue;
    if (key == preferredKey) {
      ordered.insert(ordered.begin(), std::string(candidate));
    } else {
      ordered.emplace_back(candidate);
    }
  }
  return ordered;
}

std::optional<GooglePeopleError> GooglePeopleControl::representativeError(const std::vector<GooglePeopleError>& errors) {
  if (errors.empty()) return std::nullopt;
  for (const auto code : {GooglePeopleError::Code::missingScope, GooglePeopleError::Code::unauthorized}) {
    if (std::ranges::any_of(errors, [code](const GooglePeopleError& error) { return error.code() == code; })) {
      return GooglePeopleError(code);
    }
  }
  return errors.front();
}

bool GooglePeopleControl::allowsAlternateRequest(const GooglePeopleError& error) {
  if (error.code() != GooglePeopleError::Code::requestFailed) return false;
  const int status = error.statusCode();
  return status == 400 || status == 404 || status == 405 || status == 415;
}

std::string GooglePeopleControl::searchURL(std::string_view path, std::string_view query, int limit,
                                           std::string_view sourcesName) const {
  std::vector<Platform::HttpURL::QueryItem> items{
      {"query", std::string(query)}, {"readMask", std::string(readMask)}, {"pageSize", std::to_string(limit)}};
  if (!sourcesName.empty()) {
    for (const std::string_view source : directorySources) items.emplace_back(sourcesName, source);
  }
  return Platform::HttpURL::withQuery(baseURL_ + std::string(path), items);
}

Platform::Async<std::string> GooglePeopleControl::authorizedRequest(Platform::OAuthAuthorizer authorizer, std::string url,
                                                                    std::string method) const {
  Platform::HttpRequest request = Platform::HttpRequest::get(std::move(url));
  request.method = std::move(method);
  request.header("Accept", "application/json");
  request.totalTimeout = peopleTimeout;
  authorizer.authorize(request);
  const Platform::HttpResponse response = co_await http_.send(std::move(request));
  if (auto error = GooglePeopleError::forReply(response.status, response.body)) throw *error;
  co_return response.body;
}

Platform::Async<std::string> GooglePeopleControl::sendPeopleRequest(Platform::OAuthAuthorizer authorizer, std::string url,
                                                                    std::optional<std::string> fallbackURL) const {
  std::exception_ptr failure;
  try {
    co_return co_await authorizedRequest(authorizer, url, "GET");
  } catch (...) {
    failure = std::current_exception();
  }
  GooglePeopleError error = normalizedPeopleError(failure);
  if (!allowsAlternateRequest(error)) throw error;
  if (fallbackURL) {
    try {
      co_return co_await authorizedRequest(authorizer, *fallbackURL, "GET");
    } catch (...) {
      failure = std::current_exception();
    }
    error = normalizedPeopleError(failure);
    if (!allowsAlternateRequest(error)) throw error;
  }
  try {
    co_return co_await authorizedRequest(authorizer, url, "POST");
  } catch (...) {
    failure = std::current_exception();
  }
  throw normalizedPeopleError(failure);
}

Platform::Async<void> GooglePeopleControl::warmUp(std::string accountEmail, Platform::OAuthAuthorizer authorizer) const {
  {
    const std::lock_guard lock(warmed_->mutex);
    if (!warmed_->emails.insert(normalized(accountEmail)).second) co_return;
  }
  for (const std::string_view path : {contactsPath, otherContactsPath}) {
    try {
      (void)co_await authorizedRequest(authorizer, searchURL(path, "", 1), "GET");
    } catch (...) {
      // The answer only wakes Google's cache; the searches that follow report their own failures.
    }
  }
}

Platform::Async<GooglePeopleControl::AccountSearchResult> GooglePeopleControl::searchAccount(
    std::string accountEmail, Platform::OAuthAuthorizer authorizer, std::string query, int limit) {
  co_await warmUp(accountEmail, authorizer);
  AccountSearchResult result;
  const std::string trimmed = Platform::Text::trimmingWhitespaceAndNewlines(query);
  struct Search {
    std::string url;
    std::optional<std::string> fallback;
  };
  const Search searches[] = {
      {searchURL(contactsPath, trimmed, limit), std::nullopt},
      {searchURL(directoryPath, trimmed, limit, "sources[]"), searchURL(directoryPath, trimmed, limit, "sources")},
      {searchURL(otherContactsPath, trimmed, limit), std::nullopt},
  };
  for (const Search& search : searches) {
    std::exception_ptr failure;
    try {
      const std::string body = co_await sendPeopleRequest(authorizer, search.url, search.fallback);
      auto found = parseSuggestions(body);
      result.suggestions.insert(result.suggestions.end(), std::make_move_iterator(found.begin()),
                                std::make_move_iterator(found.end()));
      result.succeeded = true;
      continue;
    } catch (...) {
      failure = std::current_exception();
    }
    result.errors.push_back(normalizedPeopleError(failure));
  }
  co_return result;
}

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
