#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/Sources/Models/ResponseStatus.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Platform {
struct StoreParticipant;
}

namespace ZelCore {

// An e-mail address as the program compares them: ASCII white space and line breaks trimmed at
// both ends, ASCII letters in lower case.
std::string normalizedEmail(std::string_view email);

// One attendee, organizer or creator of an event. The comment and the answer can change on an
// existing value; who the person is is fixed when the value is made.
class Participant {
 public:
  // All six fields in declaration order.
  Participant(std::optional<std::string> avatarURL, std::optional<std::string> initialComment,
              std::string displayName, std::string email, bool isSelf, ResponseStatus initialStatus)
      : comment(std::move(initialComment)),
        status(initialStatus),
        avatarURL_(std::move(avatarURL)),
        displayName_(std::move(displayName)),
        email_(std::move(email)),
        isSelf_(isSelf) {}

  // From the local calendar store: the participant's URL as avatar, its name or "Unknown", no
  // e-mail, the store's current-user flag and the answer from the store's status.
  static Participant fromEventKit(const Platform::StoreParticipant& participant);

  const std::optional<std::string>& avatarURL() const { return avatarURL_; }
  const std::string& displayName() const { return displayName_; }
  const std::string& email() const { return email_; }
  bool isSelf() const { return isSelf_; }
  // Lists of participants identify them by e-mail.
  const std::string& id() const { return email_; }

  // The e-mail without surrounding white space and line breaks, in lower case.
  std::string normalizedEmail() const;
  Participant withAvatarURL(std::optional<std::string> url) const;
  Participant withAvatarURLAndName(std::optional<std::string> url, std::string name) const;

  std::optional<std::string> comment;
  ResponseStatus status;

  bool operator==(const Participant&) const = default;

  // Keys "avatarURL" and "comment" (only when present), "displayName", "email", "isSelf", "status".
  Platform::Json toJson() const;
  static Participant decode(const Platform::Json& json);

 private:
  std::optional<std::string> avatarURL_;
  std::string displayName_;
  std::string email_;
  bool isSelf_;
};

}  // namespace ZelCore

template <>
struct std::hash<ZelCore::Participant> {
  std::size_t operator()(const ZelCore::Participant& participant) const noexcept;
};
