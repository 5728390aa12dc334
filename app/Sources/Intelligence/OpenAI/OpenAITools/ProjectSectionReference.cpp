/*
 * Maps loose text from the model to a project or section id, trying the strictest match first and
 * loosening step by step. An unmatched project falls back to the inbox, whereas an unmatched
 * section yields none.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/ProjectSectionReference.hpp"

#include "platform/Base/Text.hpp"

namespace Vorna::ProjectSectionReference {

bool isBuiltInList(std::string_view id) { return id == "inbox" || id == "completed" || id == "deleted"; }

std::string resolveProjectID(std::string_view reference, const Platform::IdentifiedArray<ZelCore::Project>& projects) {
  const std::string trimmed = Platform::Text::trimmingWhitespaceAndNewlines(reference);
  if (trimmed.empty()) return "inbox";
  const std::string lower = Platform::Text::lowercased(trimmed);
  // Built-in names win over stored ids and titles, and the lowercase form is returned: " Inbox "
  // gives "inbox".
  if (isBuiltInList(lower)) return lower;
  // Ids are compared in their original letter case, so `trimmed` is used here and not `lower`.
  if (projects.contains(trimmed)) return trimmed;
  // Equal titles get a full pass of their own before partial ones. "Work" therefore finds the
  // project "Work" even when "Homework" is stored ahead of it.
  for (const auto& project : projects) {
    if (Platform::Text::caseAndDiacriticInsensitiveEquals(project.title, trimmed)) return project.id;
  }
  for (const auto& project : projects) {
    if (Platform::Text::caseAndDiacriticInsensitiveContains(project.title, trimmed)) return project.id;
  }
  return "inbox";
}

std::optional<std::string> resolveSectionID(const std::optional<std::string>& reference, std::string_view projectID,
                                            const Platform::IdentifiedArray<ZelCore::ProjectSection>& sections) {
  if (!reference) return std::nullopt;
  const std::string trimmed = Platform::Text::trimmingWhitespaceAndNewlines(*reference);
  if (trimmed.empty()) return std::nullopt;
  // An id match does not look at `projectID`; only the title passes below are confined to that
  // project.
  if (sections.contains(trimmed)) return trimmed;
  for (const auto& section : sections) {
    if (section.projectID == projectID && Platform::Text::caseAndDiacriticInsensitiveEquals(section.title, trimmed)) {
      return section.id;
    }
  }
  for (const auto& section : sections) {
    if (section.projectID == projectID && Platform::Text::caseAndDiacriticInsensitiveContains(section.title, trimmed)) {
      return section.id;
    }
  }
  return std::nullopt;
}

}  // namespace Vorna::ProjectSectionReference
