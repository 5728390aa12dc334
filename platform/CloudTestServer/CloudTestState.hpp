#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/CloudTestServer/CloudTestFault.hpp"
#include "platform/CloudTestServer/CloudTestIDToken.hpp"
#include "platform/CloudTestServer/CloudTestMail.hpp"
#include "platform/CloudTestServer/CloudTestObject.hpp"
#include "platform/CloudTestServer/CloudTestUser.hpp"

namespace Platform {

// What the fake cloud service knows, shared by its halves (the web half: identity, tokens and
// file storage; the database half) and safe to use from any thread: the accounts, the refresh
// tokens, the password-reset outbox, the stored objects, the faults waiting for their paths and
// the clock. ID tokens are signed with a key made for this state alone, so each half verifies the
// tokens the other handed out and no token of another run counts.
class CloudTestState {
 public:
  using Now = std::function<Date()>;

  struct Options {
    std::string projectID = "vorna-fake-cloud";
    std::string apiKey = "vorna-fake-cloud";
    std::string bucket = "vorna-fake-cloud";
    std::chrono::seconds tokenLifetime{3600};
    // The largest object storage takes.
    std::size_t maxObjectBytes = 5 * 1024 * 1024;
    // The fake's clock (called on the servers' threads); the system's when unset.
    Now now;
  };

  // What a sign-in hands out.
  struct Tokens {
    std::string idToken;
    std::string refreshToken;
    std::chrono::seconds expiresIn{0};
  };

  // The reason a password sign-in fails, in the service's words ("EMAIL_NOT_FOUND", …).
  struct SignInRefusal {
    std::string message;
  };

  CloudTestState();
  explicit CloudTestState(Options options);
  CloudTestState(const CloudTestState&) = delete;
  CloudTestState& operator=(const CloudTestState&) = delete;

  const Options& options() const { return options_; }
  Date now() const;

  // Accounts. addUser throws std::invalid_argument for an e-mail that has one.
  CloudTestUser addUser(std::string email, std::string password);
  std::optional<CloudTestUser> user(std::string_view uid) const;
  std::optional<CloudTestUser> userByEmail(std::string_view email) const;
  std::vector<CloudTestUser> users() const;
  void setDisabled(std::string_view email, bool disabled);
  // Removes the account and every refresh token it holds.
  void removeUser(std::string_view uid);
  // On (the default of newer projects): a wrong password and an unknown e-mail both answer
  // INVALID_LOGIN_CREDENTIALS; off: INVALID_PASSWORD and EMAIL_NOT_FOUND.
  void setEnumerationProtection(bool on);
  bool enumerationProtection() const;

  // A password sign-in: the user (with its last login now) or the service's refusal.
  std::variant<CloudTestUser, SignInRefusal> signIn(std::string_view email, std::string_view password);
  // Fresh tokens for the user.
  Tokens issueTokens(const CloudTestUser& user);
  // A refresh: a new ID token (the refresh token stays) for the refresh token's user, or the
  // refusal's message
  // ("INVALID_REFRESH_TOKEN", "TOKEN_EXPIRED", "USER_DISABLED", "USER_NOT_FOUND").
  std::variant<Tokens, SignInRefusal> refresh(std::string_view refreshToken);
  // The claims of an ID token this state signed that has not expired (nor been expired by
  // expireIDTokens()) and whose user still exists and is enabled.
  std::optional<CloudTestIDToken> verifyIDToken(std::string_view token) const;
  // Every ID token handed out until now stops counting.
  void expireIDTokens();
  void revokeRefreshToken(std::string_view refreshToken);
  // Every refresh token of the user stops counting.
  void revokeRefreshTokens(std::string_view uid);
  std::size_t refreshCount() const;

  // The outbox of mails the service would have sent.
  void sendMail(CloudTestMail mail);
  std::vector<CloudTestMail> outbox() const;

  // Stored objects, by their full path ("users/u1/attachments/a.bin").
  void putObject(std::string path, CloudTestObject object);
  std::optional<CloudTestObject> object(std::string_view path) const;
  bool removeObject(std::string_view path);
  // Paths in order.
  std::vector<std::string> objectPaths() const;

  // The next `count` requests to `path` (an HTTP path without its query, or a database method's
  // name) answer `fault`; faults for one path answer in the order they were set.
  void fault(std::string path, CloudTestFault fault, int count = 1);
  // The fault due for a request to `path`, consumed; nothing when none waits.
  std::optional<CloudTestFault> takeFault(std::string_view path);

  // Requests served by either half, by method: a database method's full name
  // ("/google.firestore.v1.Firestore/Commit") or an HTTP method and path ("POST /v1/token").
  void countRequest(std::string_view method);
  std::map<std::string, std::size_t, std::less<>> requestCounts() const;
  std::size_t requestCount(std::string_view method) const;
  void resetRequestCounts();

 private:
  struct PendingFault {
    CloudTestFault fault;
    int remaining = 0;
  };

  Date nowLocked() const { return options_.now ? options_.now() : Date::now(); }
  std::string signedIDToken(const CloudTestUser& user);  // under the lock

  const Options options_;
  const std::string signingKey_;
  mutable std::mutex mutex_;
  std::map<std::string, CloudTestUser, std::less<>> users_;  // by uid
  std::map<std::string, std::string, std::less<>> refreshTokens_;  // token -> uid
  std::vector<CloudTestMail> outbox_;
  std::map<std::string, CloudTestObject, std::less<>> objects_;
  std::map<std::string, std::vector<PendingFault>, std::less<>> faults_;
  std::map<std::string, std::size_t, std::less<>> requestCounts_;
  bool enumerationProtection_ = true;
  std::int64_t nextTokenSerial_ = 1;
  std::int64_t firstValidSerial_ = 0;
  std::size_t nextUser_ = 1;
  std::size_t refreshes_ = 0;
};

}  // namespace Platform
