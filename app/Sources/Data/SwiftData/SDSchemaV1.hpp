#pragma once

#include "platform/Persistence/Schema.hpp"

// The record classes live in this namespace (SDSchemaV1::SDTaskDo …), one header each beside this
// one; Vorna::SDTaskDo and the others name them.
namespace Vorna::SDSchemaV1 {

// 1.0.0.
Platform::SchemaVersion versionIdentifier();

// The eight kinds in their fixed order: SDArea, SDDailyProgress, SDProject, SDProjectSection,
// SDStreak, SDTaskDo, SDUserInfo, SDUserTag.
const Platform::Schema& schema();

}  // namespace Vorna::SDSchemaV1
