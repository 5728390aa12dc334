#include "app/Sources/Data/GoogleAccountManager/GoogleListingPages.hpp"

#include <utility>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"

namespace Vorna {

std::optional<std::string> GoogleListingPages::follow(std::optional<std::string> nextPageToken) {
  ++pages_;
  if (!nextPageToken) return std::nullopt;
  // The page just read is counted: a token after the last allowed page would start one too many.
  if (pages_ >= maximumPages || !seen_.insert(*nextPageToken).second) {
    throw GoogleCalendarError(GoogleCalendarError::Case::failedToFetchEvents);
  }
  return nextPageToken;
}

}  // namespace Vorna
