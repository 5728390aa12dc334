/*
 * Shows one area's bar and turns clicks, keys, presses and card drops into callbacks that carry
 * the section index. The constructor builds the row and its handlers once; configure then fills in
 * the content and the index. The handlers read both when they run, so they need no rewiring when
 * the view is reused for another area. Before configure, and again after prepareForReuse, there is
 * no index: no callback is made and drops are refused.
 */
#include "app/Sources/AllProjects/AppKit/MacAllProjectsAreaHeaderView.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/PointerTracking.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr double iconSize = 16;
constexpr double buttonDisclosureSpacing = 6;
constexpr double disclosureSize = 12;

// Falls back to the key, so a missing translation still shows readable text.
QString localized(const char* key) { return QString::fromStdString(LocalizedStringKey(key).localizedText().value_or(key)); }
}  // namespace

MacAllProjectsAreaHeaderView::MacAllProjectsAreaHeaderView() {
  using namespace UI::Build;
  // Lets the header take the focus by Tab as well as by click; without it keyPressEvent would
  // never see Return or Space.
  setFocusPolicy(Qt::StrongFocus);
  // The title may grow without limit and so takes the spare width, which leaves the edit button
  // and the chevron at the trailing end.
  box_ = UI::Box::make(
      this,
      hstack({.spacing = 0, .alignment = UI::Alignment::center},
             symbol("tray", {.size = iconSize}, QSizeF(iconSize, iconSize)).into(icon_).accessibility({.hidden = true}),
             text(QString(), {.font = customFont(ZelCore::TextStyle::headline)})
                 .into(title_)
                 .maxSize(UI::infinity)
                 .padding(UI::Insets{0, ZelCore::SpacingManager::small, 0, ZelCore::SpacingManager::medium})
                 .accessibility({.hidden = true}),  // the header itself carries the title
             control(edit_, ZelIconButton::Props{}),
             symbol("chevron.down", {.size = disclosureSize, .weight = QFont::DemiBold},
                    QSizeF(disclosureSize, disclosureSize))
                 .into(disclosure_)
                 .padding(UI::Edges::leading, buttonDisclosureSpacing)
                 .accessibility({.hidden = true}))
          .padding(UI::Insets{0, ZelCore::SpacingManager::defaultPadding, 0, ZelCore::SpacingManager::defaultPadding}));
  // Card drags reach the header only while it stands for a collapsed area; otherwise the entry is
  // passed on to the board, which places the card among an open area's cards.
  drop_ = new UI::DropTarget(*this, {UI::Pasteboard::projectId});
  drop_->entered = [this](QPointF local, const QMimeData& mime) {
    if (!content_.acceptsProjectDrop || !sectionIndex_ || !onProjectDropEntered) {
      return UI::DropProposal{UI::DropOperation::forbidden};
    }
    return UI::DropProposal{onProjectDropEntered(*sectionIndex_, local, mime)};
  };
  // Checks everything again on each move, because configure can change acceptsProjectDrop or the
  // index while a drag is over the header.
  drop_->updated = [this](QPointF local, const QMimeData& mime) {
    if (!content_.acceptsProjectDrop || !sectionIndex_ || !onProjectDropUpdated) {
      return UI::DropProposal{UI::DropOperation::forbidden};
    }
    return UI::DropProposal{onProjectDropUpdated(*sectionIndex_, local, mime)};
  };
  // Does not ask for acceptsProjectDrop: the board must hear that the drag has left even if the
  // header stopped accepting cards meanwhile, or its highlight could stay lit.
  drop_->exited = [this] {
    if (sectionIndex_ && onProjectDropExited) onProjectDropExited(*sectionIndex_);
  };
  drop_->perform = [this](QPointF, const QMimeData& mime) {
    if (!content_.acceptsProjectDrop || !sectionIndex_ || !onPerformProjectDrop) return false;
    return onPerformProjectDrop(*sectionIndex_, mime);
  };
  auto* detector = new UI::DragStartDetector(*this, {.threshold = dragThreshold, .inclusive = true});
  detector->began = [this](QPointF windowPos) {
    // The press has become a drag, so the release that follows must not toggle the area.
    pressed_ = false;
    if (sectionIndex_ && onAreaDragBegan) onAreaDragBegan(*sectionIndex_, windowPos);
  };
  // The title follows the text size and design the user picks.
  const auto restyle = [this](const auto&) {
    title_->setFont(customFont(ZelCore::TextStyle::headline));
    // A new font can change the height and width the row needs, so the layout is told as well as
    // the painting.
    updateGeometry();
    update();
  };
  // Both subscriptions call a closure that holds this. They are the last members declared and
  // therefore the first destroyed, before the state the closure belongs to.
  factor_ = Platform::Shared<double>(ZelCore::fontFactor).observe(restyle);
  design_ = Platform::Shared<std::string>(DesignKeys::fontDesign).observe(restyle);
  applyLook();
}

MacAllProjectsAreaHeaderView::~MacAllProjectsAreaHeaderView() = default;

QString MacAllProjectsAreaHeaderView::shownTitle() const {
  return content_.title.empty() ? localized("New Area") : QString::fromStdString(content_.title);
}

QString MacAllProjectsAreaHeaderView::disclosureSymbol() const {
  return content_.isExpanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}

// The index and the content are stored first, because shownTitle, disclosureSymbol and
// updateAccessibility all read them.
void MacAllProjectsAreaHeaderView::configure(int sectionIndex, Content content) {
  sectionIndex_ = sectionIndex;
  content_ = std::move(content);
  icon_->setName(content_.icon);
  title_->setText(shownTitle());
  disclosure_->setName(disclosureSymbol().toStdString());
  edit_->setProps({.icon = "ellipsis",
                   .iconColor = DC::gray(),
                   .title = "Area Details",
                   .isHoverEnabled = false,
                   .action =
                       [this] {
                         // Looks up the index at the tap and not when the props are set, so a tap
                         // after prepareForReuse does nothing.
                         if (sectionIndex_ && onEditButtonTapped) onEditButtonTapped(*sectionIndex_);
                       }},
                  UI::Transaction::none());
  updateAccessibility();
  update();
}

void MacAllProjectsAreaHeaderView::setDropHighlighted(bool on) {
  // Drag events repeat many times over the same header; an unchanged state must not cause a
  // repaint.
  if (content_.isDropHighlighted == on) return;
  content_.isDropHighlighted = on;
  update();
}

// Undoes what the last use left behind. The alpha may be 0 if the header belonged to a dragged
// area, and the old callbacks must not fire for whatever area the view shows next.
void MacAllProjectsAreaHeaderView::prepareForReuse() {
  setAlpha(1);
  sectionIndex_.reset();
  content_ = {};
  pressed_ = false;
  onToggle = nullptr;
  onEditButtonTapped = nullptr;
  onAreaDragBegan = nullptr;
  onProjectDropEntered = nullptr;
  onProjectDropUpdated = nullptr;
  onProjectDropExited = nullptr;
  onPerformProjectDrop = nullptr;
  title_->setText(QString());
  update();
}

void MacAllProjectsAreaHeaderView::updateAccessibility() {
  // The header speaks for the whole row, since the icon, title and chevron are hidden from
  // accessibility. Its Toggle action goes through onToggle, as a click does.
  UI::Accessibility::set(*this, {.label = shownTitle(),
                                 .role = QAccessible::Button,
                                 .value = content_.isExpanded ? localized("Expanded") : localized("Collapsed"),
                                 .header = true,
                                 .actions = {{QStringLiteral("Toggle"), [this] {
                                                if (sectionIndex_ && onToggle) onToggle(*sectionIndex_);
                                              }}}});
}

void MacAllProjectsAreaHeaderView::applyLook() {
  // Colours are resolved against this widget. The constructor runs before the view has a place on
  // the board, so showEvent resolves them again once it is shown there.
  const QColor gray = Theme::resolve(DC::gray(), this);
  icon_->setColor(gray, UI::Transaction::none());
  title_->setColor(gray, UI::Transaction::none());
  disclosure_->setColor(gray, UI::Transaction::none());
}

void MacAllProjectsAreaHeaderView::showEvent(QShowEvent* event) {
  ReusableView::showEvent(event);
  applyLook();
}

void MacAllProjectsAreaHeaderView::paintEvent(QPaintEvent*) {
  const bool focused = hasFocus();
  // With neither a drop highlight nor the focus there is no background to draw; the children paint
  // the row themselves.
  if (!content_.isDropHighlighted && !focused) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto radii = UI::Shapes::CornerRadii::all(cornerRadius);
  if (content_.isDropHighlighted) {
    p.fillPath(UI::Shapes::roundedRect(rect(), radii), Theme::resolve(DC::customAccent().opacity(highlightFillOpacity), this));
  }
  // Lit as a drop target in the accent colour; focused for the keyboard in the focus ring's.
  const auto border = content_.isDropHighlighted ? DC::customAccent() : DC::customAccentHalf();
  UI::Shapes::strokeBorder(p, rect(), radii, {.width = highlightBorderWidth}, Theme::resolve(border, this));
}

void MacAllProjectsAreaHeaderView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    ReusableView::mousePressEvent(event);
    return;
  }
  // Only remembers the press; the toggle waits for the release, because the press may still turn
  // into an area drag. Accepting the event makes Qt send the matching release here.
  pressed_ = true;
  event->accept();
}

void MacAllProjectsAreaHeaderView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    ReusableView::mouseReleaseEvent(event);
    return;
  }
  // A drag start cancels the press with a release far outside, so only a real click toggles.
  const bool click = pressed_ && rect().contains(event->position().toPoint());
  // Cleared before the callback runs, since toggling reloads the section and can change or reuse
  // this view.
  pressed_ = false;
  event->accept();
  if (click && sectionIndex_ && onToggle) onToggle(*sectionIndex_);
}

void MacAllProjectsAreaHeaderView::keyPressEvent(QKeyEvent* event) {
  // Any of the three keys pressed with a modifier goes to the base class. Without one it counts as
  // handled even if no section or callback is set.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
      event->modifiers() == Qt::NoModifier) {
    if (sectionIndex_ && onToggle) onToggle(*sectionIndex_);
    event->accept();
    return;
  }
  ReusableView::keyPressEvent(event);
}

}  // namespace Vorna
