#pragma once

// The header above a project's first section: a card with the project's description (at most four
// lines, or a faint "Description..." placeholder), the tag line when there is one, and on the
// completed and deleted pages the title of the first group under it, so that group keeps its name.
// Clicking the card of a real project selects it; the built-in lists' cards do nothing.
//
// Its height for a width is measured from font metrics and cached by (model, group title, width),
// so the layout asks as often as it likes.

#include <optional>
#include <string>

#include "app/Sources/Projects/AppKitProject/ProjectHeaderModel.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/ReusableView.hpp"

namespace Vorna {

class ProjectHeaderView final : public Platform::UI::ReusableView {
  Q_OBJECT
 public:
  static constexpr double stackSpacing = ZelCore::SpacingManager::defaultPadding;
  static constexpr double horizontalPadding = ZelCore::SpacingManager::defaultPadding;
  static constexpr double cardInset = 4;
  static constexpr double cardPadding = ZelCore::SpacingManager::defaultPadding;
  static constexpr double tagPadding = ZelCore::SpacingManager::medium;
  static constexpr double bottomPadding = ZelCore::SpacingManager::medium;
  static constexpr double cornerRadius = ZelCore::Radius::card;
  static constexpr int noteLines = 4;

  ProjectHeaderView();

  void configure(const ProjectHeaderModel& model, std::optional<std::string> groupTitle = std::nullopt);
  static double measuredHeight(const ProjectHeaderModel& model, double width,
                               const std::optional<std::string>& groupTitle = std::nullopt);

  const ProjectHeaderModel& model() const { return model_; }
  QString shownDescription() const;
  bool showsPlaceholder() const { return model_.project.notes.empty(); }
  bool showsTags() const { return model_.tagsString && !model_.tagsString->empty(); }
  const std::optional<std::string>& groupTitle() const { return group_; }
  bool cardIsButton() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Frames {
    QRectF card, text, tags, group;
  };
  static Frames frames(const ProjectHeaderModel& model, double width, const std::optional<std::string>& groupTitle);
  ProjectHeaderModel model_;
  std::optional<std::string> group_;
};

}  // namespace Vorna
