/*
 * Gathers the schemas of the eight record classes under one version number. Each class describes
 * its own columns, so a column change is made there and reaches this schema through entitySchema.
 */
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"

#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/SDDailyProgress.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SDStreak.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/SDUserInfo.hpp"
#include "app/Sources/Data/SwiftData/SDUserTag.hpp"

namespace Vorna::SDSchemaV1 {

Platform::SchemaVersion versionIdentifier() { return {1, 0, 0}; }

const Platform::Schema& schema() {
  // Built once, on the first call, which in turn builds each class's static schema; later calls
  // return the same object.
  static const Platform::Schema made{versionIdentifier(),
                                     {SDArea::entitySchema(), SDDailyProgress::entitySchema(), SDProject::entitySchema(),
                                      SDProjectSection::entitySchema(), SDStreak::entitySchema(),
                                      SDTaskDo::entitySchema(), SDUserInfo::entitySchema(), SDUserTag::entitySchema()}};
  return made;
}

}  // namespace Vorna::SDSchemaV1
