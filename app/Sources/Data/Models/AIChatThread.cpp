#include "app/Sources/Data/Models/AIChatThread.hpp"

#include "platform/Base/Json.hpp"

namespace Vorna {

AIChatThread AIChatThread::empty() {
  const Platform::Date created = Platform::Date::now();
  const Platform::Date updated = Platform::Date::now();
  return AIChatThread(Platform::UUID(), {}, std::nullopt, created, updated);
}

Platform::Json AIChatThread::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["id"] = Platform::toJson(id);
  Platform::Json list = Platform::Json::array();
  for (const AIChatMessage& message : messages) list.push_back(message.toJson());
  json["messages"] = std::move(list);
  if (summary) json["summary"] = *summary;
  json["createdAt"] = Platform::toJson(createdAt);
  json["updatedAt"] = Platform::toJson(updatedAt);
  return json;
}

void AIChatThread::encode(Platform::Json& out) const { out = toJson(); }

AIChatThread AIChatThread::decode(const Platform::Json& json) {
  const auto id = Platform::require<Platform::UUID>(json, "id");
  auto messages = Platform::require<std::vector<AIChatMessage>>(json, "messages");
  auto summary = Platform::optional<std::string>(json, "summary");
  const auto createdAt = Platform::optional<Platform::Date>(json, "createdAt").value_or(Platform::Date::now());
  const auto updatedAt = Platform::optional<Platform::Date>(json, "updatedAt").value_or(createdAt);
  return AIChatThread(id, std::move(messages), std::move(summary), createdAt, updatedAt);
}

}  // namespace Vorna
