#pragma once

// One change the projects board asks of its collection view, in the order of a batch.

#include <vector>

#include "app/Sources/AllProjects/AppKit/ProjectsBoardIndexPath.hpp"

namespace Vorna {

struct ProjectsBoardEdit {
  enum class Kind { insertItem, deleteItem, reloadItem, moveItem, moveSection };
  Kind kind = Kind::reloadItem;
  ProjectsBoardIndexPath at;
  ProjectsBoardIndexPath to;  // moveItem; moveSection uses the two sections
  bool operator==(const ProjectsBoardEdit&) const = default;

  static ProjectsBoardEdit insert(ProjectsBoardIndexPath p) { return {Kind::insertItem, p, {}}; }
  static ProjectsBoardEdit remove(ProjectsBoardIndexPath p) { return {Kind::deleteItem, p, {}}; }
  static ProjectsBoardEdit reload(ProjectsBoardIndexPath p) { return {Kind::reloadItem, p, {}}; }
  static ProjectsBoardEdit move(ProjectsBoardIndexPath from, ProjectsBoardIndexPath to) {
    return {Kind::moveItem, from, to};
  }
  static ProjectsBoardEdit moveSection(int from, int to) { return {Kind::moveSection, {0, from}, {0, to}}; }
};

using ProjectsBoardEdits = std::vector<ProjectsBoardEdit>;

}  // namespace Vorna
