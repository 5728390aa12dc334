#pragma once

#include <stdexcept>
#include <string>

namespace Platform {

// A failure of the store: opening it, reading it, or writing to it. The description is readable by a
// person and says what failed ("The store at … is not a database file.").
class PersistenceError : public std::runtime_error {
 public:
  enum class Kind {
    cannotOpen,           // the file cannot be opened or created (missing folder, permission, lock)
    notAStore,            // the file is not a database, or is damaged
    incompatibleVersion,  // written with another schema version, and no migration leads here
    schemaMismatch,       // the file's tables do not have the schema's columns
    unknownEntity,        // a record kind that the container's schema does not hold
    invalidRequest,       // a predicate or sort names an unknown property, or compares with a wrong type
    duplicateID,          // a change would give a record an id another record of its kind holds
    notInContext,         // changing or deleting a record that this context did not insert or fetch
    recordNotFound,       // the record was deleted in the meantime
    contextInUse,         // a second context on a container that already has one
    readOnly,             // a save on a container whose configuration does not allow saves
    storage,              // any other failure of the storage engine
  };

  PersistenceError(Kind kind, std::string description);

  Kind kind() const { return kind_; }
  const std::string& description() const { return description_; }

 private:
  Kind kind_;
  std::string description_;
};

}  // namespace Platform
