/*
 * Keeps seeded people in memory and answers the three search methods over them. answer takes the
 * lock, picks the method by the single path segment and checks the scopes; State::search then
 * validates the parameters, collects matching entries and turns them into JSON through personJson.
 * The seeding calls and answer share one State behind one mutex, and State's own functions take no
 * lock, so they rely on the caller holding it.
 */
#include "platform/GoogleTestServer/GoogleTestPeopleService.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/Base/Json.hpp"
#include "platform/GoogleTestServer/GoogleTestReply.hpp"
#include "platform/GoogleTestServer/GoogleTestScopes.hpp"
#include "platform/GoogleTestServer/GoogleTestServer.hpp"

namespace Platform {
namespace {

// The largest values are refusal limits, not caps: a larger pageSize gets a 400. The defaults
// apply when pageSize is missing or 0.
constexpr int largestContactsPage = 30;
constexpr int defaultContactsPage = 10;
constexpr int largestDirectoryPage = 500;
constexpr int defaultDirectoryPage = 100;

std::string loweredText(std::string_view text) {
  std::string result(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char holding a UTF-8 byte can have.
  std::ranges::transform(result, result.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// Expects query already lowercased, as search does, since only the candidates are lowered here.
// For "Ada Lovelace" the candidates are "ada", "lovelace" and the whole address, so "love" matches
// and "lace" does not.
bool matches(const GoogleTestPeopleService::Person& person, const std::string& query) {
  // Every string starts with the empty string, so without this check an empty query would return
  // everyone instead of nobody.
  if (query.empty())
    return false;
  std::vector<std::string> words;
  std::string word;
  // The added space ends the last word, which would otherwise never be pushed. Repeated spaces
  // give empty words, and those are skipped.
  for (const char c : person.name + " ") {
    if (c == ' ') {
      if (!word.empty())
        words.push_back(loweredText(word));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  words.push_back(loweredText(person.email));
  return std::ranges::any_of(
      words, [&](const std::string& candidate) { return candidate.starts_with(query); });
}

}  // namespace

// All data behind the service. The mutex is not recursive, so a function here that locked it again
// while answer holds it would deadlock.
struct GoogleTestPeopleService::State {
  enum class Source { contacts, otherContacts, directory };
  struct Entry {
    std::string resourceName;
    Person person;
  };

  std::mutex mutex;
  // Contacts and other contacts are keyed by the owner's address, the directory by domain. Keys
  // are compared exactly, case included, and each list keeps the order of seeding, which decides
  // who stays when a page is cut.
  std::map<std::string, std::vector<Entry>> contacts;
  std::map<std::string, std::vector<Entry>> otherContacts;
  std::map<std::string, std::vector<Entry>> directory;
  std::set<std::string> cold;                       // accounts not warmed up yet
  std::set<std::pair<std::string, Source>> warmed;  // (account, source) after an empty search
  int counter = 0;

  // One counter serves all three lists, so numbers are not reused across them: a first contact
  // becomes "people/c1" and an other contact added next "otherContacts/c2".
  Entry entry(std::string_view prefix, Person person) {
    return {std::string(prefix) + std::to_string(++counter), std::move(person)};
  }

  // Copies only the members named in fields. An unknown field name is ignored, and an empty name
  // or address leaves its member out even when asked for.
  static Json personJson(const Entry& entry, const std::set<std::string>& fields,
                         std::string_view sourceType) {
    const Json metadata =
        Json{{"primary", true}, {"source", Json{{"type", sourceType}, {"id", entry.resourceName}}}};
    Json person = Json::object();
    person["resourceName"] = entry.resourceName;
    person["etag"] = "%E" + entry.resourceName;
    if (fields.contains("names") && !entry.person.name.empty()) {
      person["names"] = Json::array({Json{{"metadata", metadata},
                                          {"displayName", entry.person.name},
                                          {"unstructuredName", entry.person.name}}});
    }
    if (fields.contains("emailAddresses") && !entry.person.email.empty()) {
      person["emailAddresses"] =
          Json::array({Json{{"metadata", metadata}, {"value", entry.person.email}}});
    }
    if (fields.contains("photos")) {
      // A photo is sent even for a person without one: the address is then made from the resource
      // name, and "default" marks it as a placeholder.
      const bool fallback = entry.person.photoURL.empty();
      Json photo = Json{{"metadata", metadata},
                        {"url", fallback ? "https://photos.invalid/default/" + entry.resourceName
                                         : entry.person.photoURL}};
      if (fallback)
        photo["default"] = true;
      person["photos"] = Json::array({std::move(photo)});
    }
    return person;
  }

  TestResponse search(const RecordedRequest& request, const GoogleTestCaller& caller,
                      Source source) {
    const auto readMask = request.queryItem("readMask");
    if (!readMask || readMask->empty()) {
      return GoogleTestServer::errorReply(400, "Request must set a read mask (readMask).",
                                          "badRequest", "INVALID_ARGUMENT");
    }
    std::set<std::string> fields;
    // Splits at commas, with min turning "not found" into the end of the text. For "names,photos"
    // (12 characters) it takes 0 to 5, then 6 to 12, and at becomes 13, which ends the loop. A
    // trailing comma only adds an empty name that selects nothing.
    for (std::size_t at = 0; at <= readMask->size();) {
      const std::size_t comma = std::min(readMask->find(',', at), readMask->size());
      fields.insert(readMask->substr(at, comma - at));
      at = comma + 1;
    }
    const bool directorySearch = source == Source::directory;
    const int largest = directorySearch ? largestDirectoryPage : largestContactsPage;
    int pageSize = directorySearch ? defaultDirectoryPage : defaultContactsPage;
    if (const auto given = request.queryItem("pageSize")) {
      int value = 0;
      const auto [end, error] =
          std::from_chars(given->data(), given->data() + given->size(), value);
      // Comparing end with the end of the text refuses values that are numeric only at the start,
      // such as "10x". An empty value fails in from_chars. For contacts 30 passes and 31 is
      // refused.
      if (error != std::errc() || end != given->data() + given->size() || value < 0 ||
          value > largest) {
        return GoogleTestServer::errorReply(
            400, "pageSize must be between 0 and " + std::to_string(largest) + ".", "badRequest",
            "INVALID_ARGUMENT");
      }
      if (value > 0)
        pageSize = value;
    }
    const std::string query = loweredText(request.queryItem("query").value_or(""));
    // Points into the vectors of the maps, so the lock must stay held, and no entry may be added,
    // until the reply is built.
    std::vector<const Entry*> found;
    if (directorySearch) {
      if (request.query.contains("sources[]")) {
        return GoogleTestServer::errorReply(400,
                                            "Invalid JSON payload received. Unknown name "
                                            "\"sources[]\": Cannot bind query parameter.",
                                            "badRequest", "INVALID_ARGUMENT");
      }
      if (!request.query.contains("sources"))
        return GoogleTestServer::errorReply(400, "Request must set sources.", "badRequest",
                                            "INVALID_ARGUMENT");
      if (!caller.domainAccount)
        return GoogleTestServer::errorReply(403, "Must be a G Suite domain user.", "forbidden",
                                            "PERMISSION_DENIED");
      const std::string domain = caller.email.substr(caller.email.find('@') + 1);
      for (const Entry& entry : directory[domain]) {
        if (matches(entry.person, query))
          found.push_back(&entry);
      }
    } else {
      // Warmth is kept per source: an empty contacts search leaves otherContacts cold. The empty
      // search itself finds nobody in either state, because matches refuses an empty query, so a
      // cold account gets its first results from the next search.
      const bool warm = !cold.contains(caller.email) || warmed.contains({caller.email, source});
      if (query.empty())
        warmed.insert({caller.email, source});
      if (warm) {
        for (const Entry& entry :
             (source == Source::contacts ? contacts : otherContacts)[caller.email]) {
          if (matches(entry.person, query))
            found.push_back(&entry);
        }
      }
    }
    if (found.size() > static_cast<std::size_t>(pageSize))
      found.resize(static_cast<std::size_t>(pageSize));
    Json reply = Json::object();
    if (found.empty())
      return GoogleTestReply::json(reply.dump());  // Google leaves the list out
    Json list = Json::array();
    const std::string_view sourceType =
        directorySearch ? "DOMAIN_PROFILE"
                        : (source == Source::contacts ? "CONTACT" : "OTHER_CONTACT");
    for (const Entry* entry : found) {
      Json person = personJson(*entry, fields, sourceType);
      // Directory people stand in the list directly, while contact results wrap each one in an
      // object under "person".
      list.push_back(directorySearch ? std::move(person) : Json{{"person", std::move(person)}});
    }
    if (directorySearch) {
      reply["people"] = std::move(list);
      reply["totalSize"] = found.size();
    } else {
      reply["results"] = std::move(list);
    }
    return GoogleTestReply::json(reply.dump());
  }
};

GoogleTestPeopleService::GoogleTestPeopleService() : state_(std::make_unique<State>()) {}
// Defaulted here rather than in the header because unique_ptr needs the complete State to delete
// it.
GoogleTestPeopleService::~GoogleTestPeopleService() = default;

void GoogleTestPeopleService::addContact(const std::string& ownerEmail, Person person) {
  const std::lock_guard lock(state_->mutex);
  state_->contacts[ownerEmail].push_back(state_->entry("people/c", std::move(person)));
}

void GoogleTestPeopleService::addOtherContact(const std::string& ownerEmail, Person person) {
  const std::lock_guard lock(state_->mutex);
  state_->otherContacts[ownerEmail].push_back(state_->entry("otherContacts/c", std::move(person)));
}

void GoogleTestPeopleService::addDirectoryPerson(const std::string& domain, Person person) {
  const std::lock_guard lock(state_->mutex);
  state_->directory[domain].push_back(state_->entry("people/", std::move(person)));
}

void GoogleTestPeopleService::setCold(const std::string& email, bool cold) {
  const std::lock_guard lock(state_->mutex);
  if (cold) {
    state_->cold.insert(email);
  } else {
    state_->cold.erase(email);
  }
}

// Holds the lock for the whole request, so searches run one at a time and never see a half-made
// change. Scopes are checked before parameters: a request lacking both scope and readMask gets the
// scope error, not the 400.
TestResponse GoogleTestPeopleService::answer(const RecordedRequest& request,
                                             const GoogleTestCaller& caller) {
  using Source = State::Source;
  const std::lock_guard lock(state_->mutex);
  // Also makes front() below valid, as exactly one segment is left after this check.
  if (request.method != "GET" || request.segments.size() != 1)
    return GoogleTestServer::errorReply(404, "Not Found", "notFound", "NOT_FOUND");
  const std::string& method = request.segments.front();
  const auto scoped = [&](std::initializer_list<std::string_view> names) {
    return GoogleTestScopes::grantsAny(caller, names);
  };
  if (method == "people:searchContacts") {
    if (!scoped({"contacts.readonly", "contacts"}))
      return GoogleTestReply::insufficientScopes();
    return state_->search(request, caller, Source::contacts);
  }
  if (method == "otherContacts:search") {
    if (!scoped({"contacts.other.readonly"}))
      return GoogleTestReply::insufficientScopes();
    return state_->search(request, caller, Source::otherContacts);
  }
  if (method == "people:searchDirectoryPeople") {
    if (!scoped({"directory.readonly"}))
      return GoogleTestReply::insufficientScopes();
    return state_->search(request, caller, Source::directory);
  }
  return GoogleTestServer::errorReply(404, "Not Found", "notFound", "NOT_FOUND");
}

}  // namespace Platform
