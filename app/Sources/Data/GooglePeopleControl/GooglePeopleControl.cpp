/*
 * Searches people over Google's People API in the user's accounts and turns the replies into one
 * list of suggestions. A search orders the accounts, gets a token for each, warms the account up,
 * then asks the contacts, the directory and the other contacts; the answers are merged by id,
 * filtered by the query's words and cut to the limit. Failures travel as values beside the
 * suggestions, and one is thrown only when no search succeeded. Profile lookups run the same
 * search with an address as the query. Searches share Core, whose mutex guards the HTTP client and
 * the warm-ups.
 */
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/Models/GoogleServiceSettings.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/URLComponents.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Waiter.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Http/HttpRequest.hpp"
#include "platform/Http/HttpURL.hpp"

namespace Vorna {

namespace {

using Platform::Json;

// A person of a reply, as far as a suggestion needs it.
struct Person {
  // In all three fields nullopt means that the reply had no such list, which is not an error; an
  // entry's own keys are read later.
  std::optional<std::vector<Json>> names;
  std::optional<std::vector<Json>> emailAddresses;
  std::optional<std::vector<GooglePeoplePhoto>> photos;
};

// The listed string of each entry of a list of objects; entries without it are skipped.
std::vector<std::string> trimmedTexts(const std::optional<std::vector<Json>>& entries, std::string_view key) {
  // A text that is blank after trimming stays in the list as an empty string, so callers have to
  // skip it themselves.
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
  // The texts are thrown away here; the call is made for the exception a wrong type raises.
  // Without it a malformed name would go unnoticed in a person who has no addresses, since
  // parseSuggestions skips that person before reading names.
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
  // Splitting "Ann  Lee" with two spaces: the first space ends "ann" and moves start to 4, the
  // second is met at offset 4, equal to start, so no empty word is added, and the rest from 5
  // gives "lee".
  const std::string text = Platform::Text::lowercased(Platform::Text::trimmingWhitespaceAndNewlines(query));
  std::vector<std::string> found;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t start = 0;
  std::int32_t offset = 0;
  while (offset < length) {
    const std::int32_t here = offset;
    UChar32 codePoint = 0;
    // U8_NEXT moves offset past the whole code point and gives a negative value for malformed
    // bytes, which therefore count as part of a word and never as a separator.
    U8_NEXT(bytes, offset, length, codePoint);
    if (codePoint >= 0 && u_isUWhiteSpace(codePoint)) {
      if (here > start) found.emplace_back(text.substr(std::size_t(start), std::size_t(here - start)));
      start = offset;
    }
  }
  // The last word has no white space after it to end it, so it is added here.
  if (length > start) found.emplace_back(text.substr(std::size_t(start)));
  return found;
}

constexpr std::string_view contactsPath = "/v1/people:searchContacts";
constexpr std::string_view otherContactsPath = "/v1/otherContacts:search";
constexpr std::string_view directoryPath = "/v1/people:searchDirectoryPeople";
// These are the fields that readPerson reads; a further field has to be named here too, or the
// replies will not carry it.
constexpr std::string_view readMask = "names,emailAddresses,photos";
constexpr std::string_view directorySources[] = {"DIRECTORY_SOURCE_TYPE_DOMAIN_PROFILE",
                                                 "DIRECTORY_SOURCE_TYPE_DOMAIN_CONTACT"};
// The limit holds for one request, not for a search: a directory search that goes through its GET,
// its fallback and its POST can take up to 180 seconds.
constexpr auto peopleTimeout = std::chrono::seconds(60);

// The one form in which addresses are compared: it keys the warm-ups, the account order and the
// looked-up profiles, so a change here changes what counts as the same account in all three.
std::string normalized(std::string_view email) {
  return Platform::Text::lowercased(Platform::Text::trimmingWhitespaceAndNewlines(email));
}

// Any failure of a search as the error it counts as: its own, bad credentials for anything the
// account manager refused, or an unreadable answer.
GooglePeopleError normalizedPeopleError(const std::exception_ptr& failure) {
  // Rethrowing is how the stored exception's type is found out. A cancellation would end up in the
  // last branch as an unreadable answer, so callers test for it before they come here.
  try {
    std::rethrow_exception(failure);
  } catch (const GooglePeopleError& error) {
    return error;
  } catch (const GoogleAccountError&) {
    return GooglePeopleError(GooglePeopleError::Code::unauthorized);
  } catch (...) {
    return GooglePeopleError(GooglePeopleError::Code::invalidResponse);
  }
}

// One search's outcome, so that a failure never travels as an exception through the task group
// (where it could not be told from the cancellation of the search as a whole).
struct SearchOutcome {
  // Empty when error is set; empty without an error means that the search worked and found nobody.
  std::vector<GooglePersonSuggestion> suggestions;
  std::optional<GooglePeopleError> error;
};

}  // namespace

// Coroutines take Core as a shared_ptr by value, so a running request keeps the client, the mutex
// and the warm-ups alive even after its GooglePeopleControl is gone.
struct GooglePeopleControl::Core {
  // The warm-up of one account: done once; searches that meet it running wait for it.
  struct WarmUp {
    bool done = false;
    // Filled only while done is false, and emptied in the same locked step that sets done, so no
    // search is parked after the wake-up.
    std::vector<std::shared_ptr<Platform::Waiter>> waiting;
  };

  std::unique_ptr<Platform::HttpClient> ownHttp;  // made on first use: a client is a thread
  // Either the client lent to the constructor, which Core does not own, or a pointer to ownHttp.
  Platform::HttpClient* http = nullptr;
  std::optional<std::string> baseURL;  // none: the settings' at each search
  Handlers handlers;
  // Guards http, ownHttp and warmUps. It is never held across a co_await, where it would block
  // other threads for a whole request and might be released on the wrong one.
  std::mutex mutex;
  std::map<std::string, WarmUp> warmUps;  // by normalised e-mail

  Platform::HttpClient& client() {
    // Two first searches may arrive together; the lock lets just one of them create the client.
    // The reference stays valid after unlocking because the client is not replaced once set.
    const std::lock_guard lock(mutex);
    if (!http) {
      ownHttp = std::make_unique<Platform::HttpClient>();
      http = ownHttp.get();
    }
    return *http;
  }

  std::string peopleBaseURL() const { return baseURL ? *baseURL : GoogleServiceSettings::current().peopleAPIBaseURL; }
  // Whether requests may go out: always for a given address; with the settings' only while Google
  // is set up, so that no token goes where the settings refuse it.
  bool canSend() const { return baseURL.has_value() || GoogleServiceSettings::current().isConfigured(); }

  static std::string searchURL(const std::string& base, std::string_view path, std::string_view query, int limit,
                               std::string_view sourcesName = {}) {
    std::vector<Platform::HttpURL::QueryItem> items{
        {"query", std::string(query)}, {"readMask", std::string(readMask)}, {"pageSize", std::to_string(limit)}};
    // Only the directory search passes a name. The parameter is then repeated, once for each of
    // the two sources, instead of carrying a joined list.
    if (!sourcesName.empty()) {
      for (const std::string_view source : directorySources) items.emplace_back(sourcesName, source);
    }
    return Platform::HttpURL::withQuery(base + std::string(path), items);
  }

  static Platform::Async<std::string> request(std::shared_ptr<Core> core, Platform::OAuthAuthorizer authorizer,
                                              std::string url, std::string method) {
    Platform::HttpRequest request = Platform::HttpRequest::get(std::move(url));
    request.method = std::move(method);
    request.header("Accept", "application/json");
    request.totalTimeout = peopleTimeout;
    authorizer.authorize(request);
    const Platform::HttpResponse response = co_await core->client().send(std::move(request));
    // An error status becomes an exception here, so whoever gets a body can go straight to parsing
    // it.
    if (auto error = GooglePeopleError::forReply(response.status, response.body)) throw *error;
    co_return response.body;
  }

  // GET; a refusal that allows it is asked again as GET of the fallback, then as POST.
  static Platform::Async<std::string> sendPeopleRequest(std::shared_ptr<Core> core, Platform::OAuthAuthorizer authorizer,
                                                        std::string url, std::optional<std::string> fallbackURL) {
    // C++ does not allow co_await inside a catch handler, so each failure is kept and the next
    // attempt starts after the block. The other coroutines here store their failures for the same
    // reason.
    std::exception_ptr failure;
    try {
      co_return co_await request(core, authorizer, url, "GET");
    } catch (...) {
      failure = std::current_exception();
    }
    if (Platform::isCancellation(failure)) std::rethrow_exception(failure);
    GooglePeopleError error = normalizedPeopleError(failure);
    // A failure that another form of the request could not cure ends the search now: status 405
    // goes on to the next attempt, status 500 is thrown at once.
    if (!allowsAlternateRequest(error)) throw error;
    if (fallbackURL) {
      try {
        co_return co_await request(core, authorizer, *fallbackURL, "GET");
      } catch (...) {
        failure = std::current_exception();
      }
      if (Platform::isCancellation(failure)) std::rethrow_exception(failure);
      error = normalizedPeopleError(failure);
      if (!allowsAlternateRequest(error)) throw error;
    }
    try {
      // The POST goes to the first URL again, not to the fallback.
      co_return co_await request(core, authorizer, url, "POST");
    } catch (...) {
      failure = std::current_exception();
    }
    if (Platform::isCancellation(failure)) std::rethrow_exception(failure);
    throw normalizedPeopleError(failure);
  }

  static Platform::Async<SearchOutcome> search(std::shared_ptr<Core> core, Platform::OAuthAuthorizer authorizer,
                                               std::string url, std::optional<std::string> fallbackURL) {
    std::exception_ptr failure;
    try {
      const std::string body = co_await sendPeopleRequest(core, authorizer, std::move(url), std::move(fallbackURL));
      // Parsing happens inside the try, so an unreadable body becomes this search's error and
      // leaves the account's other searches alone.
      co_return SearchOutcome{parseSuggestions(body), std::nullopt};
    } catch (...) {
      failure = std::current_exception();
    }
    if (Platform::isCancellation(failure)) std::rethrow_exception(failure);
    co_return SearchOutcome{{}, normalizedPeopleError(failure)};
  }

  static Platform::Async<void> warmUp(std::shared_ptr<Core> core, std::string accountEmail,
                                      Platform::OAuthAuthorizer authorizer, std::string base) {
    const std::string key = normalized(accountEmail);
    std::shared_ptr<Platform::Waiter> waiter;
    {
      const std::lock_guard lock(core->mutex);
      // Looking up and inserting are one step under the lock: the caller that creates the entry
      // runs the warm-up, and a later one finds it either done or still running.
      const auto [entry, first] = core->warmUps.try_emplace(key);
      if (entry->second.done) co_return;
      if (!first) {
        waiter = std::make_shared<Platform::Waiter>();
        // Queued under the same lock that saw done as false; otherwise the warm-up could finish in
        // between and this waiter would never be woken.
        entry->second.waiting.push_back(waiter);
      }
    }
    if (waiter) {
      (void)co_await waiter->wait();
      co_return;
    }
    // An empty query with a page size of 1 for each of the two contact searches; the directory is
    // not warmed up. They run one after the other, so the first search of an account may wait up
    // to 120 seconds.
    for (const std::string_view path : {contactsPath, otherContactsPath}) {
      try {
        (void)co_await request(core, authorizer, searchURL(base, path, "", 1), "GET");
      } catch (...) {
        // The answer only wakes Google's cache; the searches that follow report their own failures
        // (a cancelled one included), so the searches waiting for this go on whatever it met.
      }
    }
    std::vector<std::shared_ptr<Platform::Waiter>> waiting;
    {
      const std::lock_guard lock(core->mutex);
      // Looked up again because the lock was released meanwhile; entries are never erased, so this
      // finds the one inserted above. Done is set after failed requests as well, which makes the
      // warm-up a single try per account and Core.
      auto& entry = core->warmUps[key];
      entry.done = true;
      waiting.swap(entry.waiting);
    }
    // Woken outside the lock, so that whatever a wake sets going can take the mutex itself.
    for (const auto& parked : waiting) parked->wake();
  }

  static Platform::Async<AccountSearchResult> searchAccount(std::shared_ptr<Core> core, std::string accountEmail,
                                                            Platform::OAuthAuthorizer authorizer, std::string query,
                                                            int limit) {
    // Read once, so that the warm-up and all three searches go to the same server even if the
    // settings change meanwhile.
    const std::string base = core->peopleBaseURL();
    co_await warmUp(core, accountEmail, authorizer, base);
    const std::string trimmed = Platform::Text::trimmingWhitespaceAndNewlines(query);
    Platform::TaskGroup<SearchOutcome> group;
    group.add(search(core, authorizer, searchURL(base, contactsPath, trimmed, limit), std::nullopt));
    // The directory is asked with "sources[]" first; if that is refused as a malformed request,
    // the fallback sends the same search with the parameter named "sources".
    group.add(search(core, authorizer, searchURL(base, directoryPath, trimmed, limit, "sources[]"),
                     searchURL(base, directoryPath, trimmed, limit, "sources")));
    group.add(search(core, authorizer, searchURL(base, otherContactsPath, trimmed, limit), std::nullopt));
    AccountSearchResult result;
    while (auto outcome = co_await group.next()) {
      // One failed search does not spoil the others: with the directory refused and both contact
      // searches answered, the result holds one error, succeeded is true and the found people are
      // kept.
      if (outcome->error) {
        result.errors.push_back(*outcome->error);
        continue;
      }
      result.succeeded = true;
      result.suggestions.insert(result.suggestions.end(), std::make_move_iterator(outcome->suggestions.begin()),
                                std::make_move_iterator(outcome->suggestions.end()));
    }
    co_return result;
  }

  // One account of a search across accounts: its token from the account manager, then its three
  // searches. An account the manager cannot give a token fails each search as unauthorized.
  static Platform::Async<AccountSearchResult> searchStoredAccount(std::shared_ptr<Core> core,
                                                                  std::shared_ptr<GoogleAccountManager> manager,
                                                                  std::string accountEmail, std::string query, int limit) {
    std::exception_ptr failure;
    try {
      // Caught a few lines below, so a program that is not set up reports three unauthorized
      // searches and never asks for a token.
      if (!core->canSend()) throw GoogleAccountError(GoogleAccountError::Case::configurationError);
      // The address is passed as a copy here because the search below still needs it, and only
      // there is it moved.
      auto asking = manager->getValidAccount(accountEmail);
      const GoogleAccount account = co_await std::move(asking);
      auto searching = searchAccount(core, std::move(accountEmail), Platform::OAuthAuthorizer(account.accessToken),
                                     std::move(query), limit);
      co_return co_await std::move(searching);
    } catch (...) {
      failure = std::current_exception();
    }
    if (Platform::isCancellation(failure)) std::rethrow_exception(failure);
    const GooglePeopleError refused(GooglePeopleError::Code::unauthorized);
    co_return AccountSearchResult{{}, {refused, refused, refused}, false};
  }

  static Platform::Async<std::vector<GooglePersonSuggestion>> searchPeople(std::shared_ptr<Core> core,
                                                                           std::string preferredAccountEmail,
                                                                           std::string query, int limit) {
    // An installed handler replaces the whole search: it gets the query untrimmed, and no account
    // is loaded.
    if (core->handlers.searchPeople) {
      co_return co_await core->handlers.searchPeople(std::move(preferredAccountEmail), std::move(query), limit);
    }
    const std::string trimmed = Platform::Text::trimmingWhitespaceAndNewlines(query);
    // A blank query is answered with an empty list before any account is loaded or any request
    // sent.
    if (trimmed.empty()) co_return std::vector<GooglePersonSuggestion>{};

    std::vector<GooglePeopleError> errors;
    std::vector<std::string> stored;
    const auto manager = Platform::Dependency<GoogleAccountManagerKey>{}();
    std::exception_ptr failure;
    try {
      auto loading = manager->loadAccounts();
      const std::vector<GoogleAccount> accounts = co_await std::move(loading);
      for (const GoogleAccount& account : accounts) stored.push_back(account.email);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      if (Platform::isCancellation(failure)) std::rethrow_exception(failure);
      // Failing to load the accounts is only noted, because the preferred account may still be
      // searched; the error counts if no search succeeds.
      errors.push_back(normalizedPeopleError(failure));
    }
    // The preferred address is a candidate even if it is not among the stored accounts, so this
    // list is empty only when that address is blank and no usable one is stored.
    const std::vector<std::string> emails = orderedAccountEmails(preferredAccountEmail, stored);
    if (emails.empty()) throw GooglePeopleError(GooglePeopleError::Code::accountNotFound);

    Platform::TaskGroup<AccountSearchResult> group;
    // Each account brings three searches, so two accounts make six, besides their warm-ups.
    for (const std::string& email : emails) group.add(searchStoredAccount(core, manager, email, trimmed, limit));
    std::vector<GooglePersonSuggestion> found;
    bool anySucceeded = false;
    while (auto result = co_await group.next()) {
      found.insert(found.end(), std::make_move_iterator(result->suggestions.begin()),
                   std::make_move_iterator(result->suggestions.end()));
      errors.insert(errors.end(), result->errors.begin(), result->errors.end());
      anySucceeded = anySucceeded || result->succeeded;
    }
    // The cut comes last so that the limit counts distinct, matching people. With a limit of 5,
    // one account's three searches ask for up to 15 people, among whom the same address may appear
    // three times.
    std::vector<GooglePersonSuggestion> kept = filterSuggestions(mergeSuggestions(found), trimmed);
    // Without the max, a limit of -1 would turn into the largest size_t and nothing would be cut;
    // with it, zero and negative limits give an empty list.
    if (kept.size() > static_cast<std::size_t>(std::max(limit, 0))) {
      kept.resize(static_cast<std::size_t>(std::max(limit, 0)));
      co_return kept;
    }
    // Finding nobody is an answer, not a failure: if one of six searches succeeds with no match
    // and five fail, the caller gets an empty list and no error.
    if (anySucceeded) co_return kept;
    throw representativeError(errors).value_or(GooglePeopleError(GooglePeopleError::Code::invalidResponse));
  }

  static Platform::Async<std::optional<std::pair<std::string, GooglePersonSuggestion>>> lookUp(
      std::shared_ptr<Core> core, std::string preferredAccountEmail, std::string email) {
    std::optional<std::pair<std::string, GooglePersonSuggestion>> match;
    std::exception_ptr failure;
    try {
      auto searching = searchPeople(core, std::move(preferredAccountEmail), email, profileLookupLimit);
      const auto found = co_await std::move(searching);
      // The filter matches parts of words, so a search for one address may also keep longer ones
      // that contain it. Only a suggestion whose id() equals the address counts; the address has
      // to be normalised already, as fetchPeopleProfiles does.
      const auto person = std::ranges::find_if(found, [&](const GooglePersonSuggestion& s) { return s.id() == email; });
      if (person != found.end()) match.emplace(email, *person);
    } catch (...) {
      failure = std::current_exception();
    }
    if (Platform::isCancellation(failure)) std::rethrow_exception(failure);
    // Any failure but a cancellation ends as no match, so one failed lookup does not cost the
    // caller the other profiles.
    co_return match;
  }
};

GooglePeopleControl::GooglePeopleControl() : core_(std::make_shared<Core>()) {}

// The client is borrowed and has to outlive this object and every request still running through
// its Core. The given address also makes canSend true whatever the settings say.
GooglePeopleControl::GooglePeopleControl(Platform::HttpClient& http, std::string baseURL)
    : core_(std::make_shared<Core>()) {
  core_->http = &http;
  core_->baseURL = std::move(baseURL);
}

// Handlers stand in only for the methods that look for them; authorizedRequest and searchAccount
// go to Core directly and still send real requests.
GooglePeopleControl::GooglePeopleControl(Handlers handlers) : GooglePeopleControl() {
  core_->handlers = std::move(handlers);
}

GooglePeopleControl::~GooglePeopleControl() = default;

GooglePeopleControlProvider::Value GooglePeopleControlProvider::liveValue() {
  // One control for the process, so its HTTP client and the finished warm-ups are shared by all
  // who read the dependency.
  static const auto control = std::make_shared<GooglePeopleControl>();
  return control;
}

// Each call makes a new control whose handlers answer with empty results, so these three calls
// need neither an account nor the network.
GooglePeopleControlProvider::Value GooglePeopleControlProvider::testValue() {
  return std::make_shared<GooglePeopleControl>(GooglePeopleControl::Handlers{
      .searchPeople = [](std::string, std::string, int) -> Platform::Async<std::vector<GooglePersonSuggestion>> {
        co_return std::vector<GooglePersonSuggestion>{};
      },
      .fetchAvatarURLs = [](std::string, std::vector<std::string>)
          -> Platform::Async<std::map<std::string, std::optional<std::string>>> {
        co_return std::map<std::string, std::optional<std::string>>{};
      },
      .fetchPeopleProfiles = [](std::string, std::vector<std::string>)
          -> Platform::Async<std::map<std::string, GooglePersonSuggestion>> {
        co_return std::map<std::string, GooglePersonSuggestion>{};
      },
  });
}

Platform::Async<std::vector<GooglePersonSuggestion>> GooglePeopleControl::searchPeople(std::string preferredAccountEmail,
                                                                                      std::string query, int limit) {
  // This is no coroutine itself: it hands core_ on by value, and the running search does not
  // depend on this object.
  return Core::searchPeople(core_, std::move(preferredAccountEmail), std::move(query), limit);
}

Platform::Async<std::map<std::string, GooglePersonSuggestion>> GooglePeopleControl::fetchPeopleProfiles(
    std::string preferredAccountEmail, std::vector<std::string> emails) {
  // From here on the coroutine uses this copy and no member, so it does not need the object while
  // it waits.
  const auto core = core_;
  if (core->handlers.fetchPeopleProfiles) {
    co_return co_await core->handlers.fetchPeopleProfiles(std::move(preferredAccountEmail), std::move(emails));
  }
  // Addresses that differ only in case or in surrounding white space share one lookup. The result
  // is keyed by the normalised form, so callers must look profiles up by that.
  std::set<std::string> wanted;
  for (const std::string& email : emails) {
    if (std::string key = normalized(email); !key.empty()) wanted.insert(std::move(key));
  }
  std::map<std::string, GooglePersonSuggestion> profiles;
  if (wanted.empty()) co_return profiles;
  Platform::TaskGroup<std::optional<std::pair<std::string, GooglePersonSuggestion>>> group;
  for (const std::string& email : wanted) group.add(Core::lookUp(core, preferredAccountEmail, email));
  while (auto match = co_await group.next()) {
    if (*match) profiles.insert(std::move(**match));
  }
  co_return profiles;
}

// Gives the accounts without duplicates or blanks, the preferred one first and the others in
// stored order. With "b" preferred and "a", "B", "c" stored, the candidates are b, a, B, c; "B"
// has a key already seen, which leaves b, a, c. The kept spelling is that of the first occurrence.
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

// Chooses by rank and not by order: requestFailed, unauthorized, missingScope gives missingScope.
// The two ranked errors are built anew from their code alone, while any other is returned whole,
// as the first in the list.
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
  // Bad request, not found, method not allowed and unsupported media type: refusals of the
  // request's form, which another parameter name or method may get past.
  return status == 400 || status == 404 || status == 405 || status == 415;
}

// A single request with no fallback and no retry; an error status is thrown as a
// GooglePeopleError.
Platform::Async<std::string> GooglePeopleControl::authorizedRequest(Platform::OAuthAuthorizer authorizer, std::string url,
                                                                    std::string method) const {
  return Core::request(core_, std::move(authorizer), std::move(url), std::move(method));
}

Platform::Async<GooglePeopleControl::AccountSearchResult> GooglePeopleControl::searchAccount(
    std::string accountEmail, Platform::OAuthAuthorizer authorizer, std::string query, int limit) {
  return Core::searchAccount(core_, std::move(accountEmail), std::move(authorizer), std::move(query), limit);
}

// Replies come in two shapes, people wrapped in "results" or listed directly under "people", and
// both are read whichever search asked. Everyone is read before the first suggestion is made, so a
// malformed person refuses the whole reply. Malformed JSON throws, which search turns into an
// invalidResponse outcome.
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
      // Each address becomes its own suggestion: a person with two addresses gives two, with the
      // same name and photo. Without a name the address stands in for it, which is how
      // preferredSuggestion recognises a nameless entry.
      suggestions.push_back({name != names.end() ? *name : address, address, photo});
    }
  }
  return suggestions;
}

std::optional<std::string> GooglePeopleControl::preferredPhotoURL(const std::optional<std::vector<GooglePeoplePhoto>>& photos) {
  if (!photos) return std::nullopt;
  for (const GooglePeoplePhoto& photo : *photos) {
    // The flag is optional, and a missing one does not equal false, so only photos expressly
    // marked as not default are taken in this round. The second round takes the first usable URL
    // of any photo.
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
    // The size before the insertion is the index the new suggestion is about to get. These indexes
    // hold only until the sort below.
    const auto [entry, added] = indexByID.try_emplace(std::move(id), merged.size());
    if (added) {
      merged.push_back(suggestion);
    } else {
      GooglePersonSuggestion& kept = merged[entry->second];
      // The chosen reference may be kept itself, so a copy is made before assigning.
      kept = GooglePersonSuggestion(preferredSuggestion(kept, suggestion));
    }
  }
  // Equal names are ordered by address; if those compare equal too, the stable sort leaves them in
  // the order they were first seen.
  std::ranges::stable_sort(merged, [](const GooglePersonSuggestion& a, const GooglePersonSuggestion& b) {
    const auto byName = Platform::Text::localizedCaseInsensitiveCompare(a.displayName, b.displayName);
    if (byName != 0) return byName < 0;
    return Platform::Text::localizedCaseInsensitiveCompare(a.email, b.email) < 0;
  });
  return merged;
}

const GooglePersonSuggestion& GooglePeopleControl::preferredSuggestion(const GooglePersonSuggestion& existing,
                                                                       const GooglePersonSuggestion& incoming) {
  // A photo outweighs a name: an incoming entry with a photo replaces one without, even if only
  // the existing one has a real name. On a tie the existing entry stays.
  if (!existing.photoURL && incoming.photoURL) return incoming;
  if (existing.displayName == existing.email && incoming.displayName != incoming.email) return incoming;
  return existing;
}

std::vector<GooglePersonSuggestion> GooglePeopleControl::filterSuggestions(
    const std::vector<GooglePersonSuggestion>& suggestions, std::string_view query) {
  const std::vector<std::string> queryWords = words(query);
  // A query without words filters nothing and returns the list as it is.
  if (queryWords.empty()) return suggestions;
  std::vector<GooglePersonSuggestion> kept;
  for (const GooglePersonSuggestion& suggestion : suggestions) {
    const std::string name = Platform::Text::lowercased(suggestion.displayName);
    const std::string email = Platform::Text::lowercased(suggestion.email);
    // Every word has to occur, but each may do so in either text and anywhere within it: "ann
    // corp" matches a name containing "ann" with an address containing "corp".
    const bool matches = std::ranges::all_of(queryWords, [&](const std::string& word) {
      return name.find(word) != std::string::npos || email.find(word) != std::string::npos;
    });
    if (matches) kept.push_back(suggestion);
  }
  return kept;
}

GooglePeopleControlProvider::Value GooglePeopleControlProvider::previewValue() { return testValue(); }

}  // namespace Vorna
