#pragma once

// One line of the calendars panel: a section's header (the local calendars' "Apple Calendar", or
// an account's e-mail), or a calendar with its visibility box, its title and its default star.

#include <QString>

#include <functional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Platform::UI {
class Box;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class CalendarDefaultStar;
class CalendarVisibilityBox;

class CalendarSelectionRow final : public ControlWidget {
  Q_OBJECT
 public:
  struct Item {
    enum class Kind { header, calendar };
    std::string id;  // "header:…" or "calendar:<calendar id>"; the kind never changes for an id
    Kind kind = Kind::calendar;
    std::string title;  // the header's text (already in the user's language) or the calendar's title
    std::string calendarID;
    std::string color;  // hex text
    bool isVisible = true;
    bool isDefault = false;
    bool isLocal = false;   // local calendars' boxes press like buttons; Google ones stay plain
    double topPadding = 0;  // above a header
    bool operator==(const Item&) const = default;
  };
  struct Props {
    Item item;
    std::function<void(const std::string& calendarID)> onToggleVisibility;
    std::function<void(const std::string& calendarID)> onSelectDefault;
  };

  explicit CalendarSelectionRow(Props props, QWidget* parent = nullptr);
  ~CalendarSelectionRow() override;
  void setProps(Props props);

  const Item& item() const { return props_.item; }
  // Null in a header.
  CalendarVisibilityBox* visibilityBox() const { return box_; }
  CalendarDefaultStar* star() const { return star_; }
  QString text() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void textScaleChanged() override;

 private:
  Props props_;
  CalendarVisibilityBox* box_ = nullptr;
  CalendarDefaultStar* star_ = nullptr;
  Platform::UI::TextLeaf* title_ = nullptr;
  Platform::UI::Box* body_ = nullptr;
};

}  // namespace Vorna
