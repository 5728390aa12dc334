/*
 * Parses the JSON answer to a token refresh, reading its snake_case keys in turn; the caller gets
 * either a filled reply or an exception.
 */
#include "platform/Cloud/RefreshReply.hpp"

#include "platform/Cloud/AuthReplyFields.hpp"

namespace Platform::Cloud {

using namespace authReply;

RefreshReply RefreshReply::read(std::string_view body) {
  const Json json = replyObject(body);
  RefreshReply reply;
  reply.idToken = requiredString(json, "id_token");
  reply.refreshToken = requiredString(json, "refresh_token");
  reply.uid = requiredString(json, "user_id");
  reply.expiresIn = lifetime(json, "expires_in");
  return reply;
}

}  // namespace Platform::Cloud
