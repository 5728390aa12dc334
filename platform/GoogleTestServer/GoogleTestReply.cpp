/*
 * Builds JSON replies for the fake Google services, with both factories ending in the same
 * labelled reply.
 */
#include "platform/GoogleTestServer/GoogleTestReply.hpp"

#include "platform/Base/Json.hpp"

namespace Platform {

TestResponse GoogleTestReply::json(std::string body, int status) {
  TestResponse response = TestResponse::json(std::move(body), status);
  // Set after TestResponse::json so that it replaces whatever label that factory chose.
  response.contentType = "application/json; charset=UTF-8";
  return response;
}

TestResponse GoogleTestReply::insufficientScopes() {
  const std::string message = "Request had insufficient authentication scopes.";
  const Json body = {
      {"error",
       {{"code", 403},
        {"message", message},
        {"errors", Json::array({{{"message", "Insufficient Permission"},
                                 {"domain", "global"},
                                 {"reason", "insufficientPermissions"}}})},
        {"status", "PERMISSION_DENIED"},
        {"details", Json::array({{{"@type", "type.googleapis.com/google.rpc.ErrorInfo"},
                                  {"reason", "ACCESS_TOKEN_SCOPE_INSUFFICIENT"},
                                  {"domain", "googleapis.com"}}})}}}};
  // Goes through json() above for the charset label; the 403 here is the HTTP status and must
  // match the code in the body.
  return json(body.dump(), 403);
}

}  // namespace Platform
