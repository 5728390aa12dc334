/*
 * Checks how the status and body of an HTTP reply become a GooglePeopleError, or no error for the
 * success rows. It also checks that equality between errors takes the status into account.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/GooglePeopleControl/GooglePeopleError.hpp"

namespace Vorna {
namespace {

using Code = GooglePeopleError::Code;

// The body is consulted only for a 403: a 401 is unauthorized whatever it says, and a 500 with a
// scope text stays a failed request. Scope texts are tested before credential texts, so a body
// with both gives missingScope. "insufficient" without a mention of scope decides nothing.
TEST(GooglePeopleError, AnswersAreJudgedByStatusAndBody) {
  struct Row {
    const char* name;
    int status;
    std::string body;
    std::optional<GooglePeopleError> expected;
  };
  // A body that is not valid UTF-8 is not searched for phrases, so "insufficient scope" followed
  // by the byte FF ends as requestFailed(403). C0 AF is an overlong form of "/", which a strict
  // decoder also rejects.
  const std::vector<Row> rows{
      {"success", 200, "{}", std::nullopt},
      {"no content", 204, "", std::nullopt},
      {"401 whatever the body", 401, "{}", GooglePeopleError(Code::unauthorized)},
      {"403 scope by its reason", 403, R"({"reason":"ACCESS_TOKEN_SCOPE_INSUFFICIENT"})", GooglePeopleError(Code::missingScope)},
      {"403 scope in words, any case", 403, "Request had Insufficient authentication SCOPES.", GooglePeopleError(Code::missingScope)},
      {"403 scope before credentials", 403, "insufficient scope; invalid credentials", GooglePeopleError(Code::missingScope)},
      {"403 bad credentials", 403, "Request had invalid authentication credentials.", GooglePeopleError(Code::unauthorized)},
      {"403 invalid credentials", 403, "Invalid Credentials", GooglePeopleError(Code::unauthorized)},
      {"403 login required", 403, "Login Required.", GooglePeopleError(Code::unauthorized)},
      {"403 insufficient alone", 403, "insufficient permissions", GooglePeopleError::requestFailed(403)},
      {"403 empty body", 403, "", GooglePeopleError::requestFailed(403)},
      {"403 body not UTF-8", 403, "insufficient scope \xff", GooglePeopleError::requestFailed(403)},
      {"403 overlong encoding is not UTF-8", 403, "login required \xc0\xaf", GooglePeopleError::requestFailed(403)},
      {"404", 404, "not found", GooglePeopleError::requestFailed(404)},
      {"500 with a scope text", 500, "insufficient scope", GooglePeopleError::requestFailed(500)},
      {"redirect", 302, "", GooglePeopleError::requestFailed(302)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GooglePeopleError::forReply(row.status, row.body), row.expected);
  }
}

// Both errors come from requestFailed, so only the status can tell them apart.
TEST(GooglePeopleError, FailedRequestsDifferByStatus) {
  EXPECT_NE(GooglePeopleError::requestFailed(400), GooglePeopleError::requestFailed(404));
  EXPECT_EQ(GooglePeopleError::requestFailed(404).statusCode(), 404);
  EXPECT_EQ(GooglePeopleError(Code::missingScope).caseName(), "missingScope");
}

}  // namespace
}  // namespace Vorna
