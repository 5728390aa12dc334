// iCalendar files other calendar programs put into a calendar folder: the input as one file, read
// by the store, then the events of the file's span asked for. No crash and no hang; reading writes
// nothing, so a file the store will not touch is byte for byte what it was.

#include <cstddef>
#include <cstdint>

#include "fuzz/CalendarFolder.hpp"
#include "fuzz/FuzzSupport.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vorna::Fuzz::CalendarFolder::ofThisRun();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::Fuzz::check;
  const auto input = Vorna::Fuzz::text(data, size);
  auto& folder = Vorna::Fuzz::CalendarFolder::ofThisRun();
  auto& store = folder.storeHolding(input);

  if (const auto event = folder.firstEvent()) {
    // A year from the first event's start: long enough for its repeat rule to matter.
    const auto from = event->startDate.addingTimeInterval(-86400);
    const auto to = event->startDate.addingTimeInterval(366 * 86400.0);
    store.eventsMatching(store.predicateForEvents(from, to, std::nullopt));
  }
  store.eventWithIdentifier("personal/event.ics");
  if (folder.isProblem()) {
    check(folder.fileText() == input, "a file the store will not touch stays byte for byte as it was");
  }
  check(folder.fileText() == input, "reading a calendar writes nothing");
  return 0;
}
