/*
 * Parses the JSON answer to a sign-up or password sign-in, whose keys are camelCase; email is read
 * with stringAt because the reply may lack it.
 */
#include "platform/Cloud/SignInReply.hpp"

#include "platform/Cloud/AuthReplyFields.hpp"

namespace Platform::Cloud {

using namespace authReply;

SignInReply SignInReply::read(std::string_view body) {
  const Json json = replyObject(body);
  SignInReply reply;
  reply.idToken = requiredString(json, "idToken");
  reply.refreshToken = requiredString(json, "refreshToken");
  reply.uid = requiredString(json, "localId");
  reply.email = stringAt(json, "email");
  reply.expiresIn = lifetime(json, "expiresIn");
  return reply;
}

}  // namespace Platform::Cloud
