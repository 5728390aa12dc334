#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CloudTestServer/CloudTestState.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"

namespace Platform {

// The fake cloud service's web half on a loopback test server: the identity service
// ("/v1/accounts:signUp", ":signInWithPassword", ":lookup", ":sendOobCode", ":delete"), the token
// service ("/v1/token") and file storage ("/v0/b/{bucket}/o…"), in the services' own shapes, on
// the shared state (a database half started beside it uses the same state()). Each identity call
// needs the state's API key. Storage takes "Authorization: Firebase <ID token>"; an object below
// "users/{uid}/" only with that user's token; a download ("alt=media") needs only one of the
// object's download tokens. Faults come from the state (CloudTestState::fault), keyed by the
// decoded path without its query. Every request is recorded (requests()).
//
// mountControls() adds the "/__fake/…" endpoints the command-line fake serves: POST
// "/__fake/users" {email, password}, "/__fake/expireTokens", "/__fake/revoke" {refreshToken},
// "/__fake/disable" {email}, "/__fake/enumerationProtection" {on}, "/__fake/fault" {path,
// status | drop | delayMs, count}, GET "/__fake/outbox", GET "/__fake/requests" (the requests served
// so far by method: {"POST /v1/token": 2, "/google.firestore.v1.Firestore/Commit": 5, …}) and POST
// "/__fake/resetRequests".
class CloudTestServer {
 public:
  struct Options {
    CloudTestState::Options state;
    int port = 0;  // 0 lets the system pick
  };

  static constexpr std::string_view tokenPath = "/v1/token";

  CloudTestServer();
  explicit CloudTestServer(Options options);
  // The web half of a state shared with another half.
  explicit CloudTestServer(std::shared_ptr<CloudTestState> state, int port = 0);
  ~CloudTestServer();
  CloudTestServer(const CloudTestServer&) = delete;
  CloudTestServer& operator=(const CloudTestServer&) = delete;

  // "http://127.0.0.1:<port>", without a closing "/": the identity, token and storage address.
  std::string baseURL() const;
  CloudTestState& state();
  const std::shared_ptr<CloudTestState>& sharedState() const;

  void mountControls();

  HttpTestServer& http();
  std::vector<RecordedRequest> requests() const;
  std::size_t requestCount(std::string_view path) const;

  // The identity service's error body: {"error":{"code","message","errors":[{"message","domain",
  // "reason"}]}}.
  static TestResponse identityError(int code, std::string_view message);
  // File storage's error body: {"error":{"code","message"}}.
  static TestResponse storageError(int code, std::string_view message);

 private:
  void mount();

  std::shared_ptr<CloudTestState> state_;
  // Declared last, so it stops (and no handler runs) before the state goes.
  HttpTestServer http_;
};

}  // namespace Platform
