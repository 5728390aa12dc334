#pragma once

#include <filesystem>
#include <functional>
#include <optional>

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

  // Moves one file (a rename); throws Platform::FileError.
  using FileMover = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;
  static void renameFile(const std::filesystem::path& from, const std::filesystem::path& to);

  // Opens the live store. A damaged store (no store of this program, or corrupt) is moved with its
  // companions into a dated folder beside it (never deleted), where it went is logged and left in
  // SharedKeys::storeRecoveryFolder, and one new empty store is made; throws when that fails too
  // (the program cannot run without its store). Any other failure (a lock, permissions, a full
  // disk, a newer schema, a log without its store) leaves every file where it is and throws
  // StoreUnavailableError. `make` and `move` let tests inject failures.
  static Platform::ModelContainer openLiveContainer(const ContainerMaker& make = &makeContainer,
                                                    const FileMover& move = &renameFile);

  // Moves the companions that exist ("-wal", "-shm"), then the store file, into a new folder
  // "default.store.unopened-<YYYYMMDD-HHMMSS>[-n]" beside them and returns it; nothing when there
  // was no store file. All or nothing: when a move fails, the files already moved are moved back
  // (and the empty folder removed), and the move's Platform::FileError is thrown.
  static std::optional<std::filesystem::path> moveStoreFilesAside(const FileMover& move = &renameFile);

  // In memory; they never touch the files on disk. Throw as makeContainer does, after logging.
  static Platform::ModelContainer makePreviewContainer();
  static Platform::ModelContainer makeTestContainer();

  ModelActorDatabaseContainer() = delete;
};

}  // namespace Vorna
