#pragma once

// One row of the search bar's list: the kind's icon (a calendar for an event, a check circle for a
// task, filled once done), the highlighted title, the highlighted snippet and the date when there
// are any, and the source (project or calendar) with its symbol at the trailing edge in its colour.
// The row is a plain button: a click, Space or Return chooses it; under the pointer it shows a
// faint fill at once. Its accessible name is its title, source and date.

#include <QString>

#include <functional>
#include <optional>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/Search/SearchSuggestion.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

class SearchSuggestionView final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    SearchSuggestion suggestion;
    std::function<void(const SearchSuggestion&)> onSelect;
  };
  static constexpr double cornerRadius = ZelCore::Radius::control;
  static constexpr double inset = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double spacing = ZelCore::SpacingManager::small;
  static constexpr double lineSpacing = 2;
  static constexpr double sourceSpacing = 6;

  explicit SearchSuggestionView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const SearchSuggestion& suggestion() const { return props_.suggestion; }

  bool isHovering() const { return hovering_; }
  // "calendar", "checkmark.circle.fill" or "checkmark.circle".
  std::string kindSymbol() const;
  // The date line as shown; none without a date.
  std::optional<QString> dateText() const;
  QColor sourceColor() const;
  QColor backgroundColor() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void activated() override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintContent(QPainter& painter) override;

 private:
  void updateAccessibility();
  double contentHeight() const;

  Props props_;
  bool hovering_ = false;
};

}  // namespace Vorna
