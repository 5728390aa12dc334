/*
 * Builds the fixed-size card for one meeting: title, time range and status at the left, a join and
 * a dismiss button at the right. The texts are computed once, in the constructor, from the props
 * and the time they carry, so a new status needs a new card. Actions go out through optional
 * callbacks in the props. A tap on the texts has two ways to the same callback, the mouse release
 * and the accessibility press action, which must stay in step.
 */
#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayNotchView.hpp"

#include <QAccessibleActionInterface>
#include <QMouseEvent>
#include <QPainter>

#include <memory>
#include <utility>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/DateIntervalFormatter.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {

constexpr double rowSpacing = 6;
constexpr double lineSpacing = 4;

// A key without a translation shows as the key itself.
std::string localized(LocalizedStringKey key) { return key.localizedText().value_or(key.key); }

// The join button: its text in white on the accent, pressed as plain buttons are.
class JoinButton final : public PaintedButton {
 public:
  explicit JoinButton(std::function<void()> action) : PaintedButton(ResizableButtonStyle::press(), nullptr), action_(std::move(action)) {
    // Clicking the button leaves keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(text());
  }
  QSize sizeHint() const override {
    // Must be the font paintContent draws with, or the text no longer fits its padding.
    const QFont f = font(TextStyle::subheadline, FontWeight::semibold);
    return QSizeF(textWidth(f, text()) + 2 * ZelCore::SpacingManager::medium, lineHeight(f) + 2 * ZelCore::SpacingManager::defaultSpacing).toSize();
  }

 protected:
  void activated() override {
    if (action_) action_();
  }
  void paintContent(QPainter& painter) override {
    RoundedBackground{.backgroundColor = DC::customAccent(),
                      .borderColor = DC::border(),
                      .borderWidth = 0.5,
                      .cornerRadius = ZelCore::Radius::control}
        .paint(painter, QRectF(rect()), Theme::appearanceOf(this));
    painter.setFont(font(TextStyle::subheadline, FontWeight::semibold));
    painter.setPen(Theme::white());
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
  }

 private:
  // Looked up at each call, so measuring and painting follow the current translation; the
  // accessible name is set once, at construction.
  static QString text() { return QString::fromStdString(localized("meeting_overlay.join")); }
  std::function<void()> action_;
};

}  // namespace

std::string MeetingOverlayNotchView::statusText(const std::optional<ZelCore::Event>& candidate, Platform::Date now) {
  if (!candidate) return {};
  // The start itself counts as now: with a 10:00 start, 9:59:59 gives in_one_minute and 10:00:00
  // gives now. The distance is not checked, so 9:30 would give in_one_minute too; when a card
  // appears is up to the caller.
  return localized(now < candidate->startDate ? "meeting_overlay.in_one_minute" : "meeting_overlay.now");
}

std::string MeetingOverlayNotchView::timeRangeText(const ZelCore::Event& event, const Platform::TimeZone& zone,
                                                   const Platform::Locale& locale) {
  // Zone and locale come in as arguments, so the text does not depend on the system's settings at
  // the time of the call.
  Platform::DateIntervalFormatter formatter;
  formatter.setLocale(locale);
  formatter.setTimeZone(zone);
  formatter.setDateStyle(Platform::DateIntervalFormatter::Style::noStyle);
  formatter.setTimeStyle(Platform::DateIntervalFormatter::Style::shortStyle);
  return formatter.string(event.startDate, event.endDate);
}

QString MeetingOverlayNotchView::windowTitle(const ZelCore::Event& event) {
  return QString::fromStdString(localized(LocalizedStringKey("Meeting: %@", {event.title})));
}

MeetingOverlayNotchView::MeetingOverlayNotchView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(sizeHint());
  // No buttons are made on this path, which is why mouseReleaseEvent checks join_ first.
  if (!props_.candidate) return;  // an empty card keeps its place
  const ZelCore::Event& event = *props_.candidate;
  setAccessibleName(windowTitle(event));

  auto join = std::make_unique<JoinButton>([this] {
    if (props_.joinAction && props_.candidate) props_.joinAction(*props_.candidate);
  });
  // Taken before join moves into the layout below and leaves the unique_ptr empty;
  // mouseReleaseEvent needs the pointer for its hit test.
  join_ = join.get();
  auto dismiss = std::make_unique<ZelIconButton>(ZelIconButton::Props{
      .alignment = ControlAlignment::bottom,
      .buttonLayout = IconButtonLayout::iconOnly,
      .buttonStyle = IconButtonStyle::normal,
      .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
      .icon = "xmark",
      .systemIcon = true,
      .title = "Dismiss",
      .isHoverEnabled = true,
      .isTipEnabled = false,
      .action = [this] {
        if (props_.dismissAction) props_.dismissAction();
      }});
  dismiss_ = dismiss.get();
  dismiss_->setFocusPolicy(Qt::NoFocus);

  const auto line = [](const std::string& s, TextStyle style, std::optional<FontWeight> weight, QColor colour) {
    return text(QString::fromStdString(s), {.font = font(style, weight), .color = colour});
  };
  // The inner stack ends in a flexible spacer, so it takes the width the buttons leave. The fixed
  // gap after it is the same SpacingManager::medium that mouseReleaseEvent subtracts; changing one
  // means changing the other. Assistive technology meets the texts as one button named by the
  // window title.
  UI::Box::make(
      this,
      hstack({.spacing = rowSpacing},
             hstack({.spacing = rowSpacing},
                    vstack({.spacing = lineSpacing, .alignment = UI::Alignment::leading},
                           line(event.title, TextStyle::headline, std::nullopt, Theme::white()),
                           hstack({.spacing = ZelCore::SpacingManager::defaultSpacing},
                                  line(timeRangeText(event, props_.timeZone, props_.locale), TextStyle::subheadline,
                                       std::nullopt, color(DC::gray())),
                                  line(statusText(props_.candidate, props_.now), TextStyle::subheadline,
                                       FontWeight::semibold, color(DC::red())))),
                    spacer(0))
                 .accessibility({.label = windowTitle(event),
                                 .role = QAccessible::Button,
                                 .combinesChildren = true,
                                 .actions = {{QAccessibleActionInterface::pressAction(), [this] {
                                                if (props_.tapAction && props_.candidate) props_.tapAction(props_.candidate->id);
                                              }}}}),
             spacer(ZelCore::SpacingManager::medium), control(std::move(join)), control(std::move(dismiss)))
          .frame(width, height));
}

MeetingOverlayNotchView::~MeetingOverlayNotchView() = default;

// The constructor calls this before the layout exists, so it may rest only on the constants; an
// empty card gets the same size.
QSize MeetingOverlayNotchView::sizeHint() const { return QSizeF(width, height).toSize(); }

void MeetingOverlayNotchView::mouseReleaseEvent(QMouseEvent* event) {
  // The texts take the whole width before the buttons' gap.
  const bool onTexts = join_ && event->position().x() < join_->geometry().left() - ZelCore::SpacingManager::medium;
  // Were the gap 12 and the join button at x = 300, a release at 287 would count and one at 288
  // would not. Other mouse buttons, other places and a card without tapAction go to the base
  // class.
  if (event->button() == Qt::LeftButton && onTexts && props_.candidate && props_.tapAction) {
    props_.tapAction(props_.candidate->id);
    event->accept();
    return;
  }
  ControlWidget::mouseReleaseEvent(event);
}

}  // namespace Vorna
