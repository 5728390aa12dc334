#pragma once

#include <cstdint>
#include <vector>

#include "app/Sources/Data/Models/ExportedData.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Vorna {

// Version 1 of the data export: the stored forms of every task, section, project and area, in their
// records' own JSON forms. Records in it belong to no store. Equal when the versions are and every
// list holds equal records in the same order (records compare by identity, so two decodings of one
// text are equal only when all lists are empty).
struct ExportedDataV1 {
  std::int64_t version = 1;
  std::vector<SDTaskDo> tasks;
  std::vector<SDProjectSection> sections;
  std::vector<SDProject> projects;
  std::vector<SDArea> areas;

  bool operator==(const ExportedDataV1&) const = default;

  // The five keys in this order, lists always written. Reading requires all five; any element that
  // fails fails the whole record (JsonError). The version's value is not checked here.
  Platform::Json toJson() const;
  void encode(Platform::Json& out) const;
  static ExportedDataV1 decode(const Platform::Json& json);

  // The same lists converted to the program's values, in order.
  ExportedData toCoreValues() const;
  // The values' stored forms, in order: the way back from toCoreValues.
  static ExportedDataV1 fromCoreValues(const ExportedData& data);
};

}  // namespace Vorna
