#pragma once

// The people picked for a meeting, in the planner toolbar: up to three overlapping avatars, a
// "+n" badge for the rest and a clear button. A click (or Return or Space) opens a list of the
// people 8 below it, left edges aligned, in which each can be removed; a second click closes it.
// The list takes the focus: Tab moves between its remove buttons, Escape closes it and gives the
// focus back to the control. A press outside closes it and still does what it was for. Removing
// one keeps the list open; the last one, or "Clear attendees" (which closes it first), closes it.
// Removals are reported by the person's normalised e-mail; the control keeps no people itself.

#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePersonSuggestion.hpp"
#include "platform/UI/Animated.hpp"
#include "platform/UI/OverlayHost.hpp"

namespace Platform::UI {
class Box;
class HoverTracker;
}  // namespace Platform::UI

namespace Vorna {

class AttendeeAvatarView;
class ZelIconButton;

class PlannerSelectedPeopleToolbarControl final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    std::vector<GooglePersonSuggestion> suggestions;  // in the order they were picked
    std::function<void(const std::string&)> onSuggestionRemoved;  // the person's normalised e-mail
    std::function<void()> onClearAll;
  };
  static constexpr double listWidth = 260;
  static constexpr double listMaxHeight = 280;
  static constexpr std::size_t maximumAvatars = 3;

  // The badge after the avatars: "+2" for five people, none for three or fewer.
  static std::optional<std::string> badge(std::size_t count);
  // The removal row's two lines: the trimmed name (the e-mail when it is blank), and the e-mail
  // when the name is shown and differs from it.
  static std::pair<std::string, std::optional<std::string>> rowLines(const GooglePersonSuggestion& person);

  explicit PlannerSelectedPeopleToolbarControl(Props props, QWidget* parent = nullptr);
  ~PlannerSelectedPeopleToolbarControl() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }

  QSize sizeHint() const override;
  bool isListOpen() const { return panel_.isOpen(); }
  // The open list's panel (null when closed).
  QWidget* list() const { return panel_.widget(); }
  ZelIconButton& clearButton() const { return *clear_; }
  std::size_t shownAvatars() const;
  std::optional<std::string> shownBadge() const;
  // Where the badge sits inside the avatar stack.
  QRect badgeGeometry() const;
  // The hover background: while the pointer is over the control or the list is open.
  bool isHighlighted() const { return hovering_ || panel_.isOpen(); }

  void showList();
  void hideList();

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  class AvatarStack;
  class OverlayList;
  void apply(const Platform::UI::Transaction& tx);
  void removed(const std::string& email);

  Props props_;
  AvatarStack* stack_ = nullptr;
  ZelIconButton* clear_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  std::unique_ptr<Platform::UI::HoverTracker> hover_;
  bool hovering_ = false;
  Platform::UI::Animated<double> highlight_{this, 0.0};
  Platform::UI::PanelHandle panel_;
  QPointer<OverlayList> content_;
};

}  // namespace Vorna
