#pragma once

#include <concepts>

#include "platform/Persistence/EntitySchema.hpp"
#include "platform/Persistence/PersistentIdentifier.hpp"
#include "platform/Persistence/PropertyValue.hpp"

namespace Platform {

// What a stored record class offers the engine:
//   static const EntitySchema& entitySchema();                 its kind (a function-local static)
//   RecordValues persistentValues() const;                     its values, in property order
//   static T fromPersistentValues(const RecordValues&);        re-created from stored values
//   PersistentIdentifier persistentModelID;                    set by the context on insert and fetch
template <class T>
concept PersistentModel = requires(const T& model, T& mutableModel, const RecordValues& values) {
  { T::entitySchema() } -> std::same_as<const EntitySchema&>;
  { model.persistentValues() } -> std::same_as<RecordValues>;
  { T::fromPersistentValues(values) } -> std::same_as<T>;
  { mutableModel.persistentModelID } -> std::same_as<PersistentIdentifier&>;
};

}  // namespace Platform
