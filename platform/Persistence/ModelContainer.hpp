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
  // Moves the write-ahead log into the store file and empties the log (nothing for a store in
  // memory). A file store overwrites what it deletes, so afterwards no deleted record can be read
  // back from either file. Throws PersistenceError, also when a reader keeps the log in use.
  void checkpoint() const;

  struct Impl;
  const std::shared_ptr<Impl>& impl() const { return impl_; }

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace Platform
