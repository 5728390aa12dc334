/*
 * Turns typed text into place suggestions by asking a geocoding server. A search trims the text,
 * has the endpoint checked and the URL built, sends the request through the shared client and
 * reads the JSON reply. The endpoint is checked anew for each search, and nothing is sent when it
 * is unusable or the text is blank.
 */
#include "platform/PlaceSearch/PlaceSearch.hpp"

#include <chrono>
#include <utility>

#include "platform/Base/Json.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/URLComponents.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Http/HttpError.hpp"
#include "platform/Http/HttpURL.hpp"

namespace Platform {

namespace {

// A reply of eight places is a few kilobytes; anything far larger is not one.
constexpr std::int64_t maxReplyBytes = 1 << 20;
// Suggestions that come later than this are no longer wanted.
constexpr auto requestTimeout = std::chrono::seconds(10);

// A missing member and one of another type, null included, both read as empty, which readReply
// treats as blank.
std::string stringMember(const Json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return {};
  return found->get<std::string>();
}

}  // namespace

PlaceSearch::PlaceSearch(HttpClient& client, std::string endpoint) : client_(&client), endpoint_(std::move(endpoint)) {}

bool PlaceSearch::isConfigured() const { return isUsableEndpoint(endpoint_); }

bool PlaceSearch::isUsableEndpoint(std::string_view endpoint) {
  const auto url = URLComponents::parse(endpoint);
  if (!url || !url->scheme() || url->query() || url->fragment() || !HttpURL::isFetchable(endpoint)) return false;
  // An "@" anywhere refuses the endpoint, in the path as well as before the host.
  if (endpoint.find('@') != std::string_view::npos) return false;
  // URL schemes ignore case, so "HTTPS" has to compare equal to "https".
  const std::string scheme = Text::lowercased(*url->scheme());
  return scheme == "https" || (scheme == "http" && url->hasLoopbackHost());
}

std::optional<std::string> PlaceSearch::requestURL(std::string_view endpoint, std::string_view query) {
  if (!isUsableEndpoint(endpoint)) return std::nullopt;
  std::string base(endpoint);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return HttpURL::withQuery(base + "/search",
                            {{"q", std::string(query)}, {"format", "jsonv2"}, {"limit", std::to_string(resultLimit)}});
}

// `query` is taken by value so that the coroutine owns its text across suspension.
Async<std::vector<PlaceSuggestion>> PlaceSearch::suggestions(std::string query) const {
  const std::string text = Text::trimmingWhitespaceAndNewlines(query);
  const auto url = requestURL(endpoint_, text);
  if (!url || text.empty()) co_return std::vector<PlaceSuggestion>{};
  HttpRequest request = HttpRequest::get(*url);
  request.header("Accept", "application/json");
  request.maxBodyBytes = maxReplyBytes;
  request.totalTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(requestTimeout);
  HttpResponse response = co_await client_->send(std::move(request));
  // Checked before the body is read, so a server's error page is not reported as a malformed list.
  response.requireSuccess();
  auto places = readReply(response.body);
  // Only an unreadable reply throws; an empty array is a valid answer with no suggestions.
  if (!places) throw HttpError(HttpError::Kind::decode, "The place search's reply is not a list of places");
  co_return std::move(*places);
}

std::optional<std::vector<PlaceSuggestion>> PlaceSearch::readReply(std::string_view body) {
  Json document;
  try {
    document = parseJson(body);
  } catch (const JsonError&) {
    return std::nullopt;
  }
  if (!document.is_array()) return std::nullopt;
  std::vector<PlaceSuggestion> places;
  for (const Json& entry : document) {
    // One malformed entry is passed over without losing the others.
    if (!entry.is_object()) continue;
    const std::string displayName = stringMember(entry, "display_name");
    const auto comma = displayName.find(',');
    const std::string first = Text::trimmingWhitespaceAndNewlines(displayName.substr(0, comma));
    // Without a comma the subtitle must be empty: npos + 1 wraps to 0, and substr would repeat the
    // whole name.
    std::string rest =
        comma == std::string::npos ? std::string() : Text::trimmingWhitespaceAndNewlines(displayName.substr(comma + 1));
    std::string title = Text::trimmingWhitespaceAndNewlines(stringMember(entry, "name"));
    // With a blank name, "Herrengasse 14, Vienna, Austria" gives the title "Herrengasse 14" and
    // the subtitle "Vienna, Austria".
    if (title.empty()) title = first;
    if (title.empty()) continue;
    places.push_back({std::move(title), std::move(rest)});
  }
  return places;
}

}  // namespace Platform
