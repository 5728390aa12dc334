// The readers of the identity and token services' replies.
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/Base/Json.hpp"
#include "platform/Cloud/AuthError.hpp"
#include "platform/Cloud/RefreshReply.hpp"
#include "platform/Cloud/SignInReply.hpp"
#include "platform/Cloud/User.hpp"

namespace Platform::Cloud {
namespace {

// A token's lifetime is at most a day; a longer one is read as a day, so a planted reply cannot
// keep a token from ever being refreshed.
constexpr std::int64_t longestLifetimeSeconds = 24 * 3600;

// Parsing with exceptions off gives a discarded value for bad JSON, so broken text and a root that
// is no object, such as [], both end in malformedReply. Callers can then look up fields without
// testing the type.
Json replyObject(std::string_view body) {
  Json json = Json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) throw AuthError::malformedReply();
  return json;
}

// A missing field and one of another type, such as a number, look the same to the caller; an empty
// string still counts as a value.
std::optional<std::string> stringAt(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Unlike stringAt, this takes an empty string for a missing one, so the tokens and uid of a
// returned reply hold text.
std::string requiredString(const Json& object, const char* name) {
  auto value = stringAt(object, name);
  if (!value || value->empty()) throw AuthError::malformedReply();
  return std::move(*value);
}

std::optional<std::int64_t> integerText(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that does not fit, so "3600s" is refused by the end
  // check, while empty text and a number beyond 64 bits are refused by the error.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The lifetime comes as text: "3600" gives 3600 seconds, "172800" is cut to 86400, and "-1" or the
// bare number 3600 throws.
std::chrono::seconds lifetime(const Json& object, const char* name) {
  const auto text = stringAt(object, name);
  const auto seconds = text ? integerText(*text) : std::nullopt;
  if (!seconds || *seconds < 0) throw AuthError::malformedReply();
  return std::chrono::seconds(std::min(*seconds, longestLifetimeSeconds));
}

// A missing or unreadable time gives no date and lets the reply stand. Dividing as a double keeps
// the fraction: "1500" becomes 1.5 seconds after 1970.
std::optional<Date> millisecondsDate(const Json& object, const char* name) {
  const auto text = stringAt(object, name);
  const auto milliseconds = text ? integerText(*text) : std::nullopt;
  if (!milliseconds) return std::nullopt;
  return Date::fromTimeIntervalSince1970(static_cast<double>(*milliseconds) / 1000.0);
}

}  // namespace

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

RefreshReply RefreshReply::read(std::string_view body) {
  const Json json = replyObject(body);
  RefreshReply reply;
  reply.idToken = requiredString(json, "id_token");
  reply.refreshToken = requiredString(json, "refresh_token");
  reply.uid = requiredString(json, "user_id");
  reply.expiresIn = lifetime(json, "expires_in");
  return reply;
}

User User::fromLookupReply(std::string_view body) {
  const Json json = replyObject(body);
  const auto users = json.find("users");
  // The order matters: front() is reached only once users is known to be an array with an entry.
  // Later entries are ignored.
  if (users == json.end() || !users->is_array() || users->empty() || !users->front().is_object()) {
    throw AuthError::malformedReply();
  }
  const Json& first = users->front();
  User user;
  user.uid = requiredString(first, "localId");
  user.email = stringAt(first, "email");
  if (const auto providers = first.find("providerUserInfo"); providers != first.end() && providers->is_array()) {
    for (const auto& provider : *providers) {
      // A provider entry that is no object or has no usable id is skipped, and the rest of the
      // user is still read.
      if (!provider.is_object()) continue;
      if (auto id = stringAt(provider, "providerId"); id && !id->empty()) user.providerIDs.push_back(std::move(*id));
    }
  }
  user.creationDate = millisecondsDate(first, "createdAt");
  user.lastSignInDate = millisecondsDate(first, "lastLoginAt");
  return user;
}

}  // namespace Platform::Cloud
