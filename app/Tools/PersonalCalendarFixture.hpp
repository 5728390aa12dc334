#pragma once

// The sample "personal" calendar of `vorna-load-fixture`: about 40 events around now, as iCalendar
// files in a calendar folder, so that Vorna started on the scratch folder has local events to show,
// cache and remind of.

#include <cstddef>
#include <filesystem>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna::Tools {

struct PersonalCalendarFixture {
  // Writes the calendar into `root`/personal (its name, colour and one file per event): a timed
  // event on each of 21 days around today, a few evenings, all-day and two-day events, a weekly
  // series of 8 with one occurrence moved, a lunch with a place and a link, a busy today, an
  // all-day event from Saturday to Monday, and a call that starts 15 minutes after `now`. Days are `calendar`'s. A folder that exists already is refused
  // (FixtureLoaderError); returns how many event files were written.
  static std::size_t write(const std::filesystem::path& root, Platform::Date now, const Platform::Calendar& calendar);
};

}  // namespace Vorna::Tools
