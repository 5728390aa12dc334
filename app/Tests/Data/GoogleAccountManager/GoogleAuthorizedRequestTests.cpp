/*
 * Checks the manager's plain authorized HTTP request against a local test server: which answer
 * becomes a body, which becomes an error, and what is sent. The fixture stores one account, the
 * server is given a route, and the request is run and compared with both the result and the
 * recorded request.
 */
#include <gmock/gmock.h>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleError.hpp"
#include "app/Tests/Data/GoogleAccountManager/GoogleAccountTestSupport.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"

namespace Vorna::AuthorizedRequestTesting {
namespace {

using Code = GooglePeopleError::Code;

class GoogleAuthorizedRequestTest : public GoogleAccountTesting::GoogleAccountTest {
 protected:
  // The token is valid for another hour by the test's clock, so it can be sent as stored. The
  // first test relies on that when it expects "Bearer access".
  GoogleAuthorizedRequestTest() {
    run(manager->upsertAccount(GoogleAccountTesting::account("ada@example.com", seconds->load() + 3600)));
  }
  Platform::HttpTestServer server;
};

TEST_F(GoogleAuthorizedRequestTest, AnAnswerIsTheBodyOrTheErrorItAmountsTo) {
  struct Row {
    const char* name;
    Platform::TestResponse answer;
    std::optional<GooglePeopleError> error;
  };
  // A 403 is told apart by its message: wording about scopes, in whatever case, means a missing
  // scope, wording about credentials means unauthorized, and without a message it stays a plain
  // failed request.
  const Row rows[] = {
      {"ok", Platform::TestResponse::json(R"({"results":[]})"), std::nullopt},
      {"no content", Platform::TestResponse::withStatus(204), std::nullopt},
      {"unauthorized", Platform::TestResponse::withStatus(401), GooglePeopleError(Code::unauthorized)},
      {"scopes", Platform::TestResponse::json(R"({"error":{"message":"Request had INSUFFICIENT authentication SCOPES."}})", 403),
       GooglePeopleError(Code::missingScope)},
      {"credentials", Platform::TestResponse::json(R"({"error":{"message":"Invalid authentication credentials"}})", 403),
       GooglePeopleError(Code::unauthorized)},
      {"empty refusal", Platform::TestResponse::withStatus(403), GooglePeopleError::requestFailed(403)},
      {"server error", Platform::TestResponse::withStatus(500, "oops"), GooglePeopleError::requestFailed(500)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    server.route("GET", "/v1/people", row.answer);
    // Both ways out are checked against the row. A body where an error was due fails the first
    // check, and an error where none was due fails in the handler, because it is compared with an
    // empty optional.
    try {
      const std::string body = run(manager->authorizedRequest("ada@example.com", server.url("/v1/people"), "GET"));
      EXPECT_FALSE(row.error.has_value());
      // For the 204 answer this means an empty body, which counts as success.
      EXPECT_EQ(body, row.answer.body);
    } catch (const GooglePeopleError& error) {
      EXPECT_EQ(std::optional(error), row.error);
    }
  }
  const auto sent = server.lastRequest();
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->header("Authorization"), "Bearer access");
  EXPECT_EQ(sent->header("Accept"), "application/json");
  // A request without a body names no content type; the next test shows the opposite case.
  EXPECT_EQ(sent->header("Content-Type"), std::nullopt);
}

TEST_F(GoogleAuthorizedRequestTest, ABodyGoesAsJSONAndAnUnknownAccountSendsNothing) {
  server.route("POST", "/v1/batch", Platform::TestResponse::json("{}"));
  (void)run(manager->authorizedRequest("ADA@example.com", server.url("/v1/batch"), "POST", R"({"a":1})"));
  const auto sent = server.lastRequest();
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->method, "POST");
  EXPECT_EQ(sent->body, R"({"a":1})");
  EXPECT_EQ(sent->header("Content-Type"), "application/json");

  // The account is looked up before anything is sent, so the server's count stays at the one
  // request from above.
  const auto missing = failure<GoogleAccountError>(manager->authorizedRequest("carol@example.com", server.url("/v1/batch"), "GET"));
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->errorCase(), GoogleAccountError::Case::accountNotFound);
  EXPECT_EQ(server.requests().size(), 1U);
}

}  // namespace
}  // namespace Vorna::AuthorizedRequestTesting
