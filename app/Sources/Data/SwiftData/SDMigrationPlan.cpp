/*
 * Lists the one schema version of the store, as SDSchemaV1 itself reports it.
 */
#include "app/Sources/Data/SwiftData/SDMigrationPlan.hpp"

#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"

namespace Vorna {

std::vector<Platform::SchemaVersion> SDMigrationPlan::schemas() { return {SDSchemaV1::versionIdentifier()}; }

}  // namespace Vorna
