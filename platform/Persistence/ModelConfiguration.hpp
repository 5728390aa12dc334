#pragma once

#include <filesystem>

namespace Platform {

// Where a container keeps its store. A store on disk is one SQLite file in WAL mode with its two
// companions beside it ("<file>-wal", "<file>-shm"); a store in memory disappears with its
// container and never touches a file.
struct ModelConfiguration {
  std::filesystem::path url;          // the store file; ignored when in memory
  bool isStoredInMemoryOnly = false;
  bool allowsSave = true;

  static ModelConfiguration onDisk(std::filesystem::path file) { return {std::move(file), false, true}; }
  static ModelConfiguration inMemory() { return {{}, true, true}; }
};

}  // namespace Platform
