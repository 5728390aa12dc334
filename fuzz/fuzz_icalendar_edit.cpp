// An edit of a file another calendar program wrote: when the store reads the input cleanly, the
// first event's title is changed and saved. Every property of the file that the edit does not own
// (the title and the change stamps) is still in the written file, alarms and unknown properties
// included; a save that is refused writes nothing.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <libical/ical.h>

#include "fuzz/CalendarFolder.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/CalendarStore/CalendarStoreError.hpp"
#include "platform/CalendarStore/IcalSupport.hpp"

namespace {

// The properties the edit may change: the title and the stamps every write renews.
bool ownedByTheEdit(icalproperty_kind kind) {
  return kind == ICAL_SUMMARY_PROPERTY || kind == ICAL_DTSTAMP_PROPERTY || kind == ICAL_LASTMODIFIED_PROPERTY ||
         kind == ICAL_SEQUENCE_PROPERTY || kind == ICAL_XLICERROR_PROPERTY;
}

// Every property of the tree, as libical writes it, with how often it occurs.
void collect(icalcomponent* component, std::map<std::string, int>& properties) {
  for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); property != nullptr;
       property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
    if (ownedByTheEdit(icalproperty_isa(property))) continue;
    const char* text = icalproperty_as_ical_string(property);
    ++properties[std::string(icalcomponent_kind_to_string(icalcomponent_isa(component))) + "/" +
                 (text != nullptr ? text : "")];
  }
  for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child != nullptr;
       child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
    collect(child, properties);
  }
}

std::map<std::string, int> propertiesOf(const std::string& text) {
  std::map<std::string, int> properties;
  if (auto tree = Platform::Ical::parse(text)) collect(tree.get(), properties);
  return properties;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vorna::Fuzz::CalendarFolder::ofThisRun();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::Fuzz::check;
  const std::string input(Vorna::Fuzz::text(data, size));
  auto& folder = Vorna::Fuzz::CalendarFolder::ofThisRun();
  auto& store = folder.storeHolding(input);
  if (folder.isProblem()) return 0;
  auto event = folder.firstEvent();
  if (!event) return 0;

  event->title += " (edited)";
  try {
    store.saveEvent(*event, Platform::CalendarSpan::thisEvent);
  } catch (const Platform::CalendarStoreError&) {
    check(folder.fileText() == input, "a refused edit writes nothing");
    return 0;
  }
  const auto written = folder.fileText();
  check(written.has_value(), "an edited file is still there");
  const auto before = propertiesOf(input);
  const auto after = propertiesOf(*written);
  for (const auto& [property, count] : before) {
    const auto found = after.find(property);
    if (found == after.end() || found->second < count) {
      std::fprintf(stderr, "fuzz: lost by the edit: %s\n", property.c_str());
      Vorna::Fuzz::broken("an edit keeps every property it does not change");
    }
  }
  return 0;
}
