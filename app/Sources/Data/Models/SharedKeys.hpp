#pragma once

// The catalogue of shared keys: every named value through which features and services share live
// collections, selections, preferences and small files. Each key is declared once here, with its
// kind, stored name, value type and default; everything else refers to these constants.
//
//   Platform::Shared warning{Vorna::SharedKeys::warning};
//   warning.set(Vorna::Warning("Saved", std::nullopt, Vorna::WarningType::success));
//
// Memory keys start from their default at every launch. App-storage keys live in the settings file
// of the data folder. File keys are JSON files located by `appGroupFileURL` (or `cachesFileURL`).

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Models/AIChatThread.hpp"
#include "app/Sources/Data/Models/AuthState.hpp"
#include "app/Sources/Data/Models/CachedPersonProfile.hpp"
#include "app/Sources/Data/Models/DailyProgress.hpp"
#include "app/Sources/Data/Models/DaySummary.hpp"
#include "app/Sources/Data/Models/DragDirection.hpp"
#include "app/Sources/Data/Models/EventNotificationType.hpp"
#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/Data/Models/GoogleCalendarColors.hpp"
#include "app/Sources/Data/Models/GoogleCalendarSyncStatus.hpp"
#include "app/Sources/Data/Models/Panel.hpp"
#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"
#include "app/Sources/Data/Models/PlannerLayout.hpp"
#include "app/Sources/Data/Models/PlannerMeetingContextState.hpp"
#include "app/Sources/Data/Models/Point.hpp"
#include "app/Sources/Data/Models/Streak.hpp"
#include "app/Sources/Data/Models/TaskDropTarget.hpp"
#include "app/Sources/Data/Models/UserInfo.hpp"
#include "app/Sources/Data/Models/Warning.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "core/Sources/Models/UserTag.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedCoding.hpp"
#include "platform/Shared/SharedKey.hpp"

// The calendar list file writes each calendar in its own document form.
template <>
struct Platform::SharedCoding<ZelCore::UserCalendar> {
  static void encode(const ZelCore::UserCalendar& calendar, Json& out);
  static ZelCore::UserCalendar decode(const Json& in);
};

namespace Vorna::SharedKeys {

using Platform::IdentifiedArray;
using Platform::SharedKey;

// Where a file key of this name lives: the "Application Support" folder of the group container
// when there is one, else the data folder. With a container, an older file of the same name in
// the data folder is copied over (never moved) the first time the target is missing.
std::filesystem::path appGroupFileURL(std::string_view name);

// The same with the places given: `oldBase` is where older versions kept their files,
// `container` the group container, if any.
std::filesystem::path appGroupFileURL(std::string_view name, const std::filesystem::path& oldBase,
                                      const std::optional<std::filesystem::path>& container);

// A file of this name in the cache folder (created when missing). Never migrated.
std::filesystem::path cachesFileURL(std::string_view name);

// The codec of the planner layout: its raw text ("Week").
inline constexpr const Platform::SharedCodec<PlannerLayout>* plannerLayoutCodec =
    &Platform::SharedRawValueCoding<PlannerLayout, static_cast<std::string_view (*)(PlannerLayout)>(&rawValue),
                                    &plannerLayoutFromRawValue>::codec;

// -- Memory keys: live collections (keyed by each record's `id`), empty at each launch.
inline constexpr auto allTasks = SharedKey<IdentifiedArray<ZelCore::TaskDo>>::inMemory("allTasks");
inline constexpr auto allProjects = SharedKey<IdentifiedArray<ZelCore::Project>>::inMemory("allProjects");
inline constexpr auto allAreas = SharedKey<IdentifiedArray<ZelCore::Area>>::inMemory("allAreas");
inline constexpr auto allSections = SharedKey<IdentifiedArray<ZelCore::ProjectSection>>::inMemory("allSections");
inline constexpr auto allTags = SharedKey<IdentifiedArray<ZelCore::UserTag>>::inMemory("allTags");
inline constexpr auto allEvents = SharedKey<IdentifiedArray<ZelCore::Event>>::inMemory("allEvents");

// -- Memory keys: records.
inline constexpr auto draftEvent = SharedKey<std::optional<ZelCore::Event>>::inMemory("draftEvent");
inline constexpr auto authState = SharedKey<std::optional<AuthState>>::inMemory("authState");
inline constexpr auto userInfo = SharedKey<UserInfo>::inMemory("userInfo", &UserInfo::blank);
inline constexpr auto currentStreak = SharedKey<Streak>::inMemory("currentStreak", &Streak::fresh);
inline constexpr auto daySummary = SharedKey<std::optional<DaySummary>>::inMemory("daySummary");
inline constexpr auto plannerAvailabilityOverlay = SharedKey<PlannerAvailabilityOverlayState>::inMemory(
    "plannerAvailabilityOverlay", [] { return PlannerAvailabilityOverlayState::empty(); });
// The people picked in the planner toolbar for a meeting.
inline constexpr auto plannerMeetingContext =
    SharedKey<PlannerMeetingContextState>::inMemory("plannerMeetingContext");
inline constexpr auto pendingGoogleEventCreations =
    SharedKey<std::map<std::string, Platform::Date>>::inMemory("pendingGoogleEventCreations");
inline constexpr auto googleCalendarSyncStatus = SharedKey<GoogleCalendarSyncStatus>::inMemory(
    "googleCalendarSyncStatus", [] { return GoogleCalendarSyncStatus::idle(); });
inline constexpr auto warning = SharedKey<std::optional<Warning>>::inMemory("warning");

// -- Memory keys: selections and navigation.
inline constexpr auto selectedPage =
    SharedKey<Panel>::inMemory("selectedPage", [] { return Panel(Panel::Kind::today); });
inline constexpr auto selectedProject = SharedKey<std::optional<std::string>>::inMemory("selectedProject");
inline constexpr auto selectedArea = SharedKey<std::optional<std::string>>::inMemory("selectedArea");
inline constexpr auto selectedTask = SharedKey<std::optional<std::string>>::inMemory("selectedTask");
inline constexpr auto selectedSections = SharedKey<std::vector<std::string>>::inMemory("selectedSections");
inline constexpr auto selectedEvents = SharedKey<std::vector<std::string>>::inMemory("selectedEvents");
inline constexpr auto selectedDate = SharedKey<Platform::Date>::inMemory("selectedDate", &Platform::Date::now);
inline constexpr auto displayStartDate =
    SharedKey<Platform::Date>::inMemory("displayStartDate", &Platform::Date::now);
inline constexpr auto displayEndDate = SharedKey<Platform::Date>::inMemory("displayEndDate", &Platform::Date::now);
inline constexpr auto highlightedTasks = SharedKey<std::vector<std::string>>::inMemory("highlightedTasks");
inline constexpr auto highlightedEvents = SharedKey<std::vector<std::string>>::inMemory("highlightedEvents");
inline constexpr auto focusedField = SharedKey<std::optional<FieldType>>::inMemory("focusedField");

// -- Memory keys: drag and drop.
inline constexpr auto draggedTasks = SharedKey<std::vector<std::string>>::inMemory("draggedTasks");
inline constexpr auto draggedProjects = SharedKey<std::vector<std::string>>::inMemory("draggedProjects");
inline constexpr auto draggedSections = SharedKey<std::vector<std::string>>::inMemory("draggedSections");
inline constexpr auto draggedEvents = SharedKey<std::vector<std::string>>::inMemory("draggedEvents");
inline constexpr auto dragPosition = SharedKey<Point>::inMemory("dragPosition");
inline constexpr auto taskDropTarget = SharedKey<std::optional<TaskDropTarget>>::inMemory("taskDropTarget");
// The section over which a dragged section hovers; empty while none.
inline constexpr auto sectionDropDestination = SharedKey<std::string>::inMemory("sectionDropDestination");
// The direction and reference point of the drag-direction test of the task rows.
inline constexpr auto dragDirection =
    SharedKey<DragDirection>::inMemory("dragDirection", [] { return DragDirection::none; });
inline constexpr auto initialDragPosition = SharedKey<Point>::inMemory("initialDragPosition");

// -- Memory keys: flags.
inline constexpr auto finishedSwiftDataSync = SharedKey<bool>::inMemory("finishedSwiftDataSync");
inline constexpr auto isForwardTransition =
    SharedKey<bool>::inMemory("isForwardTransition", [] { return true; });
inline constexpr auto showSearchBar = SharedKey<bool>::inMemory("showSearchBar");
inline constexpr auto showFeedback = SharedKey<bool>::inMemory("showFeedback");
// How many warnings were shown so far: a scheduled clearing empties "warning" only while the
// warning it was scheduled for is still the newest.
inline constexpr auto warningSerial = SharedKey<std::uint64_t>::inMemory("warningSerial");

// -- App-storage keys (the settings file).
inline constexpr auto cloudSync = SharedKey<bool>::appStorage("cloudSync", [] { return false; });
inline constexpr auto finishedOnboarding = SharedKey<bool>::appStorage("finishedOnboarding", [] { return false; });
inline constexpr auto iPhoneOnboardingStage =
    SharedKey<std::string>::appStorage("iPhoneOnboardingStage", [] { return std::string("iPhoneValueIntro"); });
inline constexpr auto iPhoneOnboardingTaskIDs = SharedKey<std::string>::appStorage("iPhoneOnboardingTaskIDs");
inline constexpr auto defaultCalendarID = SharedKey<std::optional<std::string>>::appStorage("defaultCalendarID");
inline constexpr auto plannerLayout = SharedKey<PlannerLayout>::appStorage(
    "plannerLayout", [] { return PlannerLayout::week; }, plannerLayoutCodec);
inline constexpr auto taskListsWidth = SharedKey<double>::appStorage("taskListsWidth", [] { return 0.4; });
inline constexpr auto highlightDeadlinesInToday =
    SharedKey<bool>::appStorage("highlightDeadlinesInToday", [] { return true; });
inline constexpr auto showCalendarConnections =
    SharedKey<bool>::appStorage("showCalendarConnections", [] { return true; });
inline constexpr auto showTutorial = SharedKey<bool>::appStorage("showTutorial", [] { return true; });
inline constexpr auto showNewFeatures = SharedKey<bool>::appStorage("showNewFeatures", [] { return true; });
inline constexpr auto newFeaturesVersion =
    SharedKey<std::string>::appStorage("newFeaturesVersion", [] { return std::string("1.0.0"); });
inline constexpr auto showDaySummary = SharedKey<bool>::appStorage("showDaySummary", [] { return false; });
inline constexpr auto showStreak = SharedKey<bool>::appStorage("showStreak", [] { return false; });
inline constexpr auto morningOverview = SharedKey<bool>::appStorage("morningOverview", [] { return true; });
// The host of the product's web pages (terms, privacy, what's new, web links), e.g. "example.com".
// Not known to this build: empty until the user's settings name it, and nothing guesses one.
inline constexpr auto webDomain = SharedKey<std::string>::appStorage("webDomain");
inline constexpr auto personalizedNotifications =
    SharedKey<bool>::appStorage("personalizedNotifications", [] { return false; });
// The user's text scale, declared with the design system's fonts.
using ZelCore::fontFactor;
// The stored name of the application-wide font design: "default", "serif", "rounded" or "monospaced".
inline constexpr auto fontDesign =
    SharedKey<std::string>::appStorage("fontDesign", [] { return std::string("rounded"); });

// -- File keys (JSON files, located at each construction of a Shared from the key).
inline constexpr auto allCalendars =
    SharedKey<IdentifiedArray<ZelCore::UserCalendar>>::file("allCalendars.json", nullptr, &appGroupFileURL);
inline constexpr auto googleCalendarColors =
    SharedKey<std::optional<GoogleCalendarColors>>::file("googleCalendarColors.json", nullptr, &appGroupFileURL);
inline constexpr auto defaultEventNotifications = SharedKey<std::vector<EventNotificationType>>::file(
    "defaultEventNotifications.json",
    [] { return std::vector<EventNotificationType>{EventNotificationType::Kind::tenMinutesBefore}; },
    &appGroupFileURL);
inline constexpr auto aiChatThread = SharedKey<AIChatThread>::file("aiChatThread.json", &AIChatThread::empty,
                                                                   &appGroupFileURL);
// Stored as a JSON string (quoted and escaped), not as bare text.
inline constexpr auto aiStaticUserMemory =
    SharedKey<std::string>::file("aiStaticUserMemory.txt", nullptr, &appGroupFileURL);
inline constexpr auto dailyProgressHistory =
    SharedKey<std::vector<DailyProgress>>::file("dailyProgressHistory.json", nullptr, &appGroupFileURL);
inline constexpr auto cachedPersonProfiles = SharedKey<std::map<std::string, CachedPersonProfile>>::file(
    "cachedPersonProfiles.json", nullptr, &cachesFileURL);

}  // namespace Vorna::SharedKeys

// The boxes and handles of these value types are compiled once, in SharedKeys.cpp, instead of in
// each of the many files that open a key: a box's members (its lock, its observers, its signal to
// the main actor) are several kilobytes of code for each type of value. A key of a new type works
// without being listed here; listing its type only saves the copies.
#define VORNA_SHARED_KEY_VALUE_TYPES(X) \
  X(Platform::IdentifiedArray<ZelCore::TaskDo>) \
  X(Platform::IdentifiedArray<ZelCore::Project>) \
  X(Platform::IdentifiedArray<ZelCore::Area>) \
  X(Platform::IdentifiedArray<ZelCore::ProjectSection>) \
  X(Platform::IdentifiedArray<ZelCore::UserTag>) \
  X(Platform::IdentifiedArray<ZelCore::Event>) \
  X(Platform::IdentifiedArray<ZelCore::UserCalendar>) \
  X(std::optional<ZelCore::Event>) \
  X(std::optional<Vorna::AuthState>) \
  X(Vorna::UserInfo) \
  X(Vorna::Streak) \
  X(std::optional<Vorna::DaySummary>) \
  X(Vorna::PlannerAvailabilityOverlayState) \
  X(std::map<std::string, Platform::Date>) \
  X(Vorna::GoogleCalendarSyncStatus) \
  X(std::optional<Vorna::Warning>) \
  X(Vorna::Panel) \
  X(std::optional<std::string>) \
  X(std::vector<std::string>) \
  X(Platform::Date) \
  X(std::optional<Vorna::FieldType>) \
  X(Vorna::Point) \
  X(std::optional<Vorna::TaskDropTarget>) \
  X(std::string) \
  X(Vorna::DragDirection) \
  X(bool) \
  X(std::uint64_t) \
  X(Vorna::PlannerLayout) \
  X(double) \
  X(std::optional<Vorna::GoogleCalendarColors>) \
  X(std::vector<Vorna::EventNotificationType>) \
  X(Vorna::AIChatThread) \
  X(std::vector<Vorna::DailyProgress>) \
  X(std::map<std::string, Vorna::CachedPersonProfile>)

#define VORNA_SHARED_BOX_EXTERN(...)                                 \
  extern template class Platform::detail::SharedBox<__VA_ARGS__>; \
  extern template class Platform::Shared<__VA_ARGS__>;
VORNA_SHARED_KEY_VALUE_TYPES(VORNA_SHARED_BOX_EXTERN)
#undef VORNA_SHARED_BOX_EXTERN
