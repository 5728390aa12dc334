/*
 * Shows a small animation beside a status text and keeps both in step with the app's settings. The
 * constructor builds the row with an empty text and then runs setProps, which fills in the visible
 * text and the accessible label together. Reduced motion is read once at the start and then
 * followed through a signal.
 */
#include "app/Sources/Intelligence/ActivityBanner.hpp"

#include "app/Sources/Components/RiveView.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
QFont bannerFont() { return customFont(ZelCore::TextStyle::body, ZelCore::FontWeight::medium); }
}  // namespace

ActivityBanner::ActivityBanner(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  UI::Box::make(this, hstack({.spacing = spacing, .alignment = UI::Alignment::center},
                             control(animation_, RiveView::Props{"vorna-animation"}).frame(animationSize, animationSize),
                             UI::Build::text({}, {.font = bannerFont()}).into(text_), spacer(0)));
  tint(*text_, DC::gray());
  auto& animator = UI::Animator::shared();
  // The signal reports changes only, so the current setting has to be applied here.
  animation_->setStill(animator.reducedMotion());
  // Passing this as the context ends the connection when the banner is destroyed.
  connect(&animator, &UI::Animator::reducedMotionChanged, this, [this](bool on) { animation_->setStill(on); });
  setProps(props_, UI::Transaction::none());
}

void ActivityBanner::setProps(Props props, const UI::Transaction&) {
  props_ = std::move(props);
  text_->setText(QString::fromStdString(props_.text));
  // Set on the banner as a whole: "Thinking…" is exposed as "Assistant: Thinking…".
  UI::Accessibility::set(*this, {.label = QStringLiteral("Assistant: ") + QString::fromStdString(props_.text),
                                 .role = QAccessible::StatusBar});
}

QString ActivityBanner::text() const { return QString::fromStdString(props_.text); }

void ActivityBanner::textScaleChanged() { text_->setFont(bannerFont()); }

}  // namespace Vorna
