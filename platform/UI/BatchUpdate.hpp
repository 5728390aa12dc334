#pragma once

// The edits of one batch update of a collection view. Deletes, reloads and move sources name
// paths (and sections) before the update; inserts and move destinations name them after it.

#include <string>
#include <utility>
#include <vector>

#include "platform/UI/IndexPath.hpp"
#include "platform/UI/Transaction.hpp"

namespace Platform::UI {

class BatchUpdate {
 public:
  void insertItems(std::vector<IndexPath> paths) { append(insertedItems, paths); }
  void deleteItems(std::vector<IndexPath> paths) { append(deletedItems, paths); }
  void reloadItems(std::vector<IndexPath> paths) { append(reloadedItems, paths); }
  void moveItem(IndexPath from, IndexPath to) { movedItems.emplace_back(from, to); }
  void insertSections(std::vector<int> sections) { append(insertedSections, sections); }
  void deleteSections(std::vector<int> sections) { append(deletedSections, sections); }
  void reloadSections(std::vector<int> sections) { append(reloadedSections, sections); }
  void moveSection(int from, int to) { movedSections.emplace_back(from, to); }

  bool empty() const {
    return insertedItems.empty() && deletedItems.empty() && reloadedItems.empty() && movedItems.empty() &&
           insertedSections.empty() && deletedSections.empty() && reloadedSections.empty() && movedSections.empty();
  }

  std::vector<IndexPath> insertedItems, deletedItems, reloadedItems;
  std::vector<std::pair<IndexPath, IndexPath>> movedItems;
  std::vector<int> insertedSections, deletedSections, reloadedSections;
  std::vector<std::pair<int, int>> movedSections;

  bool operator==(const BatchUpdate&) const = default;

 private:
  template <class T>
  static void append(std::vector<T>& to, const std::vector<T>& more) {
    to.insert(to.end(), more.begin(), more.end());
  }
};

// A batch as the view applied it.
struct BatchRecord {
  BatchUpdate edits;
  Transaction transaction;
};

// How the surviving items and sections of a batch map from before to after, or why the batch does
// not fit the counts before and after it. A path with section -1 is none.
struct BatchPlan {
  std::vector<int> sectionTo;                  // old section -> new section, -1 when deleted
  std::vector<int> sectionFrom;                // new section -> old section, -1 when inserted
  std::vector<std::vector<IndexPath>> itemTo;  // old path -> new path of a kept or moved item
  std::vector<std::vector<IndexPath>> itemFrom;  // new path -> old path, none when new
  std::vector<std::vector<bool>> reloaded;     // by new path: asked again in place
  std::string error;                           // empty when consistent
};

// Checks `edits` against the counts before and after and maps the survivors.
BatchPlan planBatch(const BatchUpdate& edits, const std::vector<int>& before, const std::vector<int>& after);

}  // namespace Platform::UI
