/*
 * Uploads, describes, lists and deletes files in a storage bucket over HTTP, and builds and
 * recognizes their download addresses. Each request operation checks its path, builds a URL and
 * passes a request factory to one shared coroutine, which adds the token and handles retries. That
 * coroutine returns the last response even when its status is an error, so each operation tests
 * for success itself before decoding. Failures of the service, the connection or sign-in are
 * turned into StorageError; a cancelled request keeps its HttpError.
 */
#include "platform/Cloud/Storage.hpp"

#include "platform/Concurrency/Asio.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/Base/Json.hpp"
#include "platform/Base/URLComponents.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Cloud/AuthError.hpp"
#include "platform/Cloud/TokenProvider.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Http/HttpURL.hpp"
#include "platform/Log/Logger.hpp"

namespace Platform::Cloud {
namespace {

using namespace std::chrono_literals;

// The waits before the retries of a 429 or 5xx, and of a request that got no answer.
constexpr Duration storageRetryDelays[] = {1s, 2s};

const Logger& storageLog() {
  static const Logger logger{"CloudStorage"};
  return logger;
}

// The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 text, would be
// negative and pass for control characters.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Takes error.message from a JSON body. Parsing runs with exceptions off, so a body that is not
// JSON is simply not an object and the status number is used instead.
std::string serviceMessage(const HttpResponse& response) {
  const Json json = Json::parse(response.body, nullptr, false);
  if (json.is_object()) {
    const auto error = json.find("error");
    if (error != json.end() && error->is_object()) {
      const auto message = error->find("message");
      if (message != error->end() && message->is_string()) return message->get<std::string>();
    }
  }
  return "status " + std::to_string(response.status);
}

// Only meant for responses that are not a success. Statuses without a case of their own, such as a
// 503 left after the last retry, become Kind::server and keep their number.
StorageError statusError(const HttpResponse& response) {
  const std::string message = serviceMessage(response);
  switch (response.status) {
    case 401: return StorageError(StorageError::Kind::unauthenticated, "Not signed in to file storage: " + message, 401);
    case 403: return StorageError(StorageError::Kind::permissionDenied, "File storage refused access: " + message, 403);
    case 404: return StorageError(StorageError::Kind::notFound, "The file is not in storage.", 404);
    case 413: return StorageError(StorageError::Kind::tooLarge, "The file is too large for storage.", 413);
    default:
      return StorageError(StorageError::Kind::server, "File storage failed: " + message, response.status);
  }
}

// T needs a static decode that takes the Json and throws JsonError on a bad shape.
template <class T>
T decodeReply(const HttpResponse& response) {
  const Json json = Json::parse(response.body, nullptr, false);
  try {
    // Malformed JSON is raised as a JsonError too, so that both failures leave through the handler
    // below as one StorageError. The status it carries is that of the response, which may well be
    // a success.
    if (json.is_discarded()) throw JsonError(JsonError::Kind::malformed, "reply");
    return T::decode(json);
  } catch (const JsonError& error) {
    throw StorageError(StorageError::Kind::server,
                       "File storage answered in a form this program does not read (" + error.key() + ").", response.status);
  }
}

bool isRetryableStorageStatus(int status) { return status == 429 || status >= 500; }

// Fills in the scheme's default, so that https addresses with port 443 written out and with no
// port compare as equal.
int effectivePort(const URLComponents& url) {
  if (url.port()) return *url.port();
  return url.scheme() == "https" ? 443 : 80;
}

// std::tolower is undefined for negative values other than EOF, hence the cast to unsigned char
// first.
std::string lowered(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// One request with the signed-in user's token: a 401 refreshes the token once and tries again;
// 429, 5xx and a lost answer try again twice. `lostAnswer` tells whether an attempt went without
// an answer (a deletion that then finds its object gone is done).
Async<HttpResponse> authorized(Storage::Options options, std::function<HttpRequest()> make, bool* lostAnswer) {
  // The two counters are independent: a token refresh does not use up a retry. At most four
  // requests are sent, three by the retry limit and one more after a 401.
  bool refreshed = false;
  std::size_t retries = 0;
  while (true) {
    std::string token;
    try {
      // False on the first pass; true once a 401 has shown that the current token is not accepted.
      auto tokening = options.tokens->idToken(refreshed);
      token = co_await std::move(tokening);
    } catch (const AuthError& error) {
      // A failure to get a token ends the operation at once, before any request is sent. Only a
      // network failure is reported as unreachable; the rest count as not being signed in.
      if (error.code() == AuthError::Code::networkError) {
        throw StorageError(StorageError::Kind::unreachable, error.description());
      }
      throw StorageError(StorageError::Kind::unauthenticated, error.description(), 401);
    }
    // Built anew on each attempt, because sending moves the request away and the token may have
    // changed.
    HttpRequest request = make();
    request.header("Authorization", "Firebase " + token);
    std::optional<HttpResponse> response;
    try {
      auto sending = options.http->send(std::move(request));
      response = co_await std::move(sending);
    } catch (const HttpError& error) {
      // Cancellation is passed on as it is: retrying would go against the caller's wish, and it is
      // not a storage failure.
      if (error.kind() == HttpError::Kind::cancelled) throw;
      // Only in these two cases is the attempt noted as one the service may have carried out. The
      // flag is never cleared, so it still holds after later attempts.
      if (lostAnswer && (error.kind() == HttpError::Kind::connectionLost || error.kind() == HttpError::Kind::timedOut)) {
        *lostAnswer = true;
      }
      if (retries == std::size(storageRetryDelays)) {
        throw StorageError(StorageError::Kind::unreachable, "File storage could not be reached. Check your connection.");
      }
      storageLog().info("File storage did not answer ({}); trying again", Platform::pub(std::string(describe(error.kind()))));
    }
    // Empty when the send failed with an error worth another try. The wait is placed after the
    // handler because co_await is not allowed inside a catch block.
    if (response) {
      if (response->status == 401 && !refreshed) {
        refreshed = true;
        continue;
      }
      // Anything final is returned, including a second 401 and a 429 or 5xx once the retries are
      // spent.
      if (!isRetryableStorageStatus(response->status) || retries == std::size(storageRetryDelays)) co_return *response;
    }
    // Lost answers and retryable statuses share this counter: a timeout, then a 503, then another
    // 503 waits 1 s and 2 s and returns the last response.
    auto waiting = options.clock->sleep(storageRetryDelays[retries++]);
    co_await std::move(waiting);
  }
}

}  // namespace

Storage::Storage(Options options) : options_(std::move(options)) {}

// With prefix set, one trailing slash is allowed. It is removed before the emptiness test, so "/"
// alone is refused just like an empty prefix.
void Storage::checkPath(std::string_view path, bool prefix) {
  std::string_view checked = path;
  if (prefix && checked.ends_with('/')) checked.remove_suffix(1);
  const auto refuse = [&](std::string_view why) {
    throw StorageError(StorageError::Kind::invalidPath, "The storage path is not valid: " + std::string(why) + ".");
  };
  if (checked.empty()) refuse("it is empty");
  std::size_t start = 0;
  // The comparison includes the end so that a trailing slash yields one last, empty segment. For
  // "a/" the second round starts at 2, the size, and refuses; for "a" the start becomes 2, past
  // the size of 1, and the loop ends.
  while (start <= checked.size()) {
    const auto end = std::min(checked.find('/', start), checked.size());
    const std::string_view segment = checked.substr(start, end - start);
    if (segment.empty()) refuse("a segment is empty");
    if (segment == "." || segment == "..") refuse("a segment is \".\" or \"..\"");
    if (std::ranges::any_of(segment, isControl)) refuse("a segment holds a control character");
    start = end + 1;
  }
}

namespace {

std::string bucketBase(const CloudConfiguration& configuration) {
  return configuration.storageURL + "/v0/b/" + HttpURL::encodeComponent(configuration.storageBucket) + "/o";
}

// The path is encoded as a single component, not segment by segment.
std::string objectURL(const CloudConfiguration& configuration, std::string_view path) {
  return bucketBase(configuration) + "/" + HttpURL::encodeComponent(path);
}

}  // namespace

Async<StorageObject> Storage::upload(std::string path, std::string bytes, std::string contentType,
                                     std::map<std::string, std::string> metadata) {
  checkPath(path);
  Json custom = Json::object();
  for (const auto& [key, value] : metadata) custom[key] = value;
  const std::string description = Json{{"name", path}, {"contentType", contentType}, {"metadata", custom}}.dump();
  std::string boundary;
  // The boundary must not occur in the file's bytes, or the receiver would end the part too early;
  // a new one is drawn until that holds.
  do {
    boundary = "vorna-" + UUID().uuidString();
  } while (bytes.find(boundary) != std::string::npos);
  std::string body;
  body.reserve(bytes.size() + description.size() + 256);
  // Two parts follow: the JSON description, then the raw bytes. The blank line ends each part's
  // headers, and the closing boundary carries two extra dashes.
  body += "--" + boundary + "\r\nContent-Type: application/json; charset=utf-8\r\n\r\n" + description + "\r\n";
  body += "--" + boundary + "\r\nContent-Type: " + contentType + "\r\n\r\n";
  body += bytes;
  body += "\r\n--" + boundary + "--\r\n";
  const std::string url = HttpURL::withQuery(bucketBase(options_.configuration), {{"name", path}});
  // The factory keeps its own copy of the body, since a retry has to send the same bytes again.
  auto make = [url, body = std::move(body), boundary] {
    HttpRequest request = HttpRequest::upload("POST", url, body, "multipart/related; boundary=" + boundary);
    request.header("X-Goog-Upload-Protocol", "multipart");
    return request;
  };
  auto sending = authorized(options_, std::move(make), nullptr);
  const HttpResponse response = co_await std::move(sending);
  if (!response.isSuccess()) throw statusError(response);
  co_return decodeReply<StorageObject>(response);
}

Async<StorageObject> Storage::metadata(std::string path) {
  checkPath(path);
  const std::string url = objectURL(options_.configuration, path);
  auto sending = authorized(options_, [url] { return HttpRequest::get(url); }, nullptr);
  const HttpResponse response = co_await std::move(sending);
  if (!response.isSuccess()) throw statusError(response);
  co_return decodeReply<StorageObject>(response);
}

// The path is checked inside metadata, which also makes the one request needed.
Async<std::string> Storage::downloadURL(std::string path) {
  auto reading = metadata(std::move(path));
  const StorageObject object = co_await std::move(reading);
  co_return downloadURL(object);
}

std::string Storage::downloadURL(const StorageObject& object) const {
  // The address carries a token from the object's metadata, the first if there are several;
  // without one no address can be built.
  if (object.downloadTokens.empty()) {
    throw StorageError(StorageError::Kind::notFound, "The file has no download address.");
  }
  return HttpURL::withQuery(objectURL(options_.configuration, object.name),
                            {{"alt", "media"}, {"token", object.downloadTokens.front()}});
}

bool Storage::isDownloadURL(std::string_view url) const {
  const auto given = URLComponents::parse(url);
  const auto own = URLComponents::parse(options_.configuration.storageURL);
  if (!given || !own || !given->scheme() || !own->scheme()) return false;
  if (lowered(*given->scheme()) != lowered(*own->scheme())) return false;
  const auto givenHost = given->host();
  const auto ownHost = own->host();
  if (!givenHost || !ownHost || givenHost->empty() || lowered(*givenHost) != lowered(*ownHost)) return false;
  if (effectivePort(*given) != effectivePort(*own)) return false;
  const auto path = given->path();
  // The path must be strictly longer than this prefix, so that an object name follows "/o/". Any
  // path in the configured storage URL is part of the prefix.
  const std::string prefix = own->path().value_or("") + "/v0/b/" + options_.configuration.storageBucket + "/o/";
  return path && path->size() > prefix.size() && path->starts_with(prefix) && !given->fragment();
}

Async<void> Storage::remove(std::string path) {
  checkPath(path);
  const std::string url = objectURL(options_.configuration, path);
  bool lostAnswer = false;
  // The flag lives in this coroutine's frame, which outlasts the awaited request, so the pointer
  // stays valid.
  auto sending = authorized(options_, [url] {
    HttpRequest request = HttpRequest::get(url);
    request.method = "DELETE";
    return request;
  }, &lostAnswer);
  const HttpResponse response = co_await std::move(sending);
  if (response.isSuccess()) co_return;
  // The first attempt deleted it and its answer was lost: the object is gone, as asked.
  if (response.status == 404 && lostAnswer) co_return;
  throw statusError(response);
}

Async<StorageListPage> Storage::list(std::string prefix, std::optional<std::string> pageToken, int maxResults) {
  // The check tolerates a trailing slash, but the prefix is sent exactly as given.
  checkPath(prefix, true);
  std::vector<HttpURL::QueryItem> query{{"prefix", prefix}, {"delimiter", "/"}};
  if (pageToken) query.emplace_back("pageToken", *pageToken);
  // Out-of-range counts are adjusted, not refused: 0 becomes 1 and 5000 becomes 1000.
  query.emplace_back("maxResults", std::to_string(std::clamp(maxResults, 1, 1000)));
  const std::string url = HttpURL::withQuery(bucketBase(options_.configuration), query);
  auto sending = authorized(options_, [url] { return HttpRequest::get(url); }, nullptr);
  const HttpResponse response = co_await std::move(sending);
  if (!response.isSuccess()) throw statusError(response);
  co_return decodeReply<StorageListPage>(response);
}

}  // namespace Platform::Cloud
