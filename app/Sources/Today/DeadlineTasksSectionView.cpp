/*
 * Draws the card of deadline tasks and runs the glow around it. New props go to the rows, and a
 * key made of the task ids tells whether the card should pulse; becoming visible starts a pulse
 * too. One animation serves both the rise and the fall, with a timer between them, and their steps
 * pass through setGlowOpacity, which keeps the stored opacity, the effect and the glow view's
 * visibility in step. Hiding the card ends the pulse.
 */
#include "app/Sources/Today/DeadlineTasksSectionView.hpp"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include "app/Sources/Components/GradientGlowStrokeView.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/DesktopSettings.hpp"
#include "platform/UI/SymbolLeaf.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double headerInset = 20;
constexpr double headerTop = 16;
constexpr double headerBottom = 8;
constexpr double rowsBottom = 8;
constexpr double rowsInset = 4;
constexpr double borderWidth = 1.6;
constexpr double borderOpacity = 0.15;
constexpr double darkFillOpacity = 0.02;
constexpr int riseMs = 300;
// Counted from the start of the pulse, not from the end of the rise: 300 ms up, 450 ms still, then
// the 750 ms fall, 1.5 s in all.
constexpr int holdMs = 750;
constexpr int fallMs = 750;
QFont deadlineTitleFont() { return customFont(TextStyle::headline, FontWeight::semibold); }
}  // namespace

std::string DeadlineTasksSectionView::deadlineIDsKey(const ListedTasks& tasks) {
  std::string key;
  // Ids a and b give "a|b", and the other order "b|a"; an empty list gives an empty key. A task
  // whose title alone changes keeps the key.
  for (const ZelCore::TaskDo& task : tasks) {
    if (!key.empty()) key += '|';
    key += task.id;
  }
  return key;
}

DeadlineTasksSectionView::DeadlineTasksSectionView(Props props, QWidget* parent)
    : TodayListWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  const double side = ZelCore::FontSizeManager::scaledSize(TextStyle::subheadline);
  auto rows = TodayTaskRows::make(true, rowsInset);
  rows_ = rows.get();
  UI::SymbolLeaf* flag = nullptr;
  box_ = UI::Box::make(
      this,
      vstack({.spacing = 0, .alignment = UI::Alignment::fill},
             hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                    symbol("flag.checkered", {.size = side}).into(flag).accessibility({.hidden = true}),
                    text(QString::fromStdString(LocalizedStringKey("Deadlines").localizedText().value_or("Deadlines")),
                         {.font = deadlineTitleFont()})
                        .into(title_),
                    spacer(0))
                 .padding(UI::Edges::horizontal, headerInset)
                 .padding(UI::Edges::top, headerTop)
                 .padding(UI::Edges::bottom, headerBottom),
             control(std::unique_ptr<QWidget>(std::move(rows)))
                 .maxSize(UI::infinity)  // the rows follow the card's width, however wide the pane grows
                 .padding(UI::Edges::horizontal, rowsInset)
                 .padding(UI::Edges::bottom, rowsBottom))
          .background([this](QPainter& painter, const QRectF& rect) {
            // Read at each paint, so a change of appearance or of the radius shows with the next
            // one. In light mode the fill's opacity is 0, which leaves only the border.
            const bool dark = Theme::appearanceOf(this) == ZelCore::Appearance::dark;
            RoundedBackground{.backgroundColor = DC::red().opacity(dark ? darkFillOpacity : 0),
                              .borderColor = DC::red().opacity(borderOpacity),
                              .borderWidth = borderWidth,
                              .cornerRadius = props_.cornerRadius,
                              .showBorder = true,
                              .showShadow = false}
                .paint(painter, rect, Theme::appearanceOf(this));
          }));
  tint(*flag, DC::red());
  tint(*title_, DC::red());
  setAccessibleName(QStringLiteral("Deadlines"));

  glow_ = GradientGlowStrokeView::attach(*this, {.shape = GradientGlowStrokeView::roundedRect(props_.cornerRadius),
                                                 .lineWidths = {1.5, 3, 5},
                                                 .blurs = {0, 3, 7},
                                                 .updateInterval = 0.45,
                                                 .animationDurations = {0.35, 0.25, 0.5},
                                                 .gradientGenerator = &GradientGlowStrokeView::makeStops});
  glowEffect_ = new QGraphicsOpacityEffect(glow_);  // owned by the glow view
  glowEffect_->setOpacity(0);
  glow_->setGraphicsEffect(glowEffect_);
  // At rest the glow is invisible: hidden, so its gradient neither renews nor repaints the card.
  glow_->hide();
  glowAnimation_ = new QVariantAnimation(this);
  glowAnimation_->setEasingCurve(QEasingCurve::OutCubic);
  // The rise and the fall both arrive here as opacities; the last value of a fall is 0, which
  // hides the glow.
  connect(glowAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setGlowOpacity(value.toDouble()); });
  hold_ = new QTimer(this);
  hold_->setSingleShot(true);
  // Uses the choice made when the pulse began, so a change of the motion setting halfway does not
  // mix the two kinds.
  connect(hold_, &QTimer::timeout, this, [this] { fadeOut(pulseReduced_); });

  key_ = deadlineIDsKey(props_.tasks);
  TodayTaskRows::apply(*rows_, props_.tasks, true, UI::Transaction::none());
}

DeadlineTasksSectionView::~DeadlineTasksSectionView() = default;

void DeadlineTasksSectionView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  TodayTaskRows::apply(*rows_, props_.tasks, true, tx);
  std::string key = deadlineIDsKey(props_.tasks);
  if (key != key_) {
    // Recorded also while the card is hidden: the show event will pulse by itself, and the same
    // tasks set again must not count as a change.
    key_ = std::move(key);
    if (isVisible()) pulseGlow();
  }
  forgetHints();
  updateGeometry();
}

bool DeadlineTasksSectionView::isPulsing() const {
  // The animation runs during the rise and the fall, and the timer bridges the still part between
  // them; with reduced motion the timer alone is running.
  return glowAnimation_->state() == QAbstractAnimation::Running || hold_->isActive();
}

void DeadlineTasksSectionView::setGlowOpacity(double opacity) {
  glowOpacity_ = opacity;
  glowEffect_->setOpacity(opacity);
  glow_->setVisible(opacity > 0);
}

void DeadlineTasksSectionView::pulseGlow() {
  // A running pulse gives way: it goes straight to its fade and the new one begins.
  glowAnimation_->stop();
  hold_->stop();
  if (props_.tasks.empty()) {
    setGlowOpacity(0);
    return;
  }
  pulseReduced_ = UI::DesktopSettings::shared().reduceMotion();
  if (pulseReduced_) {
    setGlowOpacity(reducedGlow);
  } else {
    // Starting from the present opacity avoids a jump: a pulse cut off at 0.1 rises from 0.1 to
    // 0.15.
    glowAnimation_->setStartValue(glowOpacity_);
    glowAnimation_->setEndValue(glowPeak);
    glowAnimation_->setDuration(riseMs);
    glowAnimation_->start();
  }
  // The hold starts together with the rise, so holdMs must stay longer than riseMs or the fade
  // would cut the rise short.
  hold_->start(holdMs);
}

void DeadlineTasksSectionView::fadeOut(bool reduced) {
  glowAnimation_->stop();
  if (reduced) {
    setGlowOpacity(0);
    return;
  }
  glowAnimation_->setStartValue(glowOpacity_);
  // Written as a double like the start value, since QVariantAnimation interpolates only between
  // values of one type.
  glowAnimation_->setEndValue(0.0);
  glowAnimation_->setDuration(fallMs);
  glowAnimation_->start();
}

void DeadlineTasksSectionView::showEvent(QShowEvent* event) {
  TodayListWidget::showEvent(event);
  pulseGlow();
}

void DeadlineTasksSectionView::hideEvent(QHideEvent* event) {
  TodayListWidget::hideEvent(event);
  // A fade nobody sees would still tick at frame rate: the pulse ends at once.
  glowAnimation_->stop();
  // Both have to stop: a timer left running would start a fade on the hidden card.
  hold_->stop();
  setGlowOpacity(0);
}

void DeadlineTasksSectionView::textScaleChanged() { title_->setFont(deadlineTitleFont()); }

}  // namespace Vorna
