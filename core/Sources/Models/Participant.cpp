/*
 * Builds participants from the calendar store or from JSON, copies them with a new avatar or name,
 * and writes them to JSON. The address is kept as it was given; the trimmed, lower-case form is
 * computed on request and not stored, so JSON, equality and hashing all see the original spelling.
 * decode reads the keys that toJson writes and ends in the same constructor as fromEventKit.
 */
#include "core/Sources/Models/Participant.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/Sources/Utils/Hashing.hpp"
#include "platform/Base/Json.hpp"
#include "platform/CalendarStore/StoreParticipant.hpp"

namespace ZelCore {

namespace {

// A fixed ASCII list, so the result does not depend on the C locale as std::isspace would.
bool isWhitespaceOrNewline(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string normalizedEmail(std::string_view email) {
  while (!email.empty() && isWhitespaceOrNewline(static_cast<unsigned char>(email.front()))) email.remove_prefix(1);
  while (!email.empty() && isWhitespaceOrNewline(static_cast<unsigned char>(email.back()))) email.remove_suffix(1);
  std::string result(email);
  // Only A to Z are shifted, so the bytes of a multi-byte UTF-8 letter pass through unchanged.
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

// The qualification is needed: inside the class, the member of the same name hides the free
// function.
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
  // A text outside the known answers fails the whole decode instead of falling back to some
  // default answer.
  const auto status = responseStatusFromRawValue(statusText);
  if (!status) {
    throw Platform::JsonError(Platform::JsonError::Kind::wrongType, "status",
                              fmt::format("unknown response status \"{}\"", statusText));
  }
  return Participant(std::move(avatarURL), std::move(comment), std::move(displayName), std::move(email),
                     isSelf, *status);
}

}  // namespace ZelCore

// Folds the same six fields that the defaulted equality compares, so equal participants get equal
// hashes; a field added to the class belongs here too.
std::size_t std::hash<ZelCore::Participant>::operator()(const ZelCore::Participant& participant) const noexcept {
  std::size_t seed = 0;
  ZelCore::hashCombine(seed, participant.avatarURL());
  ZelCore::hashCombine(seed, participant.comment);
  ZelCore::hashCombine(seed, participant.displayName());
  ZelCore::hashCombine(seed, participant.email());
  ZelCore::hashCombine(seed, participant.isSelf());
  ZelCore::hashCombine(seed, participant.status);
  return seed;
}
