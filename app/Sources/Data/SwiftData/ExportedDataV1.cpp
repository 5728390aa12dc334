/*
 * Converts a data export between three shapes: JSON, stored records and the program's own values.
 * Writing goes from values through fromCoreValues to records and then to JSON; reading takes the
 * same path backwards through decode and toCoreValues. The version number travels along unchanged
 * in both directions.
 */
#include "app/Sources/Data/SwiftData/ExportedDataV1.hpp"

#include "platform/Base/Json.hpp"

namespace Vorna {
namespace {

template <class T>
Platform::Json encodeList(const std::vector<T>& records) {
  // Starting from an array makes a list without records come out as an empty array, which decode
  // can read back.
  Platform::Json list = Platform::Json::array();
  for (const auto& record : records) list.push_back(record.toJson());
  return list;
}

}  // namespace

void ExportedDataV1::encode(Platform::Json& out) const {
  // Replaces whatever the caller's value held, so no earlier keys survive.
  out = Platform::Json::object();
  out["version"] = version;
  out["tasks"] = encodeList(tasks);
  out["sections"] = encodeList(sections);
  out["projects"] = encodeList(projects);
  out["areas"] = encodeList(areas);
}

Platform::Json ExportedDataV1::toJson() const {
  Platform::Json out;
  encode(out);
  return out;
}

ExportedDataV1 ExportedDataV1::decode(const Platform::Json& json) {
  ExportedDataV1 data;
  // A file with version 2 and all five keys decodes without complaint and keeps the 2, so the
  // caller has to compare the version.
  data.version = Platform::require<std::int64_t>(json, "version");
  data.tasks = Platform::require<std::vector<SDTaskDo>>(json, "tasks");
  data.sections = Platform::require<std::vector<SDProjectSection>>(json, "sections");
  data.projects = Platform::require<std::vector<SDProject>>(json, "projects");
  data.areas = Platform::require<std::vector<SDArea>>(json, "areas");
  return data;
}

ExportedData ExportedDataV1::toCoreValues() const {
  ExportedData data;
  data.version = version;
  data.tasks.reserve(tasks.size());
  for (const auto& task : tasks) data.tasks.push_back(task.toTaskDo());
  data.sections.reserve(sections.size());
  for (const auto& section : sections) data.sections.push_back(section.toSection());
  data.projects.reserve(projects.size());
  for (const auto& project : projects) data.projects.push_back(project.toProject());
  data.areas.reserve(areas.size());
  for (const auto& area : areas) data.areas.push_back(area.toArea());
  return data;
}

// Builds new records each time, so a trip to values and back does not compare equal to the
// original unless all lists are empty.
ExportedDataV1 ExportedDataV1::fromCoreValues(const ExportedData& data) {
  ExportedDataV1 stored;
  stored.version = data.version;
  stored.tasks.reserve(data.tasks.size());
  for (const auto& task : data.tasks) stored.tasks.push_back(SDTaskDo::initFromTaskDo(task));
  stored.sections.reserve(data.sections.size());
  for (const auto& section : data.sections) stored.sections.push_back(SDProjectSection::initFromSection(section));
  stored.projects.reserve(data.projects.size());
  for (const auto& project : data.projects) stored.projects.push_back(SDProject::initFromProject(project));
  stored.areas.reserve(data.areas.size());
  for (const auto& area : data.areas) stored.areas.push_back(SDArea::initFromArea(area));
  return stored;
}

}  // namespace Vorna
