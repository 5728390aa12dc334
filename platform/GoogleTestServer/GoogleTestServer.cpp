/*
 * Plays Google's sign-in, token, Calendar and People endpoints on a local HTTP server for tests. A
 * client calls authorize() for a single-use code, exchanges it in token() for an access token and
 * perhaps a refresh token, and sends the access token with API requests, where caller() turns it
 * back into an account and scopes. Codes, tokens, accounts, switches and queued faults live in one
 * State, shared with the request handlers and guarded by its mutex. Each route set up here passes
 * through withFaults(), which can answer in the handler's place.
 */
#include "platform/GoogleTestServer/GoogleTestServer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>

#include "platform/Base/Format.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/Separated.hpp"
#include "platform/Base/URLComponents.hpp"
#include "platform/Crypto/Base64.hpp"
#include "platform/Crypto/SecureRandom.hpp"
#include "platform/Crypto/Sha256.hpp"
#include "platform/GoogleTestServer/GoogleTestCalendarService.hpp"
#include "platform/GoogleTestServer/GoogleTestPeopleService.hpp"
#include "platform/Http/HttpURL.hpp"

namespace Platform {
namespace {

// Ten minutes on the server's own clock, so a test that sets options.now can run a code out.
constexpr double codeLifetimeSeconds = 600;

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// URL-safe Base64, so the text can stand in a query as it is; 24 bytes make 32 characters.
std::string randomText(std::size_t bytes) {
  std::vector<std::uint8_t> buffer(bytes);
  SecureRandom::fill(SecureRandom::systemSource(), buffer);
  return Base64::encodeURL(buffer);
}

// Tells an absent parameter from an empty one. token() reads its POST parameters from
// request.query as well.
std::optional<std::string> parameter(const RecordedRequest& request, const std::string& name) {
  const auto found = request.query.find(name);
  if (found == request.query.end()) return std::nullopt;
  return found->second;
}

// A desktop client's redirect: http to a loopback host, any port and path.
bool isLoopbackRedirect(std::string_view uri) {
  const auto url = URLComponents::parse(uri);
  return url && url->scheme() == "http" && !url->fragment() && url->hasLoopbackHost();
}

// The length and alphabet PKCE sets. An S256 challenge is the Base64 of 32 bytes, so 43
// characters.
bool isChallenge(std::string_view text) {
  return text.size() >= 43 && text.size() <= 128 && std::ranges::all_of(text, [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '.' || c == '_' || c == '~';
         });
}

// The consent screen's refusal: Google shows an error page and redirects nowhere.
TestResponse errorPage(int status, std::string_view error, std::string_view detail) {
  return TestResponse::text(fmt::format("Error {}: {}\n{}\n", status, error, detail), status);
}

// OAuth's flat error shape, unlike the nested one errorReply() gives for the API paths.
TestResponse tokenError(int status, std::string_view error, std::string_view description) {
  return TestResponse::json(Json{{"error", error}, {"error_description", description}}.dump(), status);
}

// This and the next two tables fill in an errorReply() for a status fault. A status not listed
// still gets a full body: 502 gives "Error", "backendError" and "INTERNAL".
std::string reasonPhrase(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Invalid Credentials";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 410: return "Resource has been deleted";
    case 412: return "Precondition Failed";
    case 429: return "Rate Limit Exceeded";
    case 500: return "Backend Error";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

std::string reasonCode(int status) {
  switch (status) {
    case 400: return "badRequest";
    case 401: return "authError";
    case 403: return "forbidden";
    case 404: return "notFound";
    case 409: return "duplicate";
    case 410: return "deleted";
    case 412: return "conditionNotMet";
    case 429: return "rateLimitExceeded";
    default: return "backendError";
  }
}

std::string statusName(int status) {
  switch (status) {
    case 400: return "INVALID_ARGUMENT";
    case 401: return "UNAUTHENTICATED";
    case 403: return "PERMISSION_DENIED";
    case 404: return "NOT_FOUND";
    case 409: return "ALREADY_EXISTS";
    case 410: return "NOT_FOUND";
    case 412: return "FAILED_PRECONDITION";
    case 429: return "RESOURCE_EXHAUSTED";
    case 503: return "UNAVAILABLE";
    default: return "INTERNAL";
  }
}

}  // namespace

// Held by shared pointer, so handlers that captured it keep it alive. Its methods other than
// authorize(), token() and takeFault() leave locking to the caller.
struct GoogleTestServer::State {
  // What authorize() saw, kept so token() can check the exchange against it. authorize() fills it
  // by position, so the order of the fields matters.
  struct Code {
    std::string clientID;
    std::string redirectURI;
    std::string challenge;
    std::string email;
    std::vector<std::string> scopes;
    bool offline = false;
    bool consentPrompt = false;
    Date expiry;
  };
  struct Grant {  // what a refresh token stands for
    std::string email;
    std::string clientID;
    std::vector<std::string> scopes;
  };
  struct AccessToken {
    std::string email;
    std::vector<std::string> scopes;
    Date expiry;
  };
  struct PendingFault {
    GoogleTestFault fault;
    int remaining = 0;
  };

  // Set in the constructor before any route is added and unchanged after, like baseURL, so both
  // are read without the lock.
  Options options;
  // Guards the accounts, consent, switches, codes, tokens and faults below. It is not recursive: a
  // method called with it held must not take it again.
  mutable std::mutex mutex;
  std::vector<GoogleTestAccount> accounts;
  GoogleTestConsent consent;
  bool withholdsRefreshTokens = false;
  bool refreshGivesNewRefreshToken = false;
  bool omitsIDToken = false;
  bool omitsEmailClaim = false;
  std::map<std::string, Code> codes;
  std::map<std::string, Grant> refreshTokens;
  std::set<std::string> hasRefreshToken;  // accounts that were given one
  std::map<std::string, AccessToken> accessTokens;
  std::map<std::string, std::deque<PendingFault>> faults;
  std::string baseURL;

  // Also called with the mutex held, so an options.now that calls a locking method of the server
  // would deadlock.
  Date now() const { return options.now ? options.now() : Date::now(); }

  // The pointer leads into the accounts vector and is good only while the mutex is held, as
  // addAccount() may move the elements.
  const GoogleTestAccount* findAccount(std::string_view email) const {
    const auto found = std::ranges::find(accounts, email, &GoogleTestAccount::email);
    return found == accounts.end() ? nullptr : &*found;
  }

  static std::string subOf(const GoogleTestAccount& account) {
    if (!account.sub.empty()) return account.sub;
    // Twenty-one digits, as Google's are, stable for the e-mail.
    const auto digest = Sha256::hash(account.email);
    std::string sub = "1";
    // Each digit is a digest byte modulo 10, so byte 137 gives 7; with the leading 1, twenty bytes
    // are used.
    for (std::size_t i = 0; sub.size() < 21; ++i) sub.push_back(static_cast<char>('0' + digest[i % digest.size()] % 10));
    return sub;
  }

  // Builds a JWT of three Base64 parts. The header says "none" and the last part is just the word
  // "unsigned" encoded, so there is no signature to check.
  std::string idToken(const GoogleTestAccount& account, Date issued) const {
    Json claims = {{"iss", "https://accounts.google.com"},
                   {"azp", options.clientID},
                   {"aud", options.clientID},
                   {"sub", subOf(account)}};
    if (!omitsEmailClaim) {
      claims["email"] = account.email;
      claims["email_verified"] = true;
    }
    const auto iat = static_cast<std::int64_t>(std::floor(issued.timeIntervalSince1970()));
    claims["iat"] = iat;
    // A fixed hour, whatever accessTokenLifetime is.
    claims["exp"] = iat + 3600;
    const std::string header = Json{{"alg", "none"}, {"typ", "JWT"}}.dump();
    return Base64::encodeURL(bytesOf(header)) + "." + Base64::encodeURL(bytesOf(claims.dump())) + "." +
           Base64::encodeURL(bytesOf("unsigned"));
  }

  // The token reply for a grant; the caller holds the mutex.
  Json tokenReply(const GoogleTestAccount& account, const std::vector<std::string>& scopes,
                  const std::optional<std::string>& refreshToken) {
    // Read once so the access token's expiry and the ID token's times start from the same instant.
    const Date issued = now();
    std::string accessToken = "ya29." + randomText(24);
    accessTokens[accessToken] = {account.email, scopes,
                                 issued.addingTimeInterval(static_cast<double>(options.accessTokenLifetime.count()))};
    Json reply = {{"access_token", accessToken}, {"expires_in", options.accessTokenLifetime.count()}};
    if (refreshToken) reply["refresh_token"] = *refreshToken;
    reply["scope"] = joinedPieces(scopes, ' ');
    reply["token_type"] = "Bearer";
    if (!omitsIDToken) reply["id_token"] = idToken(account, issued);
    return reply;
  }

  // The caller holds the mutex. Earlier refresh tokens of the account stay valid; noting the
  // e-mail is what makes a later sign-in go without one in token().
  std::string newRefreshToken(const std::string& email, const std::vector<std::string>& scopes) {
    std::string token = "1//0" + randomText(32);
    refreshTokens[token] = {email, options.clientID, scopes};
    hasRefreshToken.insert(email);
    return token;
  }

  // The request is checked first, from its own parameters and the fixed options, so no lock is
  // needed yet. Each failed check answers with a page and not a redirect, so the client's listener
  // hears nothing.
  TestResponse authorize(const RecordedRequest& request) {
    const auto clientID = parameter(request, "client_id");
    if (clientID != options.clientID) return errorPage(401, "invalid_client", "The OAuth client was not found.");
    const auto redirectURI = parameter(request, "redirect_uri");
    if (!redirectURI || !isLoopbackRedirect(*redirectURI)) {
      return errorPage(400, "invalid_request", "redirect_uri must be a loopback address over http.");
    }
    if (parameter(request, "response_type") != "code") {
      return errorPage(400, "unsupported_response_type", "response_type must be code.");
    }
    const auto challenge = parameter(request, "code_challenge");
    if (parameter(request, "code_challenge_method") != "S256" || !challenge || !isChallenge(*challenge)) {
      return errorPage(400, "invalid_request", "A code_challenge with code_challenge_method S256 is required.");
    }
    const auto sentState = parameter(request, "state");
    if (!sentState || sentState->empty()) return errorPage(400, "invalid_request", "A state is required.");
    const auto requested = separatedPieces(parameter(request, "scope").value_or(""), ' ');
    if (requested.empty()) return errorPage(400, "invalid_scope", "Missing required parameter: scope");

    const std::lock_guard lock(mutex);
    const GoogleTestAccount* account = nullptr;
    // The account set in the consent comes first, then a login_hint that names a known account,
    // then the first account added. An unknown consent e-mail does not fall back and ends in the
    // error below.
    if (!consent.email.empty()) {
      account = findAccount(consent.email);
    } else if (const auto hint = parameter(request, "login_hint"); hint && findAccount(*hint)) {
      account = findAccount(*hint);
    } else if (!accounts.empty()) {
      account = &accounts.front();
    }
    if (account == nullptr) return errorPage(400, "access_denied", "No account signs in.");

    std::vector<HttpURL::QueryItem> reply;
    // Lets a test check that the client compares the state it gets back with the one it sent.
    switch (consent.state) {
      case GoogleTestConsent::State::kept: reply.emplace_back("state", *sentState); break;
      case GoogleTestConsent::State::altered: reply.emplace_back("state", *sentState + "x"); break;
      case GoogleTestConsent::State::dropped: break;
    }
    if (consent.deny) {
      reply.emplace_back("error", "access_denied");
    } else {
      std::vector<std::string> granted;
      // Keeps the requested order. No grants list means all; otherwise scopes outside it are
      // silently left out, and a code is issued even if none remain.
      for (const auto& scope : requested) {
        if (!account->grants || std::ranges::find(*account->grants, scope) != account->grants->end()) {
          granted.push_back(scope);
        }
      }
      std::string code = "4/0" + randomText(32);
      codes[code] = {*clientID,
                     *redirectURI,
                     *challenge,
                     account->email,
                     granted,
                     parameter(request, "access_type") == "offline",
                     parameter(request, "prompt") == "consent",
                     now().addingTimeInterval(codeLifetimeSeconds)};
      reply.emplace_back("code", std::move(code));
      reply.emplace_back("scope", joinedPieces(granted, ' '));
    }
    // The delay goes with the response and is not waited out here, where the mutex is held.
    return TestResponse::redirect(HttpURL::withQuery(*redirectURI, reply)).delayed(consent.delay);
  }

  TestResponse token(const RecordedRequest& request) {
    if (parameter(request, "client_id") != options.clientID) {
      return tokenError(401, "invalid_client", "The OAuth client was not found.");
    }
    if (!options.clientSecret.empty() && parameter(request, "client_secret") != options.clientSecret) {
      return tokenError(401, "invalid_client", "Unauthorized");
    }
    const auto grantType = parameter(request, "grant_type");
    const std::lock_guard lock(mutex);
    if (grantType == "authorization_code") {
      const auto found = codes.find(parameter(request, "code").value_or(""));
      if (found == codes.end()) return tokenError(400, "invalid_grant", "Malformed auth code.");
      // Copied, since the erase below ends the life of the entry.
      const Code code = found->second;
      codes.erase(found);  // single-use, whatever follows
      // A code is already dead at exactly 600 seconds.
      if (code.expiry <= now()) return tokenError(400, "invalid_grant", "Bad Request");
      if (parameter(request, "redirect_uri") != code.redirectURI) {
        return tokenError(400, "redirect_uri_mismatch", "Bad Request");
      }
      const auto verifier = parameter(request, "code_verifier");
      // PKCE: hashing the verifier must give the challenge sent to authorize(), which ties the
      // exchange to the client that began it.
      if (!verifier || Base64::encodeURL(Sha256::hash(*verifier)) != code.challenge) {
        return tokenError(400, "invalid_grant", "Invalid code verifier.");
      }
      const GoogleTestAccount* account = findAccount(code.email);
      if (account == nullptr) return tokenError(400, "invalid_grant", "Account has been deleted");
      std::optional<std::string> refreshToken;
      // Offline access yields a refresh token while the account has been given none, and later
      // only with prompt=consent. So a second offline sign-in without the prompt gets no new
      // refresh token.
      if (code.offline && !withholdsRefreshTokens && (code.consentPrompt || !hasRefreshToken.contains(code.email))) {
        refreshToken = newRefreshToken(code.email, code.scopes);
      }
      return TestResponse::json(tokenReply(*account, code.scopes, refreshToken).dump());
    }
    if (grantType == "refresh_token") {
      const auto found = refreshTokens.find(parameter(request, "refresh_token").value_or(""));
      if (found == refreshTokens.end() || found->second.clientID != options.clientID) {
        return tokenError(400, "invalid_grant", "Token has been expired or revoked.");
      }
      const Grant grant = found->second;
      const GoogleTestAccount* account = findAccount(grant.email);
      if (account == nullptr) return tokenError(400, "invalid_grant", "Token has been expired or revoked.");
      std::optional<std::string> refreshToken;
      // The old refresh token is not removed, so both work after this.
      if (refreshGivesNewRefreshToken && !withholdsRefreshTokens) {
        refreshToken = newRefreshToken(grant.email, grant.scopes);
      }
      return TestResponse::json(tokenReply(*account, grant.scopes, refreshToken).dump());
    }
    return tokenError(400, "unsupported_grant_type", "Invalid grant_type: " + grantType.value_or(""));
  }

  // The fault to answer for this request, taken off its path's list.
  // The first one set for its method (or for any) answers.
  std::optional<GoogleTestFault> takeFault(const std::string& path, const std::string& method) {
    const std::lock_guard lock(mutex);
    const auto found = faults.find(path);
    if (found == faults.end()) return std::nullopt;
    auto& pending = found->second;
    const auto next = std::ranges::find_if(
        pending, [&](const PendingFault& fault) { return fault.fault.method.empty() || fault.fault.method == method; });
    if (next == pending.end()) return std::nullopt;
    const GoogleTestFault fault = next->fault;
    // With a count of 2 the first request leaves 1 and the second takes it to 0 and removes the
    // entry, which is why the fault was copied first.
    if (--next->remaining <= 0) pending.erase(next);
    return fault;
  }
};

GoogleTestServer::GoogleTestServer() : GoogleTestServer(Options{}) {}

// options.port is read before the body moves options into the state. The two services are created
// before the prefix routes whose handlers use them.
GoogleTestServer::GoogleTestServer(Options options)
    : state_(std::make_shared<State>()), http_(HttpTestServer::Transport::http, options.port) {
  state_->options = std::move(options);
  state_->baseURL = "http://127.0.0.1:" + std::to_string(http_.port());
  const std::shared_ptr<State> state = state_;
  route("GET", std::string(authorizationPath), [state](const RecordedRequest& request) { return state->authorize(request); });
  route("POST", std::string(tokenPath), [state](const RecordedRequest& request) { return state->token(request); });
  calendar_ = std::make_unique<GoogleTestCalendarService>([state] { return state->now(); });
  people_ = std::make_unique<GoogleTestPeopleService>();
  // Uses `this`, unlike the sign-in handlers, so it must not run after the server is gone.
  http_.routePrefix("/calendar/v3", withFaults([this](const RecordedRequest& request) {
    const auto who = caller(request);
    return who ? calendar_->answer(request, *who) : unauthorized();
  }));
  http_.routePrefix("/v1", withFaults([this](const RecordedRequest& request) {
    const auto who = caller(request);
    return who ? people_->answer(request, *who) : unauthorized();
  }));
}

// Serving is stopped before the members go, as the API handlers use calendar_, people_ and `this`.
GoogleTestServer::~GoogleTestServer() { http_.stop(); }

std::string GoogleTestServer::baseURL() const { return state_->baseURL; }
std::string GoogleTestServer::authorizationEndpoint() const { return baseURL() + std::string(authorizationPath); }
std::string GoogleTestServer::tokenEndpoint() const { return baseURL() + std::string(tokenPath); }
const GoogleTestServer::Options& GoogleTestServer::options() const { return state_->options; }
Date GoogleTestServer::now() const { return state_->now(); }

// Replaces an account with the same e-mail in place, so the order, and with it the default account
// for sign-in, stays. The match is exact, including case.
void GoogleTestServer::addAccount(GoogleTestAccount account) {
  const std::lock_guard lock(state_->mutex);
  const auto found = std::ranges::find(state_->accounts, account.email, &GoogleTestAccount::email);
  if (found != state_->accounts.end()) {
    *found = std::move(account);
  } else {
    state_->accounts.push_back(std::move(account));
  }
}

// Returns a copy, since the pointer may not leave the lock.
std::optional<GoogleTestAccount> GoogleTestServer::account(std::string_view email) const {
  const std::lock_guard lock(state_->mutex);
  const GoogleTestAccount* found = state_->findAccount(email);
  if (found == nullptr) return std::nullopt;
  return *found;
}

std::vector<GoogleTestAccount> GoogleTestServer::accounts() const {
  const std::lock_guard lock(state_->mutex);
  return state_->accounts;
}

// Replaces the whole consent, which then holds for each sign-in until the next call.
void GoogleTestServer::setConsent(GoogleTestConsent consent) {
  const std::lock_guard lock(state_->mutex);
  state_->consent = std::move(consent);
}

// Wins over prompt=consent and over setRefreshGivesNewRefreshToken(), but grantTokens() does not
// look at it.
void GoogleTestServer::setWithholdsRefreshTokens(bool withholds) {
  const std::lock_guard lock(state_->mutex);
  state_->withholdsRefreshTokens = withholds;
}

void GoogleTestServer::setRefreshGivesNewRefreshToken(bool gives) {
  const std::lock_guard lock(state_->mutex);
  state_->refreshGivesNewRefreshToken = gives;
}

void GoogleTestServer::setOmitsIDToken(bool omits) {
  const std::lock_guard lock(state_->mutex);
  state_->omitsIDToken = omits;
}

// The ID token is still sent, without email and email_verified.
void GoogleTestServer::setOmitsEmailClaim(bool omits) {
  const std::lock_guard lock(state_->mutex);
  state_->omitsEmailClaim = omits;
}

// Skips the consent flow: the scopes are taken as given, without a look at the account's grants,
// and a refresh token always comes with them. The account then counts as having been given one, so
// a later sign-in without prompt=consent brings none. Throws for an unknown e-mail.
Json GoogleTestServer::grantTokens(std::string_view email, const std::vector<std::string>& scopes) {
  const std::lock_guard lock(state_->mutex);
  const GoogleTestAccount* account = state_->findAccount(email);
  if (account == nullptr) throw std::invalid_argument("the fake knows no account " + std::string(email));
  return state_->tokenReply(*account, scopes, state_->newRefreshToken(account->email, scopes));
}

// Refresh tokens stay, so a client gets a 401 and can then refresh.
void GoogleTestServer::expireAccessTokens() {
  const std::lock_guard lock(state_->mutex);
  state_->accessTokens.clear();
}

// Gives nothing for a missing header or another scheme, an unknown or expired token, or an account
// not found; the API handlers turn all of these into the same 401.
std::optional<GoogleTestCaller> GoogleTestServer::caller(const RecordedRequest& request) const {
  const auto header = request.header("Authorization");
  constexpr std::string_view scheme = "Bearer ";
  if (!header || header->size() <= scheme.size()) return std::nullopt;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (!std::ranges::equal(std::string_view(*header).substr(0, scheme.size()), scheme, {}, lower, lower)) {
    return std::nullopt;
  }
  const std::string token = header->substr(scheme.size());
  const Date now = state_->now();
  const std::lock_guard lock(state_->mutex);
  const auto found = state_->accessTokens.find(token);
  if (found == state_->accessTokens.end() || found->second.expiry <= now) return std::nullopt;
  const GoogleTestAccount* account = state_->findAccount(found->second.email);
  if (account == nullptr) return std::nullopt;
  return GoogleTestCaller{account->email, found->second.scopes, account->domainAccount};
}

TestResponse GoogleTestServer::errorReply(int code, std::string_view message, std::string_view reason,
                                          std::string_view status) {
  const Json body = {
      {"error",
       {{"code", code},
        {"message", message},
        {"errors", Json::array({{{"message", message}, {"domain", "global"}, {"reason", reason}}})},
        {"status", status}}}};
  return TestResponse::json(body.dump(), code);
}

TestResponse GoogleTestServer::unauthorized() {
  return errorReply(401,
                    "Request had invalid authentication credentials. Expected OAuth 2 access token, login cookie "
                    "or other valid authentication credential.",
                    "authError", "UNAUTHENTICATED")
      .header("WWW-Authenticate", "Bearer realm=\"https://accounts.google.com/\", error=\"invalid_token\"");
}

// Queues behind faults already set for the path; a count of zero or less does nothing. The path
// must equal the request's exactly, also for handlers added by prefix.
void GoogleTestServer::fault(std::string path, GoogleTestFault fault, int count) {
  if (count <= 0) return;
  const std::lock_guard lock(state_->mutex);
  state_->faults[std::move(path)].push_back({fault, count});
}

// The fault is taken before the handler runs, so on the API paths it comes even before the token
// check.
GoogleTestServer::Handler GoogleTestServer::withFaults(Handler handler) const {
  const std::shared_ptr<State> state = state_;
  return [state, handler = std::move(handler)](const RecordedRequest& request) {
    const auto fault = state->takeFault(request.path, request.method);
    if (!fault) return handler(request);
    switch (fault->kind) {
      case GoogleTestFault::Kind::status:
        return errorReply(fault->status, reasonPhrase(fault->status), reasonCode(fault->status),
                          statusName(fault->status));
      // Of the four kinds only this one runs the handler, so its effects happen; the others change
      // nothing in the services.
      case GoogleTestFault::Kind::delay:
        return handler(request).delayed(fault->delay);
      case GoogleTestFault::Kind::malformedJson:
        return TestResponse::malformedJson();
      case GoogleTestFault::Kind::wrongKind:
        return TestResponse::json(R"({"kind":"vorna#unexpected"})");
    }
    return handler(request);
  };
}

// Handlers added here can have faults too; one put on http() directly does not pass through
// withFaults().
void GoogleTestServer::route(std::string method, std::string path, Handler handler) {
  http_.route(std::move(method), std::move(path), withFaults(std::move(handler)));
}

GoogleTestCalendarService& GoogleTestServer::calendar() { return *calendar_; }
GoogleTestPeopleService& GoogleTestServer::people() { return *people_; }

HttpTestServer& GoogleTestServer::http() { return http_; }

std::vector<RecordedRequest> GoogleTestServer::requests() const { return http_.requests(); }

}  // namespace Platform
