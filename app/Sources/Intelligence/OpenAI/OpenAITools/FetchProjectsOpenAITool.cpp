/*
 * Holds two lookup tools for the AI, one listing projects and one listing sections, both built the
 * same way. Each call() forwards to a static answer(), which trims the text arguments, walks the
 * shared list in its stored order, applies the filters that are set and stops at the limit. The
 * rows carry the ids that other tools accept as arguments. The two tools share the helpers for
 * trimmed text and for the schema of the limit.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchProjectsOpenAITool.hpp"

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolArguments.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace Args = OpenAIToolArguments;
using Platform::JSONValue;

namespace {

// A missing argument and one made only of whitespace both come back empty, which the callers treat
// as no filter.
std::string trimmedArgument(const Platform::Json& arguments, std::string_view key) {
  return Platform::Text::trimmingWhitespaceAndNewlines(Args::string(arguments, key).value_or(""));
}

// Both answer() methods pass the same 1 and 200 to Args::limit, so a change here has to be made
// there too.
JSONValue limitSchema() {
  return JSONValue::object({{"type", JSONValue::string("integer")},
                            {"minimum", JSONValue::integer(1)},
                            {"maximum", JSONValue::integer(200)}});
}

}  // namespace

FetchProjectsOpenAITool::FetchProjectsOpenAITool()
    : OpenAITool("fetchProjectsTool", Platform::localized("FETCH_PROJECTS_TOOL_DESCRIPTION"),
                 Platform::localized("Finding your projects…", "Label shown in AI chat while searching for projects")) {}

JSONValue FetchProjectsOpenAITool::parameters() const {
  return Args::objectSchema({{"searchTerm", Args::typed("string")}, {"areaID", Args::typed("string")}, {"limit", limitSchema()}});
}

std::string FetchProjectsOpenAITool::answer(const Platform::Json& arguments) {
  const std::string searchTerm = trimmedArgument(arguments, "searchTerm");
  const std::string areaID = trimmedArgument(arguments, "areaID");
  const auto limit = static_cast<std::size_t>(Args::limit(arguments, 1, 200, 100));
  const auto projects = Platform::Shared(SharedKeys::allProjects).value();
  std::vector<Platform::Json> rows;
  for (const auto& project : projects) {
    // Counts matches, not projects looked at. With a limit of 2 and projects A, B, C and D, of
    // which all but A match, the rows are B and C, and D is never examined.
    if (rows.size() >= limit) break;
    // The area id has to match as a whole, while the search term may stand anywhere in the title.
    // Both ignore case and accents, so "cafe" finds "Café plans".
    if (!areaID.empty() && !Platform::Text::caseAndDiacriticInsensitiveEquals(project.areaID, areaID)) continue;
    if (!searchTerm.empty() && !Platform::Text::caseAndDiacriticInsensitiveContains(project.title, searchTerm)) continue;
    rows.push_back({{"id", project.id},
                    {"title", project.title},
                    {"areaID", project.areaID},
                    {"baseProject", project.baseProject},
                    {"color", project.color},
                    {"icon", project.icon}});
  }
  return Args::jsonLines(rows, "{}");
}

Platform::Async<std::string> FetchProjectsOpenAITool::call(Platform::Json arguments) const { co_return answer(arguments); }

FetchSectionsOpenAITool::FetchSectionsOpenAITool()
    : OpenAITool("fetchSectionsTool", Platform::localized("FETCH_SECTIONS_TOOL_DESCRIPTION"),
                 Platform::localized("Vornaing through your sections…", "Label shown in AI chat while fetching sections")) {}

// The arguments are optional: with none given, answer() lists sections of any project up to the
// default limit of 100.
JSONValue FetchSectionsOpenAITool::parameters() const {
  return Args::objectSchema({{"searchTerm", Args::typed("string")},
                             {"projectID", Args::typed("string")},
                             {"sectionID", Args::typed("string")},
                             {"limit", limitSchema()}});
}

// The filters combine, so a sectionID together with a different projectID gives no rows.
std::string FetchSectionsOpenAITool::answer(const Platform::Json& arguments) {
  const std::string searchTerm = trimmedArgument(arguments, "searchTerm");
  const std::string projectID = trimmedArgument(arguments, "projectID");
  const std::string sectionID = trimmedArgument(arguments, "sectionID");
  const auto limit = static_cast<std::size_t>(Args::limit(arguments, 1, 200, 100));
  const auto sections = Platform::Shared(SharedKeys::allSections).value();
  std::vector<Platform::Json> rows;
  for (const auto& section : sections) {
    if (rows.size() >= limit) break;
    // Compared with the stored project id directly, without the ProjectSectionReference step that
    // the create tools use.
    if (!projectID.empty() && !Platform::Text::caseAndDiacriticInsensitiveEquals(section.projectID, projectID)) continue;
    if (!sectionID.empty() && !Platform::Text::caseAndDiacriticInsensitiveEquals(section.id, sectionID)) continue;
    if (!searchTerm.empty() && !Platform::Text::caseAndDiacriticInsensitiveContains(section.title, searchTerm)) continue;
    // The index is the value createSectionTool extends when it places a new section, so rows can
    // be ordered by it within a project. The rows themselves follow the stored order.
    rows.push_back({{"id", section.id},
                    {"title", section.title},
                    {"projectID", section.projectID},
                    {"index", section.index},
                    {"color", section.color}});
  }
  return Args::jsonLines(rows, "{}");
}

Platform::Async<std::string> FetchSectionsOpenAITool::call(Platform::Json arguments) const { co_return answer(arguments); }

}  // namespace Vorna
