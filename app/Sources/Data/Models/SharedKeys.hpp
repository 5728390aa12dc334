#pragma once

// The catalogue of shared keys: every named value through which features and services share live
// collections, selections, preferences and small files. Each key is declared once, in the header of
// its topic beside the models it holds; a file includes the topic it uses, and this index only
// where it wants them all.
//
//   Platform::Shared warning{Vorna::SharedKeys::warning};
//   warning.set(Vorna::Warning("Saved", std::nullopt, Vorna::WarningType::success));
//
// Memory keys start from their default at every launch. App-storage keys live in the settings file
// of the data folder. File keys are JSON files located by `appGroupFileURL` (or `cachesFileURL`).

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/ProgressKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Sources/Data/Models/SharedValueBoxes.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"

// Every value type listed by a topic; SharedKeys.cpp compiles their boxes.
#define VORNA_SHARED_KEY_VALUE_TYPES(X) \
  VORNA_COMMON_KEY_VALUE_TYPES(X)       \
  VORNA_TASK_KEY_VALUE_TYPES(X)         \
  VORNA_CALENDAR_KEY_VALUE_TYPES(X)     \
  VORNA_PLANNER_KEY_VALUE_TYPES(X)      \
  VORNA_SELECTION_KEY_VALUE_TYPES(X)    \
  VORNA_DRAG_KEY_VALUE_TYPES(X)         \
  VORNA_ACCOUNT_KEY_VALUE_TYPES(X)      \
  VORNA_PROGRESS_KEY_VALUE_TYPES(X)     \
  VORNA_WARNING_KEY_VALUE_TYPES(X)      \
  VORNA_ASSISTANT_KEY_VALUE_TYPES(X)
