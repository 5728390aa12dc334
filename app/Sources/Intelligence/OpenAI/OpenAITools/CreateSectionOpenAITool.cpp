/*
 * Turns the arguments of an AI tool call into a pending proposal for a new section at the end of a
 * project. call() resolves the project, computes an index after that project's existing sections,
 * picks a colour and posts the proposal through ProposalPosting::post. Projects and sections are
 * read from shared storage once at the start, so the index reflects the sections as they stood
 * then.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateSectionOpenAITool.hpp"

#include <limits>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Intelligence/AIChangeProposalTemplates.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolArguments.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolError.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/ProjectSectionReference.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/ProposalPosting.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace Args = OpenAIToolArguments;

CreateSectionOpenAITool::CreateSectionOpenAITool()
    : OpenAITool("createSectionTool", Platform::localized("CREATE_SECTION_TOOL_DESCRIPTION"),
                 Platform::localized("Creating a new section…", "Label shown in AI chat while creating a section")) {}

Platform::JSONValue CreateSectionOpenAITool::parameters() const {
  return Args::objectSchema(
      {{"title", Args::typed("string")}, {"projectID", Args::typed("string")}, {"color", Args::typed("string")}},
      {"title", "projectID"});
}

Platform::Async<std::string> CreateSectionOpenAITool::call(Platform::Json arguments) const {
  const auto projects = Platform::Shared(SharedKeys::allProjects).value();
  const auto sections = Platform::Shared(SharedKeys::allSections).value();
  // A missing projectID falls back to "inbox". The checks and lookups below use the resolved id,
  // not the text as it was passed in.
  const std::string projectID =
      ProjectSectionReference::resolveProjectID(Args::string(arguments, "projectID").value_or("inbox"), projects);
  // These two ids are refused after resolving, so an argument that resolves to one of them is
  // caught as well.
  if (projectID == "completed" || projectID == "deleted") {
    throw OpenAIToolError("CreateSectionOpenAITool", 400, "Sections can only be added to a project or the inbox");
  }
  // Stays empty when the project has no section, which keeps that case apart from a highest index
  // of 0.
  std::optional<std::int64_t> highest;
  for (const auto& section : sections) {
    if (section.projectID == projectID && (!highest || section.index > *highest)) highest = section.index;
  }
  // With existing indexes 0, 1024 and 3000 the new section gets 4024, and the first section of a
  // project gets 0. The overflow test subtracts from the maximum because adding first could
  // already overflow, which is undefined for signed integers.
  constexpr std::int64_t step = 1024;
  // Never below the highest, never wrapping past the largest index.
  const std::int64_t index = !highest ? 0
                             : *highest > std::numeric_limits<std::int64_t>::max() - step
                                 ? std::numeric_limits<std::int64_t>::max()
                                 : *highest + step;
  std::string color = Platform::Text::trimmingWhitespaceAndNewlines(Args::string(arguments, "color").value_or(""));
  // A missing or blank colour takes the project's own. If the resolved id is not in the project
  // list, the colour stays empty.
  if (color.empty()) {
    if (const auto* project = projects.find(projectID)) color = project->color;
  }
  const auto uuid = Platform::Dependency<Platform::UUIDKey>{}();

  ProposedSectionFields fields;
  fields.id = uuid().uuidString();
  fields.projectID = projectID;
  fields.title = Platform::Text::trimmingWhitespaceAndNewlines(Args::string(arguments, "title").value_or(""));
  fields.color = color;
  fields.index = index;

  AIChangeProposal proposal;
  proposal.id = uuid();
  proposal.kind = AIChangeProposalKind::sectionCreate;
  proposal.createdAt = Platform::Dependency<Platform::DateKey>{}()();
  proposal.afterSection = makeProposedSection(fields);
  proposal.status = ProposalStatus::pending;
  co_return ProposalPosting::post(proposal);
}

}  // namespace Vorna
