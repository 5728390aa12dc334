#pragma once

#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"

namespace Vorna {

// "fetchCalendarsTool": the calendars of "allCalendars.json", optionally only visible, writable or
// of one provider, as JSON lines.
class FetchCalendarsOpenAITool final : public OpenAITool {
 public:
  FetchCalendarsOpenAITool();
  Platform::JSONValue parameters() const override;
  [[nodiscard]] Platform::Async<std::string> call(Platform::Json arguments) const override;
  static std::string answer(const Platform::Json& arguments);
};

}  // namespace Vorna
