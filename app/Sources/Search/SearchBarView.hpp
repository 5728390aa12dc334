#pragma once

// The floating search bar: a card 480 wide with a magnifying glass and the search field, and
// under them, while there are suggestions, a list of at most 320 points that scrolls beyond. The
// list grows, shrinks, comes and goes with a spring. Typing searches (see SearchBarFeature);
// Escape closes the bar; Tab goes from the field to the rows, and Return or Space on a row (or a
// click) chooses it. The field takes the keyboard as soon as the bar is shown. The widget keeps
// room around the card for its shadow; a click there falls through to what lies beneath.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Search/SearchBarFeature.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/Shortcut.hpp"
#include "platform/UI/ViewHost.hpp"

class QLineEdit;

namespace Platform::UI {
class Box;
}

namespace Vorna {

class SearchSuggestionView;

class SearchBarView final : public ControlWidget {
  Q_OBJECT
 public:
  using Store = Platform::Store<SearchBarFeature>;
  struct Props {
    std::optional<Store> store;  // a new one with an empty search when none is given
  };
  static constexpr double width = 480;
  static constexpr double cornerRadius = ZelCore::Radius::panel;
  static constexpr double maxListHeight = 320;
  static constexpr double bottomInset = 48;
  static constexpr double rowSpacing = ZelCore::SpacingManager::defaultSpacing;

  explicit SearchBarView(Props props = {}, QWidget* parent = nullptr);
  ~SearchBarView() override;
  // The store given first stays.
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  const Store& store() const { return *store_; }
  QLineEdit& field() const { return *field_; }
  // The rows listed now, in order, and one by its suggestion's id (null when not built).
  std::vector<std::string> rowIds() const;
  SearchSuggestionView* row(const std::string& id) const;
  bool showsList() const;
  // The card, in this widget's coordinates.
  QRectF cardRect() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void textScaleChanged() override;

 private:
  class SuggestionList;
  void send(SearchBarFeature::Action action, std::optional<Platform::Animation> animation = std::nullopt);

  Platform::UI::StoreRef<SearchBarFeature> store_;
  QLineEdit* field_ = nullptr;
  SuggestionList* list_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::Shortcut escape_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
