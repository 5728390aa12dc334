#pragma once

// The work of `vorna-load-fixture`: the Today page's fixture workspace (three areas, eight
// projects, the inbox, about 200 tasks, and a year of completed ones) loaded into a data folder through the workspace import, so
// that Vorna started on that folder opens on the Today page with it.

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna::Tools {

// Loads the fixture, its dates made for `now` in `calendar`, into the store of the key `swiftData`
// (the program's store in its data folder) and marks onboarding finished in that folder's settings
// ("finishedOnboarding"). The fixture travels as a data export: it is written where exportData
// writes ("Export/AppData.json" in the cache folder), imported with the settings' importData, and
// removed again whatever the import's outcome.
//
// A store that holds any area, project, section or task already is refused with FixtureLoaderError
// before anything is written. An error of the import (its own types) comes through unchanged, and
// the import then leaves the store as it was; onboarding is marked only after a successful import.
// Then the sample "personal" calendar (PersonalCalendarFixture) is written into the calendars
// folder; one that is there already is refused before anything is written. Last, the assistant's
// conversation gets a short thread of today over the sample tasks (ChatThreadFixture).
Platform::Async<void> loadFixture(Platform::Date now, Platform::Calendar calendar);

// The same for the heavy user's workspace (HeavyWorkspaceFixture), refused alike: its tasks through
// the import, its four calendar folders into the calendars folder (refused when one of them is
// there), and its Google account's events as the event cache ("allEvents.json").
Platform::Async<void> loadHeavyFixture(Platform::Date now, Platform::Calendar calendar);

}  // namespace Vorna::Tools
