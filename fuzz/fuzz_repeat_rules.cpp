// Repeat rules as other programs and older versions wrote them: a task's rule text (or the legacy
// bar form of the local store) and an event's RRULE line. A rule that reads writes text that reads
// back to an equal rule, and that text is stable.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "core/Sources/Models/EventRecurrence.hpp"
#include "core/Sources/Models/Recurrence.hpp"
#include "fuzz/FuzzSupport.hpp"

namespace {

// The text form is canonical (a task rule's days are written sorted, while the rule keeps them in
// the order it was given, and equality sees that order), so the promise is checked from the first
// rewrite on: that text reads to a rule that writes the same text, and reads again to an equal rule.
template <class Rule>
void checkRoundTrip(const std::optional<Rule>& rule) {
  using Vorna::Fuzz::check;
  if (!rule) return;
  const auto text = rule->rruleString();
  const auto again = Rule::parse(text);
  check(again.has_value(), "a rule's own text reads");
  check(again->frequency == rule->frequency, "a rule's own text keeps its frequency");
  const auto rewritten = again->rruleString();
  const auto third = Rule::parse(rewritten);
  if (rewritten != text || !third || !(*third == *again)) {
    std::fprintf(stderr, "fuzz: the rule's text %s reads back as %s\n", text.c_str(), rewritten.c_str());
    Vorna::Fuzz::broken("a rule's own text reads to an equal rule that writes the same text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = Vorna::Fuzz::text(data, size);
  checkRoundTrip(ZelCore::Recurrence::parse(text));
  checkRoundTrip(ZelCore::Recurrence::fromStoredText(text));
  checkRoundTrip(ZelCore::EventRecurrence::parse(text));
  return 0;
}
