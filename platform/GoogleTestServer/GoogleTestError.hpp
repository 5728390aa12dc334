#pragma once

#include <string>

#include "platform/HttpTestServer/HttpTestServer.hpp"

namespace Platform {

// Google's JSON replies, and its error replies as its APIs send them:
//   {"error": {"code": 404, "message": "Not Found", "errors": [{"domain": "global", "reason": "notFound",
//    "message": "Not Found"}]}}
struct GoogleTestError {
  // A JSON reply labelled as Google labels them, "application/json; charset=UTF-8" (which the
  // test server, like Google's own servers for most clients here, sends uncompressed).
  static TestResponse json(std::string body, int status = 200);
  static TestResponse reply(int code, const std::string& message, const std::string& reason);
  // 403 for a token without the scope a method needs: the message and the ErrorInfo reason
  // "ACCESS_TOKEN_SCOPE_INSUFFICIENT" Google gives.
  static TestResponse insufficientScopes();
  // 401 for a missing, unknown or expired token.
  static TestResponse invalidCredentials();
};

}  // namespace Platform
