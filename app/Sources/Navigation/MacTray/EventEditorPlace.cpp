/*
 * Lays out the collapse and close buttons at the trailing end of a row that may grow to fill the
 * place. Clicks go to the handlers kept in the props, and the size hint fixes the width while the
 * height follows the content.
 */
#include "app/Sources/Navigation/MacTray/EventEditorPlace.hpp"

#include "app/Sources/Components/ZelIconButton.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;

EventEditorPlace::EventEditorPlace(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  setAccessibleName(QStringLiteral("Event"));
  using namespace UI::Build;
  // Writes the new button into the given member, which the header's accessors dereference without
  // a check; both members are therefore filled in the constructor.
  const auto button = [](ZelIconButton*& out, const char* icon, const char* title, std::function<void()> action) {
    return control(out, ZelIconButton::Props{.alignment = ControlAlignment::bottom,
                                             .buttonLayout = IconButtonLayout::iconOnly,
                                             .buttonStyle = IconButtonStyle::normal,
                                             .icon = icon,
                                             .systemIcon = true,
                                             .title = title,
                                             .isHoverEnabled = true,
                                             .isTipEnabled = true,
                                             .action = std::move(action)});
  };
  UI::Box::make(this, hstack({.spacing = 4}, spacer(),
                             button(collapse_, "chevron.down", "Collapse", [this] {
                               // The handler is looked up at the click, and an unset one makes the
                               // button do nothing.
                               if (props_.onCollapse) props_.onCollapse();
                             }),
                             button(close_, "xmark", "Close", [this] {
                               if (props_.onDismiss) props_.onDismiss();
                             }))
                          .maxSize(UI::infinity));
}

// Only the width is fixed; the height is whatever the base class works out.
QSize EventEditorPlace::sizeHint() const { return {static_cast<int>(width), ControlWidget::sizeHint().height()}; }

}  // namespace Vorna
