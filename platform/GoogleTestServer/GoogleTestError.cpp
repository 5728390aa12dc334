/*
 * Builds the JSON replies and Google-shaped error replies of the fake service. The error functions
 * start from one shared error object, add the members their case needs, wrap it under "error" and
 * send it through json, which sets the content type. Nothing here keeps state.
 */
#include "platform/GoogleTestServer/GoogleTestError.hpp"

#include "platform/Base/Json.hpp"

namespace Platform {
namespace {

// Gives only the inner object, so that callers can still add members beside "errors" before they
// wrap it; message therefore appears twice, at the top and in the single errors entry.
Json errorBody(int code, const std::string& message, const std::string& reason) {
  Json error = Json::object();
  error["code"] = code;
  error["message"] = message;
  error["errors"] = Json::array({Json{{"message", message}, {"domain", "global"}, {"reason", reason}}});
  return error;
}

}  // namespace

TestResponse GoogleTestError::json(std::string body, int status) {
  TestResponse response = TestResponse::json(std::move(body), status);
  response.contentType = "application/json; charset=UTF-8";
  return response;
}

TestResponse GoogleTestError::reply(int code, const std::string& message, const std::string& reason) {
  return json(Json{{"error", errorBody(code, message, reason)}}.dump(), code);
}

TestResponse GoogleTestError::insufficientScopes() {
  Json error = errorBody(403, "Request had insufficient authentication scopes.", "insufficientPermissions");
  // The errors entry carries a shorter text than the top-level message, so the copy made by
  // errorBody is replaced here.
  error["errors"][0]["message"] = "Insufficient Permission";
  error["status"] = "PERMISSION_DENIED";
  error["details"] = Json::array({Json{{"@type", "type.googleapis.com/google.rpc.ErrorInfo"},
                                       {"reason", "ACCESS_TOKEN_SCOPE_INSUFFICIENT"},
                                       {"domain", "googleapis.com"}}});
  return json(Json{{"error", error}}.dump(), 403);
}

TestResponse GoogleTestError::invalidCredentials() {
  Json error = errorBody(401,
                         "Request had invalid authentication credentials. Expected OAuth 2 access token, login cookie "
                         "or other valid authentication credential.",
                         "authError");
  error["errors"][0]["message"] = "Invalid Credentials";
  error["errors"][0]["location"] = "Authorization";
  error["errors"][0]["locationType"] = "header";
  error["status"] = "UNAUTHENTICATED";
  return json(Json{{"error", error}}.dump(), 401).header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
}

}  // namespace Platform
