#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>

namespace Vorna {

// The page tokens of one Google listing, followed page after page. A reply that hands back a token
// the listing already followed would go round for ever, appending the same items each time, so it
// ends the listing with failedToFetchEvents; so does a listing longer than `maximumPages`.
class GoogleListingPages {
 public:
  static constexpr std::size_t maximumPages = 1'000;

  // The page's next token as the next request's: nothing when the listing is complete. Throws
  // GoogleCalendarError(failedToFetchEvents) for a token seen before or a page past the limit.
  std::optional<std::string> follow(std::optional<std::string> nextPageToken);

 private:
  std::unordered_set<std::string> seen_;
  std::size_t pages_ = 0;
};

}  // namespace Vorna
