#pragma once

#include <compare>
#include <string>

namespace Platform::Cloud {

// A document of a top-level collection. Ids that are empty, "." or "..", or hold "/", are
// refused when the path is made, before anything reaches the service.
struct DocPath {
  std::string collection;
  std::string id;

  DocPath() = default;
  DocPath(std::string collection, std::string id);  // throws CloudError(invalidArgument)

  // "projects/{p}/databases/(default)/documents/{collection}/{id}"
  std::string name(const std::string& projectID) const;
  // The path within the database, "{collection}/{id}", the local store's key.
  std::string relative() const { return collection + "/" + id; }
  // Reads a full resource name back; throws CloudError(invalidArgument) on any other shape.
  static DocPath fromName(const std::string& name, const std::string& projectID);
  static DocPath fromRelative(const std::string& relative);

  auto operator<=>(const DocPath&) const = default;
};

// "projects/{p}/databases/(default)"
std::string databaseName(const std::string& projectID);
// "projects/{p}/databases/(default)/documents"
std::string documentsRoot(const std::string& projectID);

}  // namespace Platform::Cloud
