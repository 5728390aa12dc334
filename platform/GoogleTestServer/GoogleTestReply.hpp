#pragma once

#include <string>

#include "platform/HttpTestServer/HttpTestServer.hpp"

namespace Platform {

// Replies the Calendar and People parts of the fake share (errors otherwise are
// GoogleTestServer::errorReply).
struct GoogleTestReply {
  // A JSON reply labelled as Google labels them, "application/json; charset=UTF-8" (which the
  // test server sends uncompressed, as the label has a parameter).
  static TestResponse json(std::string body, int status = 200);
  // 403 for a token without the scope a method needs: Google's message, and its ErrorInfo detail
  // with the reason "ACCESS_TOKEN_SCOPE_INSUFFICIENT".
  static TestResponse insufficientScopes();
};

}  // namespace Platform
