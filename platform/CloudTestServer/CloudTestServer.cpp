/*
 * Answers, over a local HTTP server, the account, token refresh and file storage calls of a cloud
 * service, with its data kept in a shared CloudTestState. A request first passes the fault check,
 * then the checks of its route, and only then reads or changes the state; the reply is built as
 * JSON or raw bytes. ID tokens handed out by the account routes are what the storage routes use to
 * tell who is calling. A separate set of control routes lets a test in another process change that
 * same state and read back what was requested.
 */
#include "platform/CloudTestServer/CloudTestServer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>

#include "platform/Base/Format.hpp"
#include "platform/Base/ISO8601DateFormatter.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/Separated.hpp"
#include "platform/Crypto/Base64.hpp"
#include "platform/Crypto/SecureRandom.hpp"
#include "platform/Http/HttpURL.hpp"

namespace Platform {
namespace {

using Handler = HttpTestServer::Handler;

// A sign-in older than this is too old for deleting the account.
constexpr double recentLoginSeconds = 300;

// The argument counts random bytes, not characters: the encoded text is longer than that, and can
// stand in a URL.
std::string randomText(std::size_t bytes) {
  std::vector<std::uint8_t> buffer(bytes);
  SecureRandom::fill(SecureRandom::systemSource(), buffer);
  return Base64::encodeURL(buffer);
}

// Rounds to the nearest millisecond and gives it as text, so 1.2346 seconds after 1970 becomes
// "1235".
std::string milliseconds(Date date) {
  return std::to_string(static_cast<std::int64_t>(std::llround(date.timeIntervalSince1970() * 1000)));
}

std::string rfc3339(Date date) { return ISO8601DateFormatter(true).string(date); }

std::string reasonPhrase(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Permission denied.";
    case 404: return "Not Found.";
    case 413: return "Object too large.";
    case 429: return "TOO_MANY_ATTEMPTS_TRY_LATER";
    case 503: return "Service Unavailable";
    default: return "Internal Error";
  }
}

// The body of a request as JSON; an object, else nothing.
std::optional<Json> jsonBody(const RecordedRequest& request) {
  Json body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return std::nullopt;
  return body;
}

// A missing field and one of another type both give an empty string, so callers need only one test
// for "not given".
std::string stringField(const Json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Splits at '&' and at the first '=' before decoding, so an encoded %26 or %3D inside a value
// stays part of it. A piece without '=' is skipped, and of two fields with the same name the first
// one wins, since emplace does not overwrite.
std::map<std::string, std::string> formFields(std::string_view body) {
  std::map<std::string, std::string> fields;
  for (const auto& pair : separatedPieces(body, '&')) {
    const auto equals = pair.find('=');
    if (equals == std::string::npos) continue;
    fields.emplace(HttpURL::decodeComponent(std::string_view(pair).substr(0, equals)),
                   HttpURL::decodeComponent(std::string_view(pair).substr(equals + 1)));
  }
  return fields;
}

bool isWellFormedEmail(std::string_view email) {
  const auto at = email.find('@');
  return at != std::string_view::npos && at > 0 && email.find('.', at) != std::string_view::npos &&
         email.find_first_of(" \t\r\n") == std::string_view::npos && !email.ends_with('.');
}

// Generation and size go out as strings, not JSON numbers. The object keeps one date only, so
// creation and update time are the same here.
Json objectMetadata(std::string_view bucket, std::string_view path, const CloudTestObject& object) {
  Json custom = Json::object();
  for (const auto& [key, value] : object.metadata) custom[key] = value;
  return Json{{"name", path},
              {"bucket", bucket},
              {"generation", std::to_string(object.generation)},
              {"metageneration", "1"},
              {"contentType", object.contentType},
              {"timeCreated", rfc3339(object.updated)},
              {"updated", rfc3339(object.updated)},
              {"storageClass", "STANDARD"},
              {"size", std::to_string(object.bytes.size())},
              {"contentEncoding", "identity"},
              {"downloadTokens", joinedPieces(object.downloadTokens, ',')},
              {"metadata", custom}};
}

// The parts of a multipart/related body: each part's headers and bytes.
struct Part {
  HttpHeaders headers;
  std::string body;
};

// Splits the body at the boundary named in the Content-Type. The result is empty for another
// content type, a missing boundary, or a body that ends before the closing delimiter; parts read
// up to then are dropped rather than returned half done.
std::optional<std::vector<Part>> multipartParts(const RecordedRequest& request) {
  const std::string type = request.header("Content-Type").value_or("");
  const auto boundaryAt = type.find("boundary=");
  if (!type.starts_with("multipart/related") || boundaryAt == std::string::npos) return std::nullopt;
  // 9 is the length of "boundary=". Parameters after a semicolon are cut off, then one pair of
  // surrounding quotes, so boundary="xyz"; a=b gives xyz.
  std::string boundary = type.substr(boundaryAt + 9);
  if (const auto end = boundary.find(';'); end != std::string::npos) boundary.resize(end);
  if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') boundary = boundary.substr(1, boundary.size() - 2);
  const std::string delimiter = "--" + boundary;
  const std::string& body = request.body;
  std::vector<Part> parts;
  // Text before the first delimiter is skipped.
  std::size_t at = body.find(delimiter);
  if (at == std::string::npos) return std::nullopt;
  while (true) {
    // On each pass `at` stands on the first dash of a delimiter found by find(), so after this
    // step it is at most the body's size and the compare calls below cannot throw.
    at += delimiter.size();
    // "--" right after the delimiter marks the end of the whole body; a line break means another
    // part follows.
    if (body.compare(at, 2, "--") == 0) return parts;
    if (body.compare(at, 2, "\r\n") != 0) return std::nullopt;
    at += 2;
    const auto headersEnd = body.find("\r\n\r\n", at);
    if (headersEnd == std::string::npos) return std::nullopt;
    Part part;
    // Splitting at '\n' leaves the '\r' on each line, so it is taken off below. Lines without a
    // colon are ignored.
    for (const auto& line : separatedPieces(std::string_view(body).substr(at, headersEnd - at), '\n')) {
      std::string_view field = line;
      if (field.ends_with('\r')) field.remove_suffix(1);
      const auto colon = field.find(':');
      if (colon == std::string_view::npos) continue;
      std::string_view value = field.substr(colon + 1);
      while (value.starts_with(' ')) value.remove_prefix(1);
      part.headers.add(std::string(field.substr(0, colon)), std::string(value));
    }
    // The line break before a delimiter belongs to the delimiter, not to the part. The search
    // starts at the part's first byte, so an empty part is found at once and gets an empty body.
    const auto next = body.find("\r\n" + delimiter, headersEnd + 4);
    if (next == std::string::npos) return std::nullopt;
    part.body = body.substr(headersEnd + 4, next - headersEnd - 4);
    parts.push_back(std::move(part));
    // Steps over the line break only, which puts `at` back on the delimiter's first dash for the
    // next pass.
    at = next + 2;
  }
}

}  // namespace

// The message appears twice, at the top level and in the one entry of the errors list, and the
// code is both in the body and the HTTP status.
TestResponse CloudTestServer::identityError(int code, std::string_view message) {
  const Json body{{"error",
                   {{"code", code},
                    {"message", message},
                    {"errors", Json::array({{{"message", message}, {"domain", "global"}, {"reason", "invalid"}}})}}}};
  return TestResponse::json(body.dump(), code);
}

// The storage half's error body is smaller: code and message, without the errors list.
TestResponse CloudTestServer::storageError(int code, std::string_view message) {
  return TestResponse::json(Json{{"error", {{"code", code}, {"message", message}}}}.dump(), code);
}

CloudTestServer::CloudTestServer() : CloudTestServer(Options{}) {}

// Only the state options are moved from, so reading the port in the same call is fine.
CloudTestServer::CloudTestServer(Options options)
    : CloudTestServer(std::make_shared<CloudTestState>(std::move(options.state)), options.port) {}

// Takes a state that others may hold too, so several owners see the same accounts and objects.
CloudTestServer::CloudTestServer(std::shared_ptr<CloudTestState> state, int port)
    : state_(std::move(state)), http_(HttpTestServer::Transport::http, port) {
  mount();
}

// Stops the HTTP server while the members still exist; some control handlers reach it through
// `this`.
CloudTestServer::~CloudTestServer() { http_.stop(); }

// Drops the final slash so that a route path, which starts with one, can be appended directly.
std::string CloudTestServer::baseURL() const {
  std::string url = http_.url("/");
  url.pop_back();
  return url;
}

CloudTestState& CloudTestServer::state() { return *state_; }
// Hands out the shared pointer itself: a copy of it keeps the state alive after this server is
// gone, unlike the reference from state().
const std::shared_ptr<CloudTestState>& CloudTestServer::sharedState() const { return state_; }
HttpTestServer& CloudTestServer::http() { return http_; }
std::vector<RecordedRequest> CloudTestServer::requests() const { return http_.requests(); }
std::size_t CloudTestServer::requestCount(std::string_view path) const { return http_.requestCount(path); }

// Registers the service's own routes. Handlers hold the state by shared pointer rather than
// through `this`, so the state lives at least as long as they do.
void CloudTestServer::mount() {
  const std::shared_ptr<CloudTestState> state = state_;
  const bool storagePath = true;
  // Faults first, then the route's own answer.
  const auto withFaults = [state](bool storage, Handler handler) -> Handler {
    return [state, storage, handler = std::move(handler)](const RecordedRequest& request) {
      // Asked before the handler runs, so a request answered with a status or a drop changes no
      // account or object.
      const auto fault = state->takeFault(request.path);
      if (!fault) return handler(request);
      switch (fault->kind) {
        case CloudTestFault::Kind::status:
          // The storage flag only picks the shape of the error body, so that a client of either
          // half can parse it as usual.
          return storage ? storageError(fault->status, reasonPhrase(fault->status))
                         : identityError(fault->status, reasonPhrase(fault->status));
        case CloudTestFault::Kind::drop:
          return TestResponse::json(R"({"dropped":true})").closingAfter(0);
        case CloudTestFault::Kind::delay:
          break;
      }
      // The handler has already done its work when the delay is attached: a delayed sign-up
      // creates the account at once and only its reply is late.
      return handler(request).delayed(fault->delay);
    };
  };
  // Identity calls: the API key, then a JSON object body.
  const auto identity = [state, withFaults](std::string path, auto answer) {
    return std::pair{std::move(path), withFaults(false, [state, answer](const RecordedRequest& request) {
                       // A request without a key is refused like one with a wrong key, because an
                       // empty optional never equals a value.
                       if (request.queryItem("key") != state->options().apiKey) {
                         return identityError(400, "API key not valid. Please pass a valid API key.");
                       }
                       const auto body = jsonBody(request);
                       if (!body) return identityError(400, "INVALID_JSON_PAYLOAD");
                       return answer(*body);
                     })};
  };
  const auto signedInReply = [state](const CloudTestUser& user, const char* kind) {
    // Each successful sign-up or sign-in asks the state for tokens here, so both routes give the
    // same reply apart from the kind.
    const auto tokens = state->issueTokens(user);
    return TestResponse::json(Json{{"kind", kind},
                                   {"localId", user.uid},
                                   {"email", user.email},
                                   {"idToken", tokens.idToken},
                                   {"refreshToken", tokens.refreshToken},
                                   {"expiresIn", std::to_string(tokens.expiresIn.count())},
                                   {"registered", true}}
                                  .dump());
  };

  const std::pair<std::string, Handler> routes[] = {
      identity("/v1/accounts:signUp",
               [state, signedInReply](const Json& body) {
                 const std::string email = stringField(body, "email");
                 const std::string password = stringField(body, "password");
                 // The order of these checks decides which message is sent when several things are
                 // wrong: with no email and no password the reply is MISSING_EMAIL.
                 if (email.empty()) return identityError(400, "MISSING_EMAIL");
                 if (!isWellFormedEmail(email)) return identityError(400, "INVALID_EMAIL");
                 if (password.empty()) return identityError(400, "MISSING_PASSWORD");
                 // Counts bytes, so "abcde" is refused and "abcdef" passes.
                 if (password.size() < 6) {
                   return identityError(400, "WEAK_PASSWORD : Password should be at least 6 characters");
                 }
                 // Checked before addUser below, so a taken address gets this error and the
                 // existing account is left alone.
                 if (state->userByEmail(email)) return identityError(400, "EMAIL_EXISTS");
                 return signedInReply(state->addUser(email, password), "identitytoolkit#SignupNewUserResponse");
               }),
      identity("/v1/accounts:signInWithPassword",
               [state, signedInReply](const Json& body) {
                 const std::string email = stringField(body, "email");
                 if (email.empty()) return identityError(400, "MISSING_EMAIL");
                 if (!isWellFormedEmail(email)) return identityError(400, "INVALID_EMAIL");
                 if (stringField(body, "password").empty()) return identityError(400, "MISSING_PASSWORD");
                 // The outcome holds either a refusal or the user. Testing for the refusal first
                 // is what makes the std::get below valid.
                 const auto outcome = state->signIn(email, stringField(body, "password"));
                 if (const auto* refusal = std::get_if<CloudTestState::SignInRefusal>(&outcome)) {
                   return identityError(400, refusal->message);
                 }
                 return signedInReply(std::get<CloudTestUser>(outcome), "identitytoolkit#VerifyPasswordResponse");
               }),
      identity("/v1/accounts:lookup",
               [state](const Json& body) {
                 const auto claims = state->verifyIDToken(stringField(body, "idToken"));
                 if (!claims) return identityError(400, "INVALID_ID_TOKEN");
                 // A token can still verify after its account was deleted, so the user is looked
                 // up separately.
                 const auto user = state->user(claims->uid);
                 if (!user) return identityError(400, "USER_NOT_FOUND");
                 Json providers = Json::array();
                 for (const auto& provider : user->providers) {
                   providers.push_back(
                       {{"providerId", provider}, {"federatedId", user->email}, {"email", user->email}, {"rawId", user->email}});
                 }
                 const Json reply{{"kind", "identitytoolkit#GetAccountInfoResponse"},
                                  {"users", Json::array({{{"localId", user->uid},
                                                          {"email", user->email},
                                                          {"emailVerified", false},
                                                          {"providerUserInfo", providers},
                                                          {"createdAt", milliseconds(user->created)},
                                                          {"lastLoginAt", milliseconds(user->lastLogin)}}})}};
                 return TestResponse::json(reply.dump());
               }),
      identity("/v1/accounts:sendOobCode",
               [state](const Json& body) {
                 const std::string email = stringField(body, "email");
                 if (stringField(body, "requestType") != "PASSWORD_RESET") return identityError(400, "INVALID_REQ_TYPE");
                 if (!isWellFormedEmail(email)) return identityError(400, "INVALID_EMAIL");
                 // With enumeration protection on, an unknown address gets the same success reply
                 // as a known one but no mail goes to the outbox. With it off, the caller learns
                 // that the address is unknown.
                 if (state->userByEmail(email)) {
                   state->sendMail({"PASSWORD_RESET", email, randomText(16)});
                 } else if (!state->enumerationProtection()) {
                   return identityError(400, "EMAIL_NOT_FOUND");
                 }
                 return TestResponse::json(Json{{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"}, {"email", email}}.dump());
               }),
      identity("/v1/accounts:delete",
               [state](const Json& body) {
                 const auto claims = state->verifyIDToken(stringField(body, "idToken"));
                 if (!claims) return identityError(400, "INVALID_ID_TOKEN");
                 const auto user = state->user(claims->uid);
                 if (!user) return identityError(400, "USER_NOT_FOUND");
                 // Measured by the state's clock. The test is strict: a sign-in exactly 300
                 // seconds ago still allows the deletion, one 301 seconds ago does not.
                 if (state->now().timeIntervalSince(user->lastLogin) > recentLoginSeconds) {
                   return identityError(400, "CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
                 }
                 state->removeUser(user->uid);
                 return TestResponse::json(Json{{"kind", "identitytoolkit#DeleteAccountResponse"}}.dump());
               }),
      {std::string(tokenPath), withFaults(false, [state](const RecordedRequest& request) {
         // This route takes a form body instead of JSON, so it cannot use the identity wrapper and
         // checks the API key itself.
         if (request.queryItem("key") != state->options().apiKey) {
           return identityError(400, "API key not valid. Please pass a valid API key.");
         }
         const auto fields = formFields(request.body);
         const auto grant = fields.find("grant_type");
         const auto token = fields.find("refresh_token");
         if (grant == fields.end() || grant->second != "refresh_token") return identityError(400, "INVALID_GRANT_TYPE");
         if (token == fields.end() || token->second.empty()) return identityError(400, "MISSING_REFRESH_TOKEN");
         const auto outcome = state->refresh(token->second);
         if (const auto* refusal = std::get_if<CloudTestState::SignInRefusal>(&outcome)) {
           return identityError(400, refusal->message);
         }
         const auto& tokens = std::get<CloudTestState::Tokens>(outcome);
         // The user ID is read back out of the ID token just issued, since the token set carries
         // no separate field for it here.
         const auto claims = state->verifyIDToken(tokens.idToken);
         return TestResponse::json(Json{{"access_token", tokens.idToken},
                                        {"expires_in", std::to_string(tokens.expiresIn.count())},
                                        {"token_type", "Bearer"},
                                        {"refresh_token", tokens.refreshToken},
                                        {"id_token", tokens.idToken},
                                        {"user_id", claims ? claims->uid : std::string()},
                                        {"project_id", state->options().projectID}}
                                       .dump());
       })},
  };
  for (const auto& [path, handler] : routes) http_.route("POST", path, handler);

  // The first segment is the bucket, the second must be "o", and the rest joined by slashes is the
  // object path: {bucket, "o", "users", "u1", "a.txt"} gives "users/u1/a.txt". An empty path means
  // an upload or a listing.
  http_.routePrefix("/v0/b", withFaults(storagePath, [state](const RecordedRequest& request) {
    const auto& segments = request.segments;
    const std::string& bucket = state->options().bucket;
    if (segments.size() < 2 || segments[1] != "o") return storageError(404, "Not Found.");
    if (segments[0] != bucket) return storageError(404, "The bucket does not exist.");
    std::string path;
    for (std::size_t index = 2; index < segments.size(); ++index) path += (index > 2 ? "/" : "") + segments[index];

    // Who asks, by "Authorization: Firebase <ID token>".
    std::optional<CloudTestIDToken> caller;
    if (const auto header = request.header("Authorization"); header && header->starts_with("Firebase ")) {
      // 9 is the length of "Firebase ". A token that does not verify leaves the caller empty,
      // which is told apart from a missing header further down.
      caller = state->verifyIDToken(std::string_view(*header).substr(9));
    }
    const auto mayAccess = [&](std::string_view objectPath) {
      // The slash after the user ID matters: without it, user "u1" would also reach "users/u10/".
      return caller && objectPath.starts_with("users/" + caller->uid + "/");
    };

    // Comes before the check of the Authorization header, so a matching download token is enough
    // on its own, even beside an expired sign-in. A missing object gives 404 before access is
    // looked at.
    if (request.method == "GET" && !path.empty() && request.queryItem("alt") == "media") {
      const auto object = state->object(path);
      if (!object) return storageError(404, "Not Found.");
      const auto token = request.queryItem("token");
      const bool tokenMatches = token && std::ranges::find(object->downloadTokens, *token) != object->downloadTokens.end();
      if (!tokenMatches && !mayAccess(path)) return storageError(403, "Permission denied.");
      return TestResponse::bytes(object->bytes, object->contentType);
    }
    // A header that was sent but did not verify is refused here. Without a header the request goes
    // on, and the branches below answer 401 where they need a caller.
    if (request.header("Authorization") && !caller) return storageError(401, "Invalid or expired token.");

    if (request.method == "POST" && path.empty()) {
      const auto parts = multipartParts(request);
      // Exactly two parts: the JSON metadata first, then the object's bytes.
      if (!parts || parts->size() != 2) return storageError(400, "Invalid multipart request.");
      Json meta = Json::parse((*parts)[0].body, nullptr, false);
      if (meta.is_discarded() || !meta.is_object()) return storageError(400, "Invalid metadata.");
      // The name in the query wins over the one in the metadata. A query name that is present but
      // empty does not fall back, and ends in the error below.
      const std::string name = request.queryItem("name").value_or(stringField(meta, "name"));
      if (name.empty()) return storageError(400, "No object name.");
      if (!mayAccess(name)) return caller ? storageError(403, "Permission denied.") : storageError(401, "Unauthorized");
      // An object of exactly the maximum size is still accepted.
      if ((*parts)[1].body.size() > state->options().maxObjectBytes) return storageError(413, "Object too large.");
      CloudTestObject object;
      object.bytes = (*parts)[1].body;
      object.contentType = stringField(meta, "contentType");
      // The type is taken from the metadata, then from the second part's own header, then the
      // generic binary type.
      if (object.contentType.empty()) object.contentType = (*parts)[1].headers.value("Content-Type").value_or("application/octet-stream");
      if (const auto custom = meta.find("metadata"); custom != meta.end() && custom->is_object()) {
        for (const auto& [key, value] : custom->items()) {
          // Custom values that are not strings are left out without an error.
          if (value.is_string()) object.metadata[key] = value.get<std::string>();
        }
      }
      object.downloadTokens = {randomText(18)};
      state->putObject(name, object);
      // Built from the stored object, not the local one, whose generation and date were never set
      // here.
      return TestResponse::json(objectMetadata(bucket, name, *state->object(name)).dump());
    }
    if (request.method == "GET" && path.empty()) {
      const std::string prefix = request.queryItem("prefix").value_or("");
      // The prefix itself must lie in the caller's folder, so an empty prefix, or "users/u1"
      // without its final slash, is refused.
      if (!mayAccess(prefix)) return caller ? storageError(403, "Permission denied.") : storageError(401, "Unauthorized");
      const bool folders = request.queryItem("delimiter") == "/";
      const std::string pageToken = request.queryItem("pageToken").value_or("");
      std::size_t maxResults = 1000;
      if (const auto given = request.queryItem("maxResults")) {
        try {
          // Clamped to 1 through 1000: "0" becomes 1 and "5000" becomes 1000. Text that is not a
          // number throws and gives a 400.
          maxResults = std::clamp<std::size_t>(std::stoul(*given), 1, 1000);
        } catch (const std::exception&) {
          return storageError(400, "Invalid maxResults.");
        }
      }
      // The set merges the many objects of one folder into one entry and keeps names sorted, which
      // the page token below relies on.
      std::set<std::pair<std::string, bool>> entries;  // name, whether a folder
      for (const auto& name : state->objectPaths()) {
        if (!name.starts_with(prefix)) continue;
        // Looks for the first slash after the prefix. With prefix "users/u1/", the object
        // "users/u1/a/b.txt" becomes the folder "users/u1/a/", while "users/u1/c.txt" stays an
        // item.
        const auto slash = folders ? name.find('/', prefix.size()) : std::string::npos;
        if (slash == std::string::npos) {
          entries.emplace(name, false);
        } else {
          entries.emplace(name.substr(0, slash + 1), true);
        }
      }
      Json prefixes = Json::array();
      Json items = Json::array();
      std::size_t taken = 0;
      std::optional<std::string> next;
      for (const auto& [name, folder] : entries) {
        // The page token is the first name not yet returned, so that name itself belongs to this
        // page.
        if (name < pageToken) continue;
        // Reached only when one more entry exists after a full page. With entries a, b, c and a
        // limit of 2, the page holds a and b and the token is c; with a limit of 3 there is no
        // token.
        if (taken == maxResults) {
          next = name;
          break;
        }
        ++taken;
        if (folder) {
          prefixes.push_back(name);
        } else {
          items.push_back({{"name", name}, {"bucket", bucket}});
        }
      }
      Json reply{{"prefixes", prefixes}, {"items", items}};
      if (next) reply["nextPageToken"] = *next;
      return TestResponse::json(reply.dump());
    }
    // Other methods on the bare object collection end here, so the code below can count on a path.
    if (path.empty()) return storageError(405, "Method not allowed.");
    if (!mayAccess(path)) return caller ? storageError(403, "Permission denied.") : storageError(401, "Unauthorized");
    if (request.method == "GET") {
      const auto object = state->object(path);
      if (!object) return storageError(404, "Not Found.");
      return TestResponse::json(objectMetadata(bucket, path, *object).dump());
    }
    if (request.method == "DELETE") {
      if (!state->removeObject(path)) return storageError(404, "Not Found.");
      return TestResponse::withStatus(204);
    }
    return storageError(405, "Method not allowed.");
  }));
}

// Adds the routes under /__fake/ that steer the state from outside. The constructors do not call
// this, so a server has them only once it is called.
void CloudTestServer::mountControls() {
  const std::shared_ptr<CloudTestState> state = state_;
  const auto control = [this, state](std::string name, auto act) {
    http_.route("POST", "/__fake/" + name, [act](const RecordedRequest& request) {
      // A missing or unreadable body counts as an empty object, so each control falls back to its
      // defaults.
      const auto body = jsonBody(request).value_or(Json::object());
      try {
        return act(body);
      } catch (const std::exception& error) {
        // A field of the wrong type, such as a text for "count", makes the JSON library throw; the
        // caller then gets the reason with a 400.
        return TestResponse::json(Json{{"error", error.what()}}.dump(), 400);
      }
    });
  };
  control("users", [state](const Json& body) {
    const auto user = state->addUser(stringField(body, "email"), stringField(body, "password"));
    return TestResponse::json(Json{{"uid", user.uid}, {"email", user.email}}.dump());
  });
  control("expireTokens", [state](const Json&) {
    state->expireIDTokens();
    return TestResponse::json("{}");
  });
  control("revoke", [state](const Json& body) {
    state->revokeRefreshToken(stringField(body, "refreshToken"));
    return TestResponse::json("{}");
  });
  control("disable", [state](const Json& body) {
    // Without the "disabled" field the account is disabled; sending false enables it again.
    state->setDisabled(stringField(body, "email"), body.value("disabled", true));
    return TestResponse::json("{}");
  });
  control("enumerationProtection", [state](const Json& body) {
    state->setEnumerationProtection(body.value("on", true));
    return TestResponse::json("{}");
  });
  control("fault", [state](const Json& body) {
    // Later lines override earlier ones: a delay beats a drop, and a drop beats a status. A body
    // of {"drop": true, "delayMs": 200} therefore sets a 200 ms delay. Without a count the fault
    // holds for one request.
    CloudTestFault fault = CloudTestFault::withStatus(body.value("status", 503));
    if (body.value("drop", false)) fault = CloudTestFault::networkDrop();
    if (body.contains("delayMs")) fault = CloudTestFault::delayedBy(std::chrono::milliseconds(body.value("delayMs", 0)));
    state->fault(stringField(body, "path"), fault, body.value("count", 1));
    return TestResponse::json("{}");
  });
  // The requests since the start or the last reset, by method: the web half's by HTTP method and
  // path, the database half's by its method's full name.
  http_.route("GET", "/__fake/requests", [this, state](const RecordedRequest&) {
    Json counts = Json::object();
    for (const auto& request : http_.requests()) {
      // Control calls are left out, so asking for the counts does not change them.
      if (request.path.starts_with("/__fake/")) continue;
      const std::string key = request.method + " " + request.path;
      counts[key] = counts.value(key, 0) + 1;
    }
    for (const auto& [method, count] : state->requestCounts()) counts[method] = count;
    return TestResponse::json(counts.dump());
  });
  control("resetRequests", [this, state](const Json&) {
    // Both halves are cleared together, because the counts route merges them into one object.
    http_.clearRequests();
    state->resetRequestCounts();
    return TestResponse::json("{}");
  });
  http_.route("GET", "/__fake/outbox", [state](const RecordedRequest&) {
    Json mails = Json::array();
    // Lets a test read the reset code that sendOobCode made, which its own reply leaves out.
    for (const auto& mail : state->outbox()) {
      mails.push_back({{"requestType", mail.requestType}, {"email", mail.email}, {"code", mail.code}});
    }
    return TestResponse::json(mails.dump());
  });
}

}  // namespace Platform
