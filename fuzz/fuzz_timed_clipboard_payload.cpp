// The week grid's paste reader on whatever text the clipboard holds: it never fails, gives ids
// only from arrays made of strings, and what copy writes of those ids reads back the same.

#include <cstddef>
#include <cstdint>

#include "app/Sources/Planner/MacPlanner/WeekViewController/TimedClipboardPayload.hpp"
#include "fuzz/FuzzSupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::TimedClipboardPayload;
  const TimedClipboardPayload payload = TimedClipboardPayload::read(Vorna::Fuzz::text(data, size));
  const auto written = payload.write();
  Vorna::Fuzz::check(written.has_value() == !payload.empty(), "copy writes exactly when there is an id to write");
  if (written) {
    Vorna::Fuzz::check(TimedClipboardPayload::read(*written) == payload, "what copy writes reads back to the same ids");
  }
  return 0;
}
