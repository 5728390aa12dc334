/*
 * Turns an event, its calendar and the editor's stage into a short summary and shows it as one
 * clickable bar. Props pass through apply, which rebuilds the summary, fills the text leaves and
 * shows or hides the badge; the dot takes its colour from the summary when it is drawn. The
 * pointer drives two animated values: each frame of the lift goes to applyLift, which sets the
 * body's margins and the graphics effect, and the fill is read in paintEvent. The body and the
 * effect must exist before the first applyLift.
 */
#include "app/Sources/Navigation/MacTray/CollapsedEventEditorView.hpp"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "app/Sources/Components/AnimatedSwitch.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/DesktopSettings.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Base/Text.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/LiftEffect.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

namespace {
// A key that has no localized text is shown as it stands, so a gap in the catalogue never leaves a
// label blank.
std::string localized(const char* key) { return LocalizedStringKey(key).localizedText().value_or(key); }
// Under the pointer the bar rises: its padding grows, it scales up from its bottom edge and a
// shadow shows beneath it.
constexpr double hoverScale = 1.015;
// The shadow's three values hold at full lift, and applyLift scales them: at a lift of 0.5 the
// opacity is 0.04, the radius 6 and the offset 1.5.
constexpr double hoverShadowOpacity = 0.08;
constexpr double hoverShadowRadius = 12;
constexpr double hoverShadowOffset = 3;
}  // namespace

CollapsedEventEditorSummary CollapsedEventEditorSummary::of(const ZelCore::Event& event,
                                                            const std::optional<ZelCore::UserCalendar>& calendar,
                                                            EventEditorState stage, Platform::Date now,
                                                            const Platform::Calendar& cal) {
  CollapsedEventEditorSummary out;
  // Trimming comes before the empty test, so a title made of blanks or line breaks also gets the
  // placeholder.
  out.title = Platform::Text::trimmingWhitespaceAndNewlines(event.title);
  if (out.title.empty()) out.title = localized("Event Title");
  out.subtitle = calendar ? calendar->title : localized("Calendar");
  // The attendee stage replaces the calendar line altogether: label, colon, relative day, then the
  // start time. An all-day event stops after the day.
  if (stage == EventEditorState::attendeeList) {
    out.subtitle = localized("event_editor.participant_availability.target_date") + ": " +
                   ZelCore::relativeDayLabel(event.startDate, now, cal);
    if (!event.isAllDay) out.subtitle += " " + ZelCore::timeString(event.startDate, cal);
  }
  out.dotColor = ZelCore::Color::fromHex(calendar ? calendar->color : event.color);
  return out;
}

CollapsedEventEditorView::CollapsedEventEditorView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  setAccessibleName(QStringLiteral("Event"));
  setCursor(Qt::PointingHandCursor);
  using namespace UI::Build;
  // Each button is handed out through the reference, and its action looks up the handler in props_
  // at the click. Handlers replaced by setProps therefore take effect without building the buttons
  // again.
  const auto button = [this](ZelIconButton*& out, const char* icon, const char* title, bool expand) {
    return control(out, ZelIconButton::Props{.alignment = ControlAlignment::bottom,
                                             .buttonLayout = IconButtonLayout::iconOnly,
                                             .buttonStyle = IconButtonStyle::normal,
                                             .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
                                             .icon = icon,
                                             .systemIcon = true,
                                             .title = title,
                                             .isHoverEnabled = true,
                                             .isTipEnabled = true,
                                             .action = [this, expand] {
                                               const auto& run = expand ? props_.onExpand : props_.onClose;
                                               if (run) run();
                                             }});
  };
  UI::Box::make(
      this,
      hstack({.spacing = spacing},
             shape([this](QPainter& p, const QRectF& r) {
               // The colour is read at drawing time, so a new summary needs a repaint and no new
               // shape.
               p.setPen(Qt::NoPen);
               p.setBrush(Theme::qColor(summary_.dotColor));
               p.drawEllipse(r);
             }).frame(dotSide, dotSide),
             vstack({.spacing = 2, .alignment = UI::Alignment::leading},
                    hstack({.spacing = 6},
                           text({}, {.font = font(TextStyle::body, ZelCore::FontWeight::medium)}).into(title_),
                           draftBadge_.item().fixedSize()),
                    text({}, {.font = font(TextStyle::callout)}).into(subtitle_)),
             spacer(8),
             hstack({.spacing = 4}, button(expand_, "chevron.up", "event_editor.expand.button", true),
                    button(close_, "xmark", "Close", false)))
          .padding(UI::Edges::horizontal, ZelCore::SpacingManager::small));
  // The padding above and below is the body's margin, so that it can grow under the pointer
  // with the background painted across it.
  lift_.onFrame = [this](const double& lift) { applyLift(lift); };
  // Has to come before applyLift(0) below, which writes to effect_ without a null check.
  effect_ = new UI::LiftEffect(this);  // owned by the bar
  setGraphicsEffect(effect_);
  new UI::HoverTracker(
      *this,
      [this](bool inside) {
        hovering_ = inside;
        // Both values start under the same transaction, so the padding, scale, shadow and fill
        // move together.
        const auto& tx = UI::Transaction::current();
        lift_.set(inside ? 1.0 : 0.0, tx);
        fill_.set(color(inside ? DC::borderHalf() : ZelCore::ThemedColor::same({0, 0, 0, 0})), tx);
      },
      DesignAnimation::defaultSpring);  // owned by the bar
  // The lift starts at 0 and has had no change to report yet, so the resting margins and the flat
  // look are set here directly.
  applyLift(0);
  tint(*title_, DC::neutral());  // the primary text colour
  tint(*subtitle_, DC::gray());
  // The hover fill is a resolved colour: a switch of the desktop's scheme resolves it again.
  connect(&Platform::UI::DesktopSettings::shared(), &Platform::UI::DesktopSettings::colorSchemeChanged, this,
          [this] { resolveFill(); });
  // Comes last because it writes into title_ and subtitle_, which the body filled in; the first
  // content appears without animation.
  apply(UI::Transaction::none());
}

// Picks the same two colours as the hover handler, by the last known pointer state, and puts them
// in at once. The two expressions must stay alike, or the fill would change when the scheme does.
void CollapsedEventEditorView::resolveFill() {
  fill_.set(color(hovering_ ? DC::borderHalf() : ZelCore::ThemedColor::same({0, 0, 0, 0})), UI::Transaction::none());
}

CollapsedEventEditorView::~CollapsedEventEditorView() = default;

// Replaces the props whole, callbacks included: a handler left out of the new props is gone, and
// its button then does nothing. The transaction reaches the badge only; the texts change at once.
void CollapsedEventEditorView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

// The summary comes first, as the texts and the dot are taken from it. A relative day is reckoned
// from the moment of this call and is not renewed until the next setProps.
void CollapsedEventEditorView::apply(const UI::Transaction& tx) {
  summary_ = CollapsedEventEditorSummary::of(props_.event, props_.calendar, props_.editorStage);
  title_->setText(QString::fromStdString(summary_.title));
  subtitle_->setText(QString::fromStdString(summary_.subtitle));
  draftBadge_.show(props_.showDraftBadge, [] { return std::make_unique<DraftBadge>(); }, tx);
  // New texts or the badge can change the size the bar asks for, and the dot's colour can change
  // without any change of size, so both a new layout and a repaint are requested.
  updateGeometry();
  update();
}

// Reads the margin in force, so in the middle of an animation it gives the whole-pixel value of
// that frame. The top stands for both sides, since applyLift sets them equal.
double CollapsedEventEditorView::verticalPadding() const {
  const QLayout* body = layout();
  return body != nullptr ? body->contentsMargins().top() : restingVerticalPadding;
}

UI::LiftEffect::Look CollapsedEventEditorView::liftLook() const { return effect_->look(); }

// Maps one lift value to the margins and the effect. Margins are whole pixels, so the layout is
// touched only when the rounded value changes: with a whole resting padding, a lift of 0.2 adds
// 0.4 and changes nothing, while 0.6 adds 1.2 and gives one pixel more.
void CollapsedEventEditorView::applyLift(double lift) {
  const int pad = static_cast<int>(std::lround(restingVerticalPadding + hoverGrowth * lift));
  if (QLayout* body = layout(); body != nullptr && body->contentsMargins().top() != pad) {
    body->setContentsMargins(0, pad, 0, pad);
    updateGeometry();
  }
  QColor shadow(Qt::black);
  // A spring can run past its ends. A lift of -0.1 would give an opacity of -0.008, outside the
  // range a colour's alpha accepts, so it is clamped; the radius below is kept from going negative
  // for the same reason. Scale and offset follow the overshoot.
  shadow.setAlphaF(static_cast<float>(std::clamp(hoverShadowOpacity * lift, 0.0, 1.0)));
  effect_->setLook({.scale = 1 + (hoverScale - 1) * lift,
                    .shadow = shadow,
                    .radius = hoverShadowRadius * std::max(0.0, lift),
                    .offset = {0, hoverShadowOffset * lift}});
  update();
}

// Uses the radius the background is painted with, so the area that takes clicks matches the
// visible bar.
QPainterPath CollapsedEventEditorView::outline() const {
  return UI::Shapes::roundedRect(QRectF(rect()), UI::Shapes::CornerRadii::all(cornerRadius));
}

void CollapsedEventEditorView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor f = fill_.value();
  // The fill is already a resolved colour, so it is wrapped as the same colour for every
  // appearance. The border is still themed and is resolved by the appearance passed to paint.
  RoundedBackground{.backgroundColor = ZelCore::ThemedColor::same({f.redF(), f.greenF(), f.blueF(), f.alphaF()}),
                    .borderColor = DC::border(),
                    .borderWidth = 0.5,
                    .cornerRadius = cornerRadius}
      .paint(painter, rect(), Theme::appearanceOf(this));
}

void CollapsedEventEditorView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  // The hover fill is resolved in the window's appearance.
  resolveFill();
}

// A release in the square corners outside the rounded outline, or after the pointer was dragged
// off the bar, does not expand. The base class handles the event first.
void CollapsedEventEditorView::mouseReleaseEvent(QMouseEvent* event) {
  ControlWidget::mouseReleaseEvent(event);
  // The buttons take their own clicks; anywhere else on the rounded bar expands the editor.
  if (event->button() == Qt::LeftButton && outline().contains(event->position()) && props_.onExpand) {
    props_.onExpand();
  }
}

}  // namespace Vorna
