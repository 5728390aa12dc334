// The running program's answer line as `vorna intent` reads it: a refused answer is a readable
// error, an accepted one reads back from its own line, and printing it gives one of the three exit
// statuses with one line per entity.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/Sources/Intents/IntentCommandLine.hpp"
#include "fuzz/FuzzSupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::Fuzz::check;
  using Platform::IntentAnswer;
  const auto input = Vorna::Fuzz::text(data, size);
  const auto answer = IntentAnswer::parse(input);
  if (!answer) {
    check(!answer.error().empty(), "a refused answer says why");
    return 0;
  }
  const auto again = IntentAnswer::parse(answer->line());
  check(again.has_value(), "an accepted answer's own line reads");
  check(answer->failure || *again == *answer || again->failure, "an accepted answer reads back as itself");
  for (const auto& entity : answer->entities) {
    check(entity.find('\n') == std::string::npos, "an entity prints on one line");
  }
  std::FILE* sink = std::tmpfile();
  if (sink == nullptr) return 0;
  const int status = Vorna::IntentCommandLine::print(*answer, false, sink, sink);
  check(status >= 0 && status <= 2, "the exit status is 0, 1 or 2");
  check((status == 0) == !answer->failure, "only a failure ends with an error status");
  std::fclose(sink);
  return 0;
}
