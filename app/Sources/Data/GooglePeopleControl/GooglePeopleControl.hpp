#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/GooglePeopleControl/GooglePeopleError.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeoplePhoto.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePersonSuggestion.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/OAuth/OAuthAuthorizer.hpp"

namespace Platform {
class HttpClient;
}

namespace Vorna {

// Finds people in the user's Google contacts: each account's contacts, domain directory and other
// contacts, over the People API at `baseURL`, with the account's bearer token given per call. The
// pure steps that turn replies into one list of suggestions are static: they touch nothing.
class GooglePeopleControl {
 public:
  // What one account's searches found: their suggestions, their errors, and whether any answered.
  struct AccountSearchResult {
    std::vector<GooglePersonSuggestion> suggestions;
    std::vector<GooglePeopleError> errors;
    bool succeeded = false;
  };

  // The client must outlive the control.
  GooglePeopleControl(Platform::HttpClient& http, std::string baseURL);
  ~GooglePeopleControl();
  GooglePeopleControl(const GooglePeopleControl&) = delete;
  GooglePeopleControl& operator=(const GooglePeopleControl&) = delete;

  // The contacts, directory and other-contacts searches of one account; never throws. Before the
  // account's first search in this control, one empty search each goes to its contacts and other
  // contacts, answers ignored: Google's contact cache answers nothing until it has been asked.
  [[nodiscard]] Platform::Async<AccountSearchResult> searchAccount(std::string accountEmail,
                                                                   Platform::OAuthAuthorizer authorizer,
                                                                   std::string query, int limit);

  // One People API request with the account's token; the body of a 2xx answer, else the
  // GooglePeopleError the answer names. Transport errors pass on unchanged.
  [[nodiscard]] Platform::Async<std::string> authorizedRequest(Platform::OAuthAuthorizer authorizer, std::string url,
                                                               std::string method) const;

  // The accounts to ask, in order: the preferred one first (even when none is stored under it),
  // then the stored ones in their order, each normalised address once, as written.
  static std::vector<std::string> orderedAccountEmails(std::string_view preferred, const std::vector<std::string>& stored);
  // The error a search that found nothing reports: a missing scope over bad credentials over the
  // first error recorded.
  static std::optional<GooglePeopleError> representativeError(const std::vector<GooglePeopleError>& errors);
  // Whether a refusal may be asked again in the other form (400, 404, 405 and 415).
  static bool allowsAlternateRequest(const GooglePeopleError& error);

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

 private:
  struct Warmed;

  std::string searchURL(std::string_view path, std::string_view query, int limit, std::string_view sourcesName = {}) const;
  Platform::Async<std::string> sendPeopleRequest(Platform::OAuthAuthorizer authorizer, std::string url,
                                                 std::optional<std::string> fallbackURL) const;
  Platform::Async<void> warmUp(std::string accountEmail, Platform::OAuthAuthorizer authorizer) const;

  Platform::HttpClient& http_;
  std::string baseURL_;
  std::unique_ptr<Warmed> warmed_;
};

}  // namespace Vorna
