#include "core/Sources/Models/Participant.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "platform/Base/Json.hpp"
#include "platform/CalendarStore/StoreParticipant.hpp"

namespace ZelCore {

namespace {

bool isWhitespaceOrNewline(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string normalizedEmail(std::string_view email) {
  while (!email.empty() && isWhitespaceOrNewline(static_cast<unsigned char>(email.front()))) email.remove_prefix(1);
  while (!email.empty() && isWhitespaceOrNewline(static_cast<unsigned char>(email.back()))) email.remove_suffix(1);
  std::string result(email);
  std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  return result;
}

Participant Participant::fromEventKit(const Platform::StoreParticipant& participant) {
  return Participant(participant.url, std::nullopt, participant.name.value_or("Unknown"), "",
                     participant.isCurrentUser,
                     responseStatusFromEventKitStatus(static_cast<long long>(participant.participantStatus)));
}

std::string Participant::normalizedEmail() const { return ZelCore::normalizedEmail(email_); }

Participant Participant::withAvatarURL(std::optional<std::string> url) const {
  Participant copy = *this;
  copy.avatarURL_ = std::move(url);
  return copy;
}

Participant Participant::withAvatarURLAndName(std::optional<std::string> url, std::string name) const {
  Participant copy = *this;
  copy.avatarURL_ = std::move(url);
  copy.displayName_ = std::move(name);
  return copy;
}

Platform::Json Participant::toJson() const {
  Platform::Json json = Platform::Json::object();
  if (avatarURL_) json["avatarURL"] = *avatarURL_;
  if (comment) json["comment"] = *comment;
  json["displayName"] = displayName_;
  json["email"] = email_;
  json["isSelf"] = isSelf_;
  json["status"] = std::string(rawValue(status));
  return json;
}

Participant Participant::decode(const Platform::Json& json) {
  auto avatarURL = Platform::optional<std::string>(json, "avatarURL");
  auto comment = Platform::optional<std::string>(json, "comment");
  auto displayName = Platform::require<std::string>(json, "displayName");
  auto email = Platform::require<std::string>(json, "email");
  const bool isSelf = Platform::require<bool>(json, "isSelf");
  const auto statusText = Platform::require<std::string>(json, "status");
  const auto status = responseStatusFromRawValue(statusText);
  if (!status) {
    throw Platform::JsonError(Platform::JsonError::Kind::wrongType, "status",
                              fmt::format("unknown response status \"{}\"", statusText));
  }
  return Participant(std::move(avatarURL), std::move(comment), std::move(displayName), std::move(email),
                     isSelf, *status);
}

}  // namespace ZelCore

std::size_t std::hash<ZelCore::Participant>::operator()(const ZelCore::Participant& participant) const noexcept {
  std::size_t seed = 0;
  const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  const std::hash<std::string> text;
  mix(participant.avatarURL() ? text(*participant.avatarURL()) : 0x51);
  mix(participant.comment ? text(*participant.comment) : 0x52);
  mix(text(participant.displayName()));
  mix(text(participant.email()));
  mix(participant.isSelf() ? 1 : 0);
  mix(static_cast<std::size_t>(participant.status));
  return seed;
}
