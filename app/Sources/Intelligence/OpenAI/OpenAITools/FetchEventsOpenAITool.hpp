#pragma once

#include <functional>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchRange.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"

namespace Vorna {

// "fetchEventsTool": the event search over "allEvents" as it stands when the call begins, by text
// and date interval (today's local day by default), hidden calendars left out, as JSON lines. It
// also asks for a refresh of a window around the interval, without waiting for it.
class FetchEventsOpenAITool final : public OpenAITool {
 public:
  using Refresh = std::function<void(CalendarFetchRange)>;
  // The live refresh asks the calendar manager at high priority.
  explicit FetchEventsOpenAITool(Refresh refresh = liveRefresh());
  Platform::JSONValue parameters() const override;
  [[nodiscard]] Platform::Async<std::string> call(Platform::Json arguments) const override;
  std::string answer(const Platform::Json& arguments, Platform::Date now) const;

  static Refresh liveRefresh();

 private:
  Refresh refresh_;
};

}  // namespace Vorna
