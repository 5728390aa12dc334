/*
 * Turns a session into JSON text and back. serialize() writes the user and refresh token beside a
 * type and version mark, and restore() checks both marks before reading anything else. A wrong
 * mark or an unusable uid or token gives up the whole session, while an unusable optional field is
 * merely left out. Both methods spell the field names themselves, so a name must change in both.
 */
#include "platform/Cloud/AuthSession.hpp"

#include <cmath>

#include "platform/Base/Json.hpp"

namespace Platform::Cloud {
namespace {

constexpr std::string_view sessionType = "vorna.cloud-session";
constexpr int sessionVersion = 1;

std::optional<std::string> optionalString(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<Date> optionalDate(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_number()) return std::nullopt;
  const double seconds = found->get<double>();
  if (!std::isfinite(seconds)) return std::nullopt;
  // Counts from the reference date, matching what serialize() writes, not from 1970 as the
  // service's times do.
  return Date(seconds);
}

}  // namespace

std::string AuthSession::itemName(std::string_view projectID) { return "cloudSession-" + std::string(projectID); }

std::string AuthSession::serialize() const {
  Json json{{"type", sessionType}, {"version", sessionVersion}, {"uid", user.uid}, {"refreshToken", refreshToken}};
  if (user.email) json["email"] = *user.email;
  json["providers"] = user.providerIDs;
  if (user.creationDate) json["created"] = user.creationDate->timeIntervalSinceReferenceDate();
  if (user.lastSignInDate) json["lastSignIn"] = user.lastSignInDate->timeIntervalSinceReferenceDate();
  return json.dump();
}

std::optional<AuthSession> AuthSession::restore(std::string_view bytes) {
  const Json json = Json::parse(bytes, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  const auto version = json.find("version");
  // The integer test comes before the read, so a version written as "1" or 1.0 is refused without
  // a conversion.
  if (optionalString(json, "type") != sessionType || version == json.end() || !version->is_number_integer() ||
      version->get<std::int64_t>() != sessionVersion) {
    return std::nullopt;
  }
  AuthSession session;
  auto uid = optionalString(json, "uid");
  auto refreshToken = optionalString(json, "refreshToken");
  // Tested before either value is moved into the session, since neither is of use without the
  // other.
  if (!uid || uid->empty() || !refreshToken || refreshToken->empty()) return std::nullopt;
  session.user.uid = std::move(*uid);
  session.refreshToken = std::move(*refreshToken);
  session.user.email = optionalString(json, "email");
  if (const auto providers = json.find("providers"); providers != json.end() && providers->is_array()) {
    for (const auto& provider : *providers) {
      if (provider.is_string()) session.user.providerIDs.push_back(provider.get<std::string>());
    }
  }
  session.user.creationDate = optionalDate(json, "created");
  session.user.lastSignInDate = optionalDate(json, "lastSignIn");
  return session;
}

}  // namespace Platform::Cloud
