#pragma once

#include <cstdint>
#include <memory>

#include "platform/Persistence/ModelConfiguration.hpp"
#include "platform/Persistence/Schema.hpp"

namespace Platform {

// An open store of one schema. Opening a file that does not exist creates it with the schema's
// tables and version; opening one written with the same version checks its tables; anything else
// (not a database, damaged, another version, other tables, no permission, a folder that cannot be
// made) throws PersistenceError with a readable description and leaves the files as they are.
//
// A handle: copies share one store, which closes when the last copy (and the context on it) is
// gone. One ModelContext works on a container at a time.
class ModelContainer {
 public:
  ModelContainer(Schema schema, ModelConfiguration configuration);

  const Schema& schema() const;
  const ModelConfiguration& configuration() const;
  // Unique among the containers of this process; part of every stored record's identity.
  std::uint64_t storeIdentifier() const;
  // Rebuilds the store file without its free space and empties the write-ahead log into it
  // (nothing for a store in memory): afterwards no deleted record can be read back from either
  // file. Slow on a large store; for a wipe, not for every delete. Throws PersistenceError, also
  // when a reader keeps the log in use.
  void compact() const;

  struct Impl;
  const std::shared_ptr<Impl>& impl() const { return impl_; }

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace Platform
