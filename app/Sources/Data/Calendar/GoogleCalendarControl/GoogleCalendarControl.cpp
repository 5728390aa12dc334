#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace Vorna {

Platform::Async<bool> GoogleCalendarControl::updateEvent(std::string, std::string, std::string,
                                                         std::vector<GoogleCalendarEventField>, std::string) {
  throw GoogleCalendarError(GoogleCalendarError::Case::noAccountsAvailable);
  co_return false;
}

GoogleCalendarControlKey::Value GoogleCalendarControlKey::liveValue() {
  static const auto shared = std::make_shared<GoogleCalendarControl>();
  return shared;
}

}  // namespace Vorna
