/*
 * Declares the keys for progress values, split by how long they last: the streak and the day's
 * summary begin anew at each launch, the two display switches stay in the settings file, and the
 * finished days have a JSON file of their own.
 */
#pragma once

// The user's progress: the streak, the summary of the day and the history of finished days.

#include <optional>
#include <vector>

#include "app/Sources/Data/Models/DailyProgress.hpp"
#include "app/Sources/Data/Models/DaySummary.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Sources/Data/Models/SharedValueBoxes.hpp"
#include "app/Sources/Data/Models/Streak.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

// Passed uncalled, so the random id is drawn when a default is needed, not when the constant is
// built.
inline constexpr auto currentStreak = Platform::SharedKey<Streak>::inMemory("currentStreak", &Streak::fresh);
inline constexpr auto daySummary = Platform::SharedKey<std::optional<DaySummary>>::inMemory("daySummary");
inline constexpr auto showDaySummary = Platform::SharedKey<bool>::appStorage("showDaySummary", [] { return false; });
inline constexpr auto showStreak = Platform::SharedKey<bool>::appStorage("showStreak", [] { return false; });
inline constexpr auto dailyProgressHistory = Platform::SharedKey<std::vector<DailyProgress>>::file(
    "dailyProgressHistory.json", nullptr, &appGroupFileURL);

}  // namespace Vorna::SharedKeys

// `bool` is left out because the common list already has it, and SharedKeys.cpp instantiates the
// joined lists, where a type may appear once.
#define VORNA_PROGRESS_KEY_VALUE_TYPES(X) \
  X(Vorna::Streak) \
  X(std::optional<Vorna::DaySummary>) \
  X(std::vector<Vorna::DailyProgress>)

VORNA_PROGRESS_KEY_VALUE_TYPES(VORNA_SHARED_BOX_EXTERN)
