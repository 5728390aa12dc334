/*
 * Holds the chosen scope in selected_ and mirrors it into the option rows. Taps and arrow keys
 * both end in choose, which stores the choice, restyles the rows through apply and then tells the
 * owner. The rows stand in the order of allRecurringDeletionOptions, and both the row lookup and
 * the arrow keys rely on that order.
 */
#include "app/Sources/Components/RecurringEventDeletionView.hpp"

#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <iterator>

#include "app/Sources/Components/RecurringOptionRow.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr auto choiceSpring = Platform::Animation::spring(0.4, 0.8, 0);

QFont headerFont() { return customFont(TextStyle::body, FontWeight::medium); }
}  // namespace

RecurringEventDeletionView::RecurringEventDeletionView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), selected_(props_.selectedOption) {
  using namespace UI::Build;
  // The view itself takes the keyboard focus, by Tab or click, so the arrow keys reach
  // keyPressEvent here; the rows refuse focus.
  setFocusPolicy(Qt::StrongFocus);
  auto header = std::make_unique<QLabel>();
  header->setWordWrap(true);
  header->setFont(headerFont());
  std::vector<Node> rows;
  // Sized in full before the loop, because control takes each element as the slot for the row it
  // builds. Growing the vector later would move those slots.
  rows_.assign(std::size(allRecurringDeletionOptions), nullptr);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const auto option = allRecurringDeletionOptions[i];
    rows.push_back(control(rows_[i], RecurringOptionRow::Props{.option = option,
                                                               .description = descriptionKey(option, props_.mode),
                                                               .isSelected = option == selected_,
                                                               .onTap = [this, option] { choose(option); }})
                       .maxSize(UI::infinity)
                       .align(UI::Alignment::fill));
  }
  box_ = UI::Box::make(this, vstack({.spacing = ZelCore::SpacingManager::defaultPadding, .alignment = UI::Alignment::leading},
                                    control(std::move(header)).into(header_).align(UI::Alignment::fill),
                                    stack(UI::StackLayout::Kind::vertical, {.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                                          std::move(rows))
                                        .maxSize(UI::infinity)
                                        .align(UI::Alignment::fill))
                                 .padding(UI::Edges::vertical, ZelCore::SpacingManager::defaultSpacing));
  // The label has been moved into the tree and header_ is filled through into(), so it is used
  // only after the box is made.
  tint(*header_, DC::gray());
  // Without a localized text the header is empty, whereas the rows fall back to showing the key.
  header_->setText(QString::fromStdString(LocalizedStringKey(headerKey(props_.mode)).localizedText().value_or("")));
  header_->setAccessibleName(header_->text());
  UI::Accessibility::set(*this, {.label = header_->text(), .role = QAccessible::Grouping});
}

RecurringEventDeletionView::~RecurringEventDeletionView() = default;

// The option's position in allRecurringDeletionOptions is its index in rows_, so it must be one of
// the listed options.
RecurringOptionRow& RecurringEventDeletionView::row(RecurringDeletionOption option) const {
  const auto it = std::find(std::begin(allRecurringDeletionOptions), std::end(allRecurringDeletionOptions), option);
  return *rows_[static_cast<std::size_t>(it - std::begin(allRecurringDeletionOptions))];
}

QString RecurringEventDeletionView::headerText() const { return header_->text(); }

void RecurringEventDeletionView::choose(RecurringDeletionOption option) {
  // Stored first, because apply compares each row with selected_.
  selected_ = option;
  apply(UI::Transaction{choiceSpring});
  // Called through a copy and as the last step, so the function stays alive even if the owner
  // replaces or destroys this view from inside it.
  if (auto changed = props_.onSelectionChanged) changed(option);
}

void RecurringEventDeletionView::apply(const UI::Transaction& tx) {
  for (auto* r : rows_) {
    // The row's present props are copied and only the mark is changed, so its description and tap
    // handler survive.
    auto props = r->props();
    props.isSelected = props.option == selected_;
    r->setProps(std::move(props), tx);
  }
}

void RecurringEventDeletionView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  // Reports selected_ rather than the option first passed in, so a view shown again reports the
  // latest choice.
  if (auto changed = props_.onSelectionChanged) changed(selected_);
}

void RecurringEventDeletionView::keyPressEvent(QKeyEvent* event) {
  const int step = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
  if (step == 0) {
    ControlWidget::keyPressEvent(event);
    return;
  }
  const auto count = static_cast<int>(std::size(allRecurringDeletionOptions));
  const auto at = static_cast<int>(std::find(std::begin(allRecurringDeletionOptions), std::end(allRecurringDeletionOptions), selected_) -
                                   std::begin(allRecurringDeletionOptions));
  // The choice stops at the ends and does not wrap: Down on index 2 gives 3, clamped to 2, so
  // choose is not called. The key is still accepted and does not travel on to the parent.
  const int next = std::clamp(at + step, 0, count - 1);
  if (next != at) choose(allRecurringDeletionOptions[next]);
  event->accept();
}

void RecurringEventDeletionView::resizeEvent(QResizeEvent* event) {
  ControlWidget::resizeEvent(event);
  // The rows' descriptions wrap by width, so a new width can change the height needed and the
  // layout has to ask again.
  updateGeometry();
}

void RecurringEventDeletionView::textScaleChanged() { header_->setFont(headerFont()); }

}  // namespace Vorna
