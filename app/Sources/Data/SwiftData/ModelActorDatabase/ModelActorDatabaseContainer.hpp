#pragma once

#include <filesystem>
#include <functional>

#include "platform/Persistence/ModelContainer.hpp"

namespace Vorna {

// Making the store's container: the live one on disk ("default.store" in the data folder, with its
// "-wal" and "-shm" companions) and the in-memory ones for previews and tests. The store actor is
// built on what these return.
struct ModelActorDatabaseContainer {
  // Opens (or creates) the container of the current schema; throws Platform::PersistenceError.
  static Platform::ModelContainer makeContainer(bool inMemory);
  using ContainerMaker = std::function<Platform::ModelContainer(bool inMemory)>;

  static std::filesystem::path storeFile();

  // Opens the live store. A store that cannot be opened, whatever the reason, is moved with its
  // companions into a dated folder beside it (never deleted), where it went is logged and left in
  // SharedKeys::storeRecoveryFolder, and one new empty store is made. Throws when that fails too
  // (the program cannot run without its store). `make` lets tests inject a failure.
  static Platform::ModelContainer openLiveContainer(const ContainerMaker& make = &makeContainer);

  // Moves the store file and the companions that exist into a new folder
  // "default.store.unopened-<YYYYMMDD-HHMMSS>[-n]" beside them and returns it; nothing when there was
  // no file. Throws Platform::FileError when a move fails (what was moved stays moved).
  static std::optional<std::filesystem::path> moveStoreFilesAside();

  // In memory; they never touch the files on disk. Throw as makeContainer does, after logging.
  static Platform::ModelContainer makePreviewContainer();
  static Platform::ModelContainer makeTestContainer();

  ModelActorDatabaseContainer() = delete;
};

}  // namespace Vorna
