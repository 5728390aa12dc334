// Replies of the People API searches: the input's first byte picks what reads the rest (a search
// reply, or the body of a refused answer). A reply that decodes gives suggestions that all have an
// address, trimmed, and merging them keeps one entry per person; a refused answer is always an
// error, and a 403 one of the three a 403 can be.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleError.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/JsonError.hpp"
#include "platform/Base/Text.hpp"

namespace {

using Vorna::GooglePeopleControl;
using Vorna::GooglePeopleError;
using Vorna::Fuzz::check;

void searchReply(std::string_view body) {
  std::vector<Vorna::GooglePersonSuggestion> suggestions;
  try {
    suggestions = GooglePeopleControl::parseSuggestions(body);
  } catch (const Platform::JsonError&) {
    return;
  }
  for (const auto& suggestion : suggestions) {
    check(!suggestion.email.empty(), "a suggestion has an address");
    check(Platform::Text::trimmingWhitespaceAndNewlines(suggestion.email) == suggestion.email, "an address is trimmed");
    check(!suggestion.displayName.empty(), "a suggestion has a name");
  }
  const auto merged = GooglePeopleControl::mergeSuggestions(suggestions);
  std::set<std::string> ids;
  for (const auto& suggestion : merged) check(ids.insert(suggestion.id()).second, "merging keeps one entry per person");
  check(GooglePeopleControl::filterSuggestions(merged, " ") == merged, "a blank query keeps every entry");
  if (!merged.empty()) {
    const auto& first = merged.front();
    const auto kept = GooglePeopleControl::filterSuggestions(merged, first.email);
    check(!kept.empty(), "an entry is found by its own address");
  }
}

void refusal(std::string_view body) {
  const auto forbidden = GooglePeopleError::forReply(403, body);
  check(forbidden.has_value(), "a 403 is an error");
  const auto code = forbidden->code();
  check(code == GooglePeopleError::Code::missingScope || code == GooglePeopleError::Code::unauthorized ||
            *forbidden == GooglePeopleError::requestFailed(403),
        "a 403 is a missing scope, bad credentials or a failed request");
  check(GooglePeopleError::forReply(401, body) == GooglePeopleError(GooglePeopleError::Code::unauthorized),
        "a 401 is unauthorized whatever it says");
  check(!GooglePeopleError::forReply(200, body).has_value(), "a 200 is no error");
}

constexpr Vorna::Fuzz::Reader readers[] = {searchReply, refusal};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Vorna::Fuzz::readWithPicked(data, size, readers);
  return 0;
}
