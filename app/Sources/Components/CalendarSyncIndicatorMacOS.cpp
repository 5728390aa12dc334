/*
 * Turns the shared sync status into one icon button whose picture is painted here. The constructor
 * builds the button hidden and binds the status; a change then reaches render, which derives look,
 * title, progress and accessible value through the static functions. The look and the animated
 * progress are kept as members because paintRing and sizeHint read them later, outside render. A
 * click and the accessible press action both lead to openSheet, which keeps at most one sheet open
 * through sheet_.
 */
#include "app/Sources/Components/CalendarSyncIndicatorMacOS.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

#include "app/Sources/Components/CalendarSyncDetailSheetView.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr double trackOpacity = 0.3;
// The checkmark's side as a share of the disc's: a 20-point disc carries a 9-point mark.
constexpr double checkScale = 0.45;
// Used by render for progress changes that arrive without an animation of their own.
constexpr auto progressCurve = Platform::Animation::easeInOut(0.2);
}  // namespace

CalendarSyncIndicatorMacOS::CalendarSyncIndicatorMacOS(QWidget* parent) : CalendarSyncIndicatorMacOS(Props{}, parent) {}

CalendarSyncIndicatorMacOS::CalendarSyncIndicatorMacOS(Props props, QWidget* parent)
    : ControlWidget(parent), props_(props), status_(SharedKeys::googleCalendarSyncStatus) {
  using namespace UI::Build;
  // Starts hidden to agree with look_'s initial value. The key "button" is how render finds this
  // item again, so the two strings must stay equal.
  box_ = UI::Box::make(
      this, vstack({.spacing = 0}, control(button_, ZelIconButton::Props{.alignment = ControlAlignment::bottom,
                                                 .buttonLayout = IconButtonLayout::iconOnly,
                                                 .buttonStyle = IconButtonStyle::normal,
                                                 .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
                                                 .systemIcon = false,
                                                 .customView = ZelIconButton::CustomView{
                                                     .width = props_.size,
                                                     .paint = [this](QPainter& p, const QRectF& r, const QColor&) { paintRing(p, r); }},
                                                 .title = "Syncing calendars...",
                                                 .isHoverEnabled = true,
                                                 .isTipEnabled = true,
                                                 .action = [this] { openSheet(); }})
                .key("button")
                .hidden()));
  host_.bind(status_, [](const GoogleCalendarSyncStatus& s) { return s; },
             [this](const GoogleCalendarSyncStatus& s, const UI::Transaction& tx) { render(s, tx); });
}

// openSheet hands the sheet's view over to the overlay host, so it is closed here rather than left
// standing after its indicator.
CalendarSyncIndicatorMacOS::~CalendarSyncIndicatorMacOS() { sheet_.dismiss(); }

bool CalendarSyncIndicatorMacOS::isEveryAccountComplete(const GoogleCalendarSyncStatus& status) {
  return std::all_of(status.accounts.begin(), status.accounts.end(), [](const AccountSyncProgress& a) { return a.isComplete(); });
}

bool CalendarSyncIndicatorMacOS::isFinished(const GoogleCalendarSyncStatus& status) {
  return status.isDone && isEveryAccountComplete(status);
}

CalendarSyncIndicatorMacOS::Look CalendarSyncIndicatorMacOS::look(const GoogleCalendarSyncStatus& status) {
  if (!status.isActive && !status.isDone) return Look::hidden;
  // A sync that is done with one of two accounts incomplete keeps the ring: isFinished is false,
  // and title then says that some calendars were not synced.
  return !status.isActive && isFinished(status) ? Look::check : Look::ring;
}

LocalizedStringKey CalendarSyncIndicatorMacOS::title(const GoogleCalendarSyncStatus& status) {
  // A running sync takes precedence over the accounts' state. isDone is not consulted: an idle
  // status without accounts yields "Calendars synced", but look hides the button in that case.
  if (status.isActive) return "Syncing calendars...";
  return isEveryAccountComplete(status) ? "Calendars synced" : "Some calendars were not synced";
}

double CalendarSyncIndicatorMacOS::ringProgress(const GoogleCalendarSyncStatus& status) {
  return std::clamp(status.progress(), 0.0, 1.0);
}

QString CalendarSyncIndicatorMacOS::accessibleValue(const GoogleCalendarSyncStatus& status) {
  // Summed over the accounts: one at 1 of 2 and another at 2 of 2 read as 3 of 4. A text that
  // can't be localized becomes an empty string.
  std::int64_t completed = 0, total = 0;
  for (const auto& a : status.accounts) {
    completed += a.completedCalendars;
    total += a.totalCalendars;
  }
  return QString::fromStdString(LocalizedStringKey("%lld of %lld calendars", {completed, total}).localizedText().value_or(""));
}

void CalendarSyncIndicatorMacOS::render(const GoogleCalendarSyncStatus& status, const UI::Transaction& tx) {
  // Set first, since the visibility below, sizeHint and paintRing all depend on it.
  look_ = look(status);
  box_->item("button")->setShown(look_ != Look::hidden, tx);
  // Starts from the button's current props so that the paint callback and the action survive; only
  // the title is replaced.
  auto props = button_->props();
  props.title = title(status);
  button_->setProps(std::move(props), tx);
  // The ring glides even when the status changes without animation; an animating transaction keeps
  // its own curve.
  progress_.set(ringProgress(status), tx.animates() ? tx : UI::Transaction{progressCurve});
  // The button is named by its title; the value tells how far the sync has come.
  UI::Accessibility::set(*button_, {.label = QString::fromStdString(title(status).localizedText().value_or("")),
                                    .role = QAccessible::Button,
                                    .value = accessibleValue(status),
                                    .actions = {{"Press", [this] { openSheet(); }}}});
  // sizeHint switches between nothing and the button's size with the look, so the layout has to
  // ask again.
  updateGeometry();
  update();
}

void CalendarSyncIndicatorMacOS::paintRing(QPainter& painter, const QRectF& rect) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const double size = props_.size;
  // The drawing keeps the side given in the props and is centred, whatever the size of the
  // rectangle offered.
  const QRectF square(rect.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
  if (look_ == Look::check) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(DC::green()));
    painter.drawEllipse(square);
    const double mark = size * checkScale;
    UI::Symbols::draw(painter, "checkmark", QRectF(square.center() - QPointF(mark / 2, mark / 2), QSizeF(mark, mark)),
                      {.size = mark, .weight = QFont::DemiBold, .color = Qt::white});
  } else {
    const double stroke = props_.strokeWidth;
    // A pen straddles its path, so the circle is inset by half the stroke: size 20 and stroke 4
    // give a circle 16 across whose outer edge still reaches 20.
    const QRectF circle = square.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QPen track(color(DC::gray().opacity(trackOpacity)), stroke, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    const double fraction = std::clamp(progress_.value(), 0.0, 1.0);
    // At zero only the track shows. A fraction of 0.25 gives a span of -1440, a quarter turn from
    // the top to three o'clock.
    if (fraction > 0) {
      QPen arc(color(DC::customAccent()), stroke, Qt::SolidLine, Qt::RoundCap);
      painter.setPen(arc);
      // From the top, clockwise (Qt's angles run counter-clockwise from three o'clock, in 1/16°).
      painter.drawArc(circle, 90 * 16, -static_cast<int>(fraction * 360 * 16));
    }
  }
  painter.restore();
}

void CalendarSyncIndicatorMacOS::openSheet() {
  if (sheet_.isOpen()) return;
  // The sheet's callback holds a guarded pointer, which turns null if the indicator is destroyed
  // first; dismissing is then skipped.
  QPointer<CalendarSyncIndicatorMacOS> self(this);
  auto view = std::make_unique<CalendarSyncDetailSheetView>(CalendarSyncDetailSheetView::Props{.onDismiss = [self] {
    if (self) self->sheet_.dismiss();
  }});
  view->resize(view->sizeHint());
  sheet_ = UI::OverlayHost::of(*this).presentSheet(std::move(view), {.minimumSize = QSize(sheetMinimumWidth, sheetMinimumHeight),
                                                                    .closesOnEscape = true});
}

CalendarSyncDetailSheetView* CalendarSyncIndicatorMacOS::syncSheet() const {
  // Null while no sheet is open.
  return sheet_.isOpen() ? dynamic_cast<CalendarSyncDetailSheetView*>(sheet_.widget()) : nullptr;
}

// A hidden indicator asks for no room at all.
QSize CalendarSyncIndicatorMacOS::sizeHint() const { return look_ == Look::hidden ? QSize(0, 0) : button_->sizeHint(); }

}  // namespace Vorna
