#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManagerKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClientKey.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Settings/DataAndSync/ClearUndoHistoryKey.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"

namespace Vorna {

// The data page: the workspace exported to a file the user saves where they like, a file
// imported into it, and the wipe of this device's workspace (cloud sync off first).
struct DataAndSyncFeature {
  struct State {
    std::optional<std::string> errorDescription;  // the red line
    bool isLoading = false;                       // an import runs
    bool showSuccessMessage = false;              // the green line
    bool showDeleteConfirmation = false;
    // The export waiting for the user to say where it goes.
    std::optional<std::filesystem::path> pendingExport;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, errorDescription, isLoading, showSuccessMessage, showDeleteConfirmation, pendingExport)
  };

  using ExportTapped = Platform::Tag<"exportTapped">;
  // The save dialog's answer: where to copy the export, or none when cancelled.
  struct ExportDestinationChosen {
    std::optional<std::filesystem::path> destination;
    bool operator==(const ExportDestinationChosen&) const = default;
  };
  struct ImportFileChosen {
    std::filesystem::path file;
    bool operator==(const ImportFileChosen&) const = default;
  };
  using ImportFinished = Platform::Tag<"importFinished">;
  struct ImportFailed {
    std::string description;
    bool operator==(const ImportFailed&) const = default;
  };
  using MessageExpired = Platform::Tag<"messageExpired">;
  using DeleteTapped = Platform::Tag<"deleteTapped">;
  using DeleteCancelled = Platform::Tag<"deleteCancelled">;
  using DeleteConfirmed = Platform::Tag<"deleteConfirmed">;
  using Action = std::variant<ExportTapped, ExportDestinationChosen, ImportFileChosen, ImportFinished, ImportFailed,
                              MessageExpired, DeleteTapped, DeleteCancelled, DeleteConfirmed>;
  using Effect = Platform::Effect<Action>;
  enum class CancelID { message };

  static constexpr const char* exportFailedText = "Error exporting data: url not found.";
  static constexpr const char* deletedTitle = "All data deleted successfully";
  static constexpr const char* deleteFailedTitle = "Error deleting all data";

  Platform::Dependency<DataManagerKey> dataManager;
  Platform::Dependency<SwiftDataKey> swiftData;
  Platform::Dependency<FirestoreClientKey> firestoreClient;
  Platform::Dependency<ClearUndoHistoryKey> clearUndoHistory;
  Platform::Dependency<EventCacheManagerKey> eventCacheManager;

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
