#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/AIChatMessage.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

// The assistant's one conversation with the user, oldest message first.
struct AIChatThread {
  Platform::UUID id;
  std::vector<AIChatMessage> messages;
  std::optional<std::string> summary;
  Platform::Date createdAt;
  Platform::Date updatedAt;

  AIChatThread(Platform::UUID threadID, std::vector<AIChatMessage> threadMessages,
               std::optional<std::string> threadSummary, Platform::Date created, Platform::Date updated)
      : id(threadID),
        messages(std::move(threadMessages)),
        summary(std::move(threadSummary)),
        createdAt(created),
        updatedAt(updated) {}

  // The `updatedAt` of a thread nothing has changed yet.
  static constexpr Platform::Date neverUpdated{0.0};

  // A new, empty thread: a fresh id, no messages, no summary, created now and never updated (so
  // it never outranks a conversation from another computer).
  static AIChatThread empty();

  // This thread with the other's messages it lacks (by id), all in date order; its summary, else
  // the other's; the earlier creation and the later change.
  AIChatThread joining(const AIChatThread& other) const;

  bool operator==(const AIChatThread&) const = default;

  // Keys "id", "messages" (required), "summary" (only when present), "createdAt" (missing: the
  // moment of reading) and "updatedAt" (missing: the "createdAt" just read).
  Platform::Json toJson() const;
  void encode(Platform::Json& out) const;
  static AIChatThread decode(const Platform::Json& json);
};

}  // namespace Vorna
