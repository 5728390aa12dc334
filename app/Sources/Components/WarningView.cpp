/*
 * Shows the shared warning as a banner sliding over a content widget. A change of the shared value
 * reaches CustomWarning::show, which updates the banner and animates one presence number; each
 * frame of it runs layoutLayers, which places the banner and fades the backdrop. A click on the
 * backdrop only resets the shared value, so hiding takes the same path as any other change. Inside
 * the banner two stacked faces take turns, so one warning can fade into the next.
 */
#include "app/Sources/Components/WarningView.hpp"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include <cmath>

#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double bannerPadding = ZelCore::SpacingManager::defaultPadding;
constexpr double iconSpacing = ZelCore::SpacingManager::defaultSpacing;
constexpr double capsuleRadius = 64;
constexpr double backdropHeight = 200;

QFont titleFont() { return customFont(TextStyle::body, FontWeight::semibold); }
QFont descriptionFont() { return customFont(TextStyle::footnote); }
constexpr double descriptionOpacity = 0.75;
// A missing description becomes empty text; whether the line is shown is decided separately with
// has_value(), so a present but empty description still shows its line.
QString descriptionOf(const Warning& warning) { return QString::fromStdString(warning.description.value_or("")); }
// The icon follows the callout font: a line height of 20 gives an icon of 17.
double iconSize() { return lineHeight(customFont(TextStyle::callout, FontWeight::medium)) * 0.85; }
}  // namespace

std::string_view WarningView::symbolName(WarningType type) {
  switch (type) {
    case WarningType::info: return "info.circle.fill";
    case WarningType::warning: return "exclamationmark.triangle.fill";
    case WarningType::error: return "xmark.circle.fill";
    case WarningType::success: return "checkmark.circle.fill";
    case WarningType::streak: return "flame.fill";
  }
  // Reached only by a value that matches no case; it takes the info symbol, as iconColor takes the
  // info colour.
  return "info.circle.fill";
}

ZelCore::ThemedColor WarningView::iconColor(WarningType type) {
  switch (type) {
    case WarningType::info: return DC::customAccent();
    case WarningType::warning:
    case WarningType::streak: return DC::yellow();
    case WarningType::error: return DC::red();
    case WarningType::success: return DC::green();
  }
  return DC::customAccent();
}

WarningView::WarningView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(QString::fromStdString(props_.warning.title));
  // Both faces are built from the first warning, so each has its leaves ready before any change;
  // the second stays hidden until setProps brings it in.
  box_ = UI::Box::make(this, zstack({.spacing = 0, .alignment = UI::Alignment::leading},
                                    face(props_.warning, faces_[0], 0),
                                    face(props_.warning, faces_[1], 1).hidden())
                                 .padding(UI::Edges::horizontal, bannerPadding)
                                 .padding(UI::Edges::vertical, bannerPadding * 0.75)
                                 .background([this](QPainter& p, const QRectF& r) { paintCapsule(p, r); }));
}

UI::Build::Node WarningView::face(const Warning& warning, Face& out, int index) {
  using namespace UI::Build;
  const double icon = iconSize();
  QColor secondary(Qt::white);
  secondary.setAlphaF(descriptionOpacity);
  // Both faces live in one box, so each description needs a key of its own for present and
  // shownDescription to find the right one.
  out.descriptionKey = index == 0 ? "desc0" : "desc1";
  // The line is built even without a description and merely hidden, so a later warning can show it
  // without rebuilding the box.
  auto line = text(descriptionOf(warning), {.font = descriptionFont(), .color = secondary, .fixedSize = true})
                  .into(out.description)
                  .key(out.descriptionKey)
                  .hidden(!warning.description.has_value());
  auto node = hstack({.spacing = iconSpacing},
                     symbol(std::string(symbolName(warning.type)), {.size = icon}).into(out.icon),
                     vstack({.spacing = 0, .alignment = UI::Alignment::leading},
                            text(QString::fromStdString(warning.title), {.font = titleFont(), .color = Qt::white, .fixedSize = true})
                                .into(out.title),
                            std::move(line)))
                  .key(index == 0 ? "face0" : "face1");
  // Must come after the node is built, because building the symbol is what fills out.icon.
  tint(*out.icon, iconColor(warning.type));
  return node;
}

void WarningView::present(Face& f, const Warning& warning, const UI::Transaction& tx) {
  f.icon->setName(std::string(symbolName(warning.type)));
  f.title->setText(QString::fromStdString(warning.title));
  f.description->setText(descriptionOf(warning));
  // The line appears or goes at once even when tx animates; the fade of the whole face covers the
  // jump.
  box_->item(f.descriptionKey)->setShown(warning.description.has_value(), UI::Transaction::none());
  tint(*f.icon, iconColor(warning.type), tx);
}

QString WarningView::shownDescription() const {
  return box_->item(faces_[current_].descriptionKey)->shown() ? faces_[current_].description->text() : QString();
}

void WarningView::setProps(Props props, const UI::Transaction& tx) {
  if (props.warning == props_.warning) return;
  // The old warning is kept because the incoming face has to start from it.
  const Warning previous = std::exchange(props_.warning, std::move(props.warning));
  // The face that showed the old warning keeps it and fades out; the other comes in with the new
  // one, its icon gliding from the old colour.
  current_ = 1 - current_;
  Face& coming = faces_[current_];
  // The incoming face still holds the warning from two changes back. After info, error and then
  // success, face 0 still has info: it first takes error's red at once, then moves to success's
  // green under tx.
  present(coming, previous, UI::Transaction::none());
  present(coming, props_.warning, tx);
  // current_ has already flipped, so the first key names the outgoing face and the second the
  // incoming one. The names must match the keys given in face().
  box_->item(current_ == 0 ? "face1" : "face0")->setShown(false, tx);
  box_->item(current_ == 0 ? "face0" : "face1")->setShown(true, tx);
  setAccessibleName(QString::fromStdString(props_.warning.title));
  // The new texts may need another size; the owner centres the banner again from its size hint.
  updateGeometry();
  adjustSize();
}

double WarningView::changeProgress() const { return box_->item(current_ == 0 ? "face0" : "face1")->presence(); }

QColor WarningView::presentedIconColor() const { return faces_[current_].icon->color(); }

void WarningView::textScaleChanged() {
  // The hidden face is updated too, since the next change will bring it into view.
  for (auto& f : faces_) {
    f.title->setFont(titleFont());
    f.description->setFont(descriptionFont());
  }
}

void WarningView::paintCapsule(QPainter& painter, const QRectF& frame) const {
  painter.fillPath(UI::Shapes::roundedRect(frame, UI::Shapes::CornerRadii::all(capsuleRadius)), color(DC::overlayBackground()));
}

WarningBackdrop::WarningBackdrop(QWidget* parent) : ControlWidget(parent) { setAccessibleName("warning backdrop"); }

void WarningBackdrop::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Nothing is hidden here: the reset comes back through the subscription in CustomWarning, which
  // starts the slide out.
  Platform::Shared<std::optional<Warning>>(DesignKeys::warning).withLock([](std::optional<Warning>& w) { w.reset(); });
}

void WarningBackdrop::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(presence_);
  const QColor top = color(DC::secondaryBackground());
  QColor bottom = top;
  bottom.setAlphaF(0);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  painter.fillRect(rect(), g);
}

CustomWarning::CustomWarning(QWidget& content)
    : QWidget(&content), backdrop_(new WarningBackdrop(this)), presence_(this, 0.0) {
  setAttribute(Qt::WA_NoSystemBackground);
  // The overlay is not in a layout, so it watches the content's resize events to keep covering it.
  content.installEventFilter(this);
  presence_.onFrame = [this](const double&) { layoutLayers(); };
  presence_.settled = [this] {
    // A new warning may arrive while the old one slides out; shown_ is then set again and the
    // overlay must stay visible.
    if (!shown_) QWidget::hide();
  };
  QWidget::hide();
  Platform::Shared<std::optional<Warning>> key(DesignKeys::warning);
  subscription_ = key.observe([this](const std::optional<Warning>& w) { show(w); });
  // Picks up a warning set before this overlay existed. With none, show returns early and the
  // overlay stays hidden; a value already delivered is dropped the same way.
  show(key.value());
}

void CustomWarning::show(const std::optional<Warning>& warning) {
  if (warning == shown_) return;  // an equal warning changes nothing
  // Set before the animation starts, because the settled callback reads it to decide whether to
  // hide.
  shown_ = warning;
  const Platform::UI::Transaction tx{Platform::Animation::spring(0.5, 0.85, 0.5)};
  if (warning) {
    if (!banner_) {
      // Made on the first warning, after the backdrop, so it stacks above it. The overlay is still
      // hidden then, and showing it below shows the banner too.
      banner_ = new WarningView({.warning = *warning}, this);
    } else {
      banner_->setProps({.warning = *warning}, tx);
    }
    banner_->adjustSize();
    QWidget::show();
    raise();
    presence_.set(1, tx);
  } else {
    presence_.set(0, tx);
    // With no animation running, the overlay is hidden here instead of waiting for the settled
    // callback.
    if (!presence_.isAnimating()) QWidget::hide();
  }
  layoutLayers();
}

void CustomWarning::layoutLayers() {
  if (auto* content = parentWidget()) setGeometry(content->rect());
  const double p = presence_.value();
  // Only the backdrop's 200 points and the banner take clicks; the rest reaches the content.
  backdrop_->setGeometry(0, 0, width(), static_cast<int>(std::min<double>(backdropHeight, height())));
  backdrop_->setPresence(p);
  if (banner_) {
    const QSize s = banner_->sizeHint();
    const double shownY = 24;
    // Moves from just above the top edge to 24 below it: a banner 60 high is at -60 for p = 0, at
    // -18 for p = 0.5 and at 24 for p = 1.
    const double y = -s.height() + (shownY + s.height()) * p;
    banner_->setGeometry((width() - s.width()) / 2, static_cast<int>(std::lround(y)), s.width(), s.height());
  }
  // The mask clips painting as well as clicks, so a banner resting at 24 fits whole up to a height
  // of 176.
  setMask(QRegion(0, 0, width(), static_cast<int>(backdropHeight)));
}

bool CustomWarning::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) layoutLayers();
  // Returning false lets the content handle its own events as usual.
  return false;
}

}  // namespace Vorna
