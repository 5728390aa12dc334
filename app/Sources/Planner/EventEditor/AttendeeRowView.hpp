#pragma once

// One attendee in the editor's attendee list: the avatar with the reply badge, the name (with the
// person's calendar colour while their availability is known), "Organizer", the e-mail when it
// says something the name does not, the comment, the availability line, and the trailing control
// (a spinner while probing, the eye that shows or hides their events on the grid). A removable
// row shows a "Remove" trash button at its trailing edge while hovered or keyboard-focused, and
// goes on Delete or Backspace.

#include <functional>
#include <optional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/EventEditor/AttendeesList.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class ZelIconButton;

class AttendeeRowView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    ZelCore::Participant attendee;
    bool isOrganizer = false;
    bool removable = false;
    std::optional<double> dotOpacity;    // AttendeesList::availabilityDotOpacity
    std::string dotColorHex;             // AttendeesList::availabilityDotColorHex
    std::optional<std::string> statusKey;  // AttendeesList::availabilityStatusKey
    AttendeesList::AvailabilityControl control = AttendeesList::AvailabilityControl::none;
    std::function<void()> onToggleVisibility;
    std::function<void()> onRemove;
  };

  explicit AttendeeRowView(Props props, QWidget* parent = nullptr);
  ~AttendeeRowView() override;

  const Props& props() const { return props_; }
  // Texts as shown, top to bottom.
  QStringList lines() const;
  bool showsRemoveButton() const;
  ZelIconButton* eyeButton() const { return eye_; }
  ZelIconButton* removeButton() const { return remove_; }
  // The accessible description: "<name>, <reply>, organizer, <availability>".
  QString accessibleSummary() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void updateRemoveButton();

  Props props_;
  QStringList lines_;
  bool hovering_ = false;
  ZelIconButton* eye_ = nullptr;
  ZelIconButton* remove_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
