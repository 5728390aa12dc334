// The calendar store's index of its files as a broken disk or another program may leave it: the
// reader never faults, an index it accepts writes back as it read (its written form reads back
// equal, and writes again to the same text), and the zone its first lines name is the accepted
// index's.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.hpp"
#include "platform/CalendarStore/CalendarFileIndex.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = Vorna::Fuzz::text(data, size);
  const auto zone = Platform::CalendarFileIndex::zoneOf(text);
  const auto index = Platform::CalendarFileIndex::decode(text);
  if (!index) return 0;
  Vorna::Fuzz::check(zone == index->zone, "the first lines name the zone of the index they begin");
  const auto written = index->encode();
  const auto again = Platform::CalendarFileIndex::decode(written);
  Vorna::Fuzz::check(again.has_value(), "an accepted index's written form reads");
  Vorna::Fuzz::check(again->encode() == written, "an accepted index writes back to the same text");
  for (const auto& [folder, files] : index->folders) {
    for (const auto& [name, entry] : files) {
      const auto* found = again->find(folder, name);
      Vorna::Fuzz::check(found != nullptr, "every file of an accepted index is found again");
    }
  }
  return 0;
}
