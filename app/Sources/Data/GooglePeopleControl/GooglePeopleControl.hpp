#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControlProvider.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleError.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeoplePhoto.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePersonSuggestion.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/OAuth/OAuthAuthorizer.hpp"

namespace Platform {
class HttpClient;
}

namespace Vorna {

// Finds people in the user's Google contacts: every connected account's contacts, domain
// directory and other contacts over the People API, all asked at once, each account with its own
// bearer token from the account manager (the key `googleAccountManager`). The pure steps that turn
// replies into one list of suggestions are static: they touch nothing. Reached through the key
// `googlePeopleControl`.
class GooglePeopleControl {
 public:
  using SearchPeopleHandler = std::function<Platform::Async<std::vector<GooglePersonSuggestion>>(
      std::string preferredAccountEmail, std::string query, int limit)>;
  using FetchAvatarURLsHandler = std::function<Platform::Async<std::map<std::string, std::optional<std::string>>>(
      std::string accountEmail, std::vector<std::string> emails)>;
  using FetchPeopleProfilesHandler = std::function<Platform::Async<std::map<std::string, GooglePersonSuggestion>>(
      std::string preferredAccountEmail, std::vector<std::string> emails)>;
  // Stand-ins for the operations (previews, tests of callers); set ones replace the operation.
  struct Handlers {
    SearchPeopleHandler searchPeople;
    FetchAvatarURLsHandler fetchAvatarURLs;  // no operation asks it
    FetchPeopleProfilesHandler fetchPeopleProfiles;
  };

  // What one account's searches found: their suggestions, their errors, and whether any answered.
  struct AccountSearchResult {
    std::vector<GooglePersonSuggestion> suggestions;
    std::vector<GooglePeopleError> errors;
    bool succeeded = false;
  };

  // The program's control: its own client, the People API address of the Google settings read at
  // each search (no request while Google is not set up).
  GooglePeopleControl();
  // A control on `http`, which must outlive it, for the People API at `baseURL`.
  GooglePeopleControl(Platform::HttpClient& http, std::string baseURL);
  // A control whose set handlers answer in place of the operations.
  explicit GooglePeopleControl(Handlers handlers);
  ~GooglePeopleControl();
  GooglePeopleControl(const GooglePeopleControl&) = delete;
  GooglePeopleControl& operator=(const GooglePeopleControl&) = delete;

  // At most `limit` people of every connected account (the preferred one asked first, even when
  // none is stored under it) whose name or e-mail contains each word of the query, sorted as
  // mergeSuggestions sorts; none for a blank query, without reading the accounts. Succeeds when
  // any one search of any account answered; otherwise throws the representative GooglePeopleError
  // (accountNotFound when there is no account to ask).
  [[nodiscard]] Platform::Async<std::vector<GooglePersonSuggestion>> searchPeople(std::string preferredAccountEmail,
                                                                                 std::string query, int limit);
  // The person found for each address (normalised, blank ones dropped, each once), keyed by the
  // normalised address; one searchPeople each, all at once. Never throws: a failed or empty look-up
  // leaves its address out.
  [[nodiscard]] Platform::Async<std::map<std::string, GooglePersonSuggestion>> fetchPeopleProfiles(
      std::string preferredAccountEmail, std::vector<std::string> emails);

  // The contacts, directory and other-contacts searches of one account, all at once; never
  // throws. Before the account's first search in this control, one empty search each goes to its
  // contacts and other contacts, answers ignored: Google's contact cache answers nothing until it
  // has been asked (a search that meets a warm-up in progress waits for it).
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

  // The limit of each look-up of fetchPeopleProfiles.
  static constexpr int profileLookupLimit = 5;

 private:
  // What the searches share; held by every search in flight, so none outlives it.
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace Vorna
