/*
 * Builds a User from the identity service's lookup reply: the first account is read, its uid is
 * required and its other members may be absent.
 */
#include "platform/Cloud/User.hpp"

#include "platform/Cloud/AuthReplyFields.hpp"

namespace Platform::Cloud {

using namespace authReply;

User User::fromLookupReply(std::string_view body) {
  const Json json = replyObject(body);
  const auto users = json.find("users");
  if (users == json.end() || !users->is_array() || users->empty() || !users->front().is_object()) {
    throw AuthError::malformedReply();
  }
  const Json& first = users->front();
  User user;
  user.uid = requiredString(first, "localId");
  user.email = stringAt(first, "email");
  if (const auto providers = first.find("providerUserInfo"); providers != first.end() && providers->is_array()) {
    for (const auto& provider : *providers) {
      // Entries that are not objects or have no usable id are skipped, so one odd provider does
      // not refuse the account.
      if (!provider.is_object()) continue;
      if (auto id = stringAt(provider, "providerId"); id && !id->empty()) user.providerIDs.push_back(std::move(*id));
    }
  }
  user.creationDate = millisecondsDate(first, "createdAt");
  user.lastSignInDate = millisecondsDate(first, "lastLoginAt");
  return user;
}

}  // namespace Platform::Cloud
