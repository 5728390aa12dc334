#pragma once

// The date picker's title row: the month shown, then the star that goes to today's month (while
// another month is shown) and the chevrons to the previous and next month, each on a rounded
// hover fill, a disabled chevron at half opacity.

#include <functional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Platform::UI {
class Box;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class DatePickerHeader final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string monthTitle;
    bool showStar = false;
    bool backwardDisabled = false;
    bool forwardDisabled = false;
    bool isInsideOverlay = true;
    std::function<void()> onBackwardTap;
    std::function<void()> onForwardTap;
    std::function<void()> onStarTap;
  };
  explicit DatePickerHeader(Props props, QWidget* parent = nullptr);
  ~DatePickerHeader() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  QString monthTitle() const;
  bool showsStar() const;
  QWidget& backButton() const;
  QWidget& forwardButton() const;
  QWidget& starButton() const;

 protected:
  void textScaleChanged() override;

 private:
  class SymbolButton;
  void apply(const Platform::UI::Transaction& tx);
  Props props_;
  Platform::UI::TextLeaf* title_ = nullptr;
  SymbolButton* star_ = nullptr;
  SymbolButton* back_ = nullptr;
  SymbolButton* forward_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
