/*
 * Converts between a document's two parts, its path within the database and its full resource
 * name. fromName strips the project's root and hands the rest to fromRelative, which builds
 * through the checking constructor, so both refuse what it refuses.
 */
#include "platform/Cloud/DocPath.hpp"

#include "platform/Cloud/CloudError.hpp"

namespace Platform::Cloud {

namespace {

void checkSegment(const std::string& segment, const char* what) {
  if (segment.empty() || segment == "." || segment == ".." || segment.find('/') != std::string::npos) {
    throw CloudError(CloudError::Code::invalidArgument,
                     std::string("The document ") + what + " \"" + segment + "\" is not a valid name.");
  }
}

}  // namespace

DocPath::DocPath(std::string collection_, std::string id_) : collection(std::move(collection_)), id(std::move(id_)) {
  // Checks the members, since the parameters have been moved from.
  checkSegment(collection, "collection");
  checkSegment(id, "id");
}

std::string DocPath::name(const std::string& projectID) const {
  return documentsRoot(projectID) + "/" + relative();
}

DocPath DocPath::fromName(const std::string& name, const std::string& projectID) {
  const auto root = documentsRoot(projectID) + "/";
  // Searching backwards from position 0 can match only at the very start.
  if (name.rfind(root, 0) != 0) {
    throw CloudError(CloudError::Code::invalidArgument, "The document name \"" + name + "\" is outside the database.");
  }
  return fromRelative(name.substr(root.size()));
}

DocPath DocPath::fromRelative(const std::string& relative) {
  const auto slash = relative.find('/');
  if (slash == std::string::npos) {
    throw CloudError(CloudError::Code::invalidArgument, "The document path \"" + relative + "\" names no document.");
  }
  // Splits at the first slash: "a/b/c" gives the id "b/c", which the constructor refuses for its
  // slash.
  return DocPath(relative.substr(0, slash), relative.substr(slash + 1));
}

std::string databaseName(const std::string& projectID) { return "projects/" + projectID + "/databases/(default)"; }

std::string documentsRoot(const std::string& projectID) { return databaseName(projectID) + "/documents"; }

}  // namespace Platform::Cloud
