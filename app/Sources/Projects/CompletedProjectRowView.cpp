/*
 * Builds one row for a completed project and turns input on it into navigation through shared
 * state. The constructor lays out an icon, a title and a button without their final content, then
 * apply() fills them from the props; setProps() goes through the same apply(), so a new row and an
 * updated one end up alike. A click or key press on the row sets the selected page, while the
 * button sets the selected project. The row paints its own background and focus ring before the
 * base class paints.
 */
#include "app/Sources/Projects/CompletedProjectRowView.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
QFont rowTitleFont() { return customFont(TextStyle::body); }
double symbolSize() { return ZelCore::FontSizeManager::scaledSize(TextStyle::callout); }
}  // namespace

CompletedProjectRowView::CompletedProjectRowView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // Reads the project's colour each time it runs, so new props need only a repaint. The opacity
  // multiplies the colour's own alpha: an opaque colour is filled at 0.16, one at half alpha at
  // 0.08.
  const auto badge = [this](QPainter& painter, const QRectF& frame) {
    QColor fill = projectColor();
    fill.setAlphaF(fill.alphaF() * badgeOpacity);
    painter.fillPath(UI::Shapes::roundedRect(frame, UI::Shapes::CornerRadii::all(badgeRadius)), fill);
  };
  // The layout hands its leaves back through icon_, title_ and edit_, so they are null until this
  // statement is done and apply() must come after it.
  box_ = UI::Box::make(
      this, hstack({.spacing = spacing},
                   zstack({}, symbol(props_.project.icon, {.size = symbolSize()}).into(icon_))
                       .frame(badgeSide, badgeSide)
                       .background(badge)
                       .accessibility({.hidden = true}),
                   text({}, {.font = rowTitleFont()}).into(title_),
                   spacer(0),
                   control(edit_, ZelIconButton::Props{}))
                .padding(UI::Edges::vertical, verticalPadding)
                .padding(UI::Edges::horizontal, horizontalPadding));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // No animation here: the first content appears in place instead of fading in from the empty
  // leaves.
  apply(UI::Transaction::none());
}

CompletedProjectRowView::~CompletedProjectRowView() = default;

void CompletedProjectRowView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void CompletedProjectRowView::apply(const UI::Transaction& tx) {
  icon_->setName(props_.project.icon);
  icon_->setColor(projectColor(), tx);
  title_->setText(shownTitle());
  tint(*title_, DC::neutral(), tx);
  // The action captures a copy of the id, not the row, so it keeps naming the project it was made
  // for and doesn't depend on the row's lifetime. Each apply() replaces it, which keeps it in step
  // with new props.
  const std::string id = props_.project.id;
  edit_->setProps({.buttonLayout = IconButtonLayout::iconOnly,
                   .horizontalPadding = 0,
                   .icon = "ellipsis.circle.fill",
                   .systemIcon = true,
                   .iconColor = DC::gray(),
                   .title = LocalizedStringKey("Edit Project %@", {props_.project.title}),
                   .isHoverEnabled = false,
                   .isTipEnabled = false,
                   .action =
                       [id] {
                         Platform::Shared(SharedKeys::selectedProject).set(id);
                       }},
                  tx);
  setAccessibleName(shownTitle());
  update();
}

QString CompletedProjectRowView::shownTitle() const { return QString::fromStdString(props_.project.title); }

QColor CompletedProjectRowView::projectColor() const {
  return Theme::qColor(ZelCore::Color::fromHex(props_.project.color));
}

void CompletedProjectRowView::openCompleted() {
  Platform::Shared(SharedKeys::selectedPage).set(Panel::project("completed"));
}

void CompletedProjectRowView::mousePressEvent(QMouseEvent* event) {
  // Taken here, so the release comes back to the row.
  if (event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  ControlWidget::mousePressEvent(event);
}

void CompletedProjectRowView::mouseReleaseEvent(QMouseEvent* event) {
  // Only a release inside the row opens the list, so pressing and then dragging off the row
  // cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    openCompleted();
    event->accept();
    return;
  }
  ControlWidget::mouseReleaseEvent(event);
}

void CompletedProjectRowView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    openCompleted();
    event->accept();
    return;
  }
  ControlWidget::keyPressEvent(event);
}

void CompletedProjectRowView::paintEvent(QPaintEvent* event) {
  {
    // The inner block ends this painter before the base class's paintEvent runs, since two
    // painters can't be active on one widget at once.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    painter.fillPath(UI::Shapes::roundedRect(frame, UI::Shapes::CornerRadii::all(rowRadius)), color(DC::background()));
    if (hasFocus()) {
      painter.setPen(QPen(color(DC::neutral().opacity(0.35)), 1.5));
      // Insetting by 0.75, half the 1.5 pen width, makes the stroke cover 0 to 1.5 from the edge,
      // so the widget's bounds don't clip it.
      painter.drawPath(UI::Shapes::roundedRect(frame.adjusted(0.75, 0.75, -0.75, -0.75),
                                               UI::Shapes::CornerRadii::all(rowRadius)));
    }
  }
  ControlWidget::paintEvent(event);
}

void CompletedProjectRowView::textScaleChanged() {
  // The title was given a finished font when the row was built, so a new text scale reaches it
  // only by setting the font again; the row's size hint may change with it.
  title_->setFont(rowTitleFont());
  updateGeometry();
}

}  // namespace Vorna
