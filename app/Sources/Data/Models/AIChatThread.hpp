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
  // When the conversation was last deleted: nothing dated at or before it belongs to the thread,
  // whichever computer's copy brings it.
  std::optional<Platform::Date> clearedAt;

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

  // The two copies of the conversation as one, the same whichever side joins: every message of
  // either (by id; of two copies of one message the further one, a decided proposal over a
  // pending one), none dated at or before the later delete, all in date order; the summary of the
  // later side among those made since that delete; the earlier creation, the later change and
  // the later delete.
  AIChatThread joining(const AIChatThread& other) const;

  // Whether this copy lacks something of `other`: a message, a further copy of one it holds, the
  // summary or the delete. (A heard copy that lacks something of the local thread must go up again.)
  bool lacksAnyOf(const AIChatThread& other) const;

  bool operator==(const AIChatThread&) const = default;

  // Keys "id", "messages" (required), "summary" (only when present), "createdAt" (missing: the
  // moment of reading), "updatedAt" (missing: the "createdAt" just read) and "clearedAt" (only
  // when present).
  Platform::Json toJson() const;
  void encode(Platform::Json& out) const;
  static AIChatThread decode(const Platform::Json& json);
};

}  // namespace Vorna
