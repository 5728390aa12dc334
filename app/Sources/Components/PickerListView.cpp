/*
 * Shows headers and picker rows in a one-column keyed grid inside a scroll view, or a centred
 * message when there is nothing to list. Both `setProps` and the constructor go through `apply`,
 * which matches widgets to items by key, updates those that stay and switches between list and
 * message. The size hint comes from the props and the grid's height, both widths and height limits
 * multiplied by the text scale, so it has to be announced again after each `apply`.
 */
#include "app/Sources/Components/PickerListView.hpp"

#include <QLabel>
#include <QLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/Sources/Components/ScrollGradientOverlay.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/KeyedGrid.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/SiblingOverlay.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;

namespace {
constexpr double headerIconSpacing = 4;
}  // namespace

// A section's title, with the section's symbol before it, in grey; it takes no focus.
class PickerListView::HeaderView final : public ControlWidget {
 public:
  explicit HeaderView(Header header) : header_(std::move(header)) {
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(header_.title);
  }
  void set(Header header) {
    // An unchanged header returns early, which spares a new layout and repaint on each refresh of
    // the list.
    if (header == header_) return;
    header_ = std::move(header);
    setAccessibleName(header_.title);
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    const QFont f = font(header_.style, FontWeight::medium);
    double w = textWidth(f, header_.title) + header_.padding.horizontal();
    // Reserves a full line height for the symbol, while painting draws it at 0.85 of that: at a
    // line height of 20, 24 is reserved and 21 used.
    if (header_.icon) w += lineHeight(f) + headerIconSpacing;
    return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(lineHeight(f) + header_.padding.vertical()))};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont f = font(header_.style, FontWeight::medium);
    const QRectF content = header_.padding.inset(QRectF(rect()));
    double x = content.left();
    const QColor grey = color(DC::gray());
    if (header_.icon) {
      const double side = lineHeight(f) * 0.85;
      UI::Symbols::draw(painter, *header_.icon, QRectF(x, content.center().y() - side / 2, side, side),
                        {.size = side, .color = grey});
      x += side + headerIconSpacing;
    }
    painter.setFont(f);
    painter.setPen(grey);
    painter.drawText(QRectF(x, content.top(), content.right() - x, content.height()), Qt::AlignLeading | Qt::AlignVCenter,
                     header_.title);
  }

 private:
  Header header_;
};

PickerListView::PickerListView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  scroll_ = new UI::ScrollView({.axis = UI::Axis::vertical, .showsIndicators = false}, this);
  auto grid = std::make_unique<UI::KeyedGrid>(UI::KeyedGrid::Options{
      .columns = 1, .rowSpacing = 0, .columnSpacing = 0, .fillColumns = true, .padding = props_.contentPadding});
  // The plain pointer is taken before ownership moves into the scroll view, as `apply` and the
  // lookups need the grid later.
  grid_ = grid.get();
  scroll_->setContent(std::move(grid));
  fade_ = &UI::SiblingOverlay::lay(*scroll_, std::make_unique<ScrollGradientOverlay>(ScrollGradientOverlay::Props{
                                                   .axis = UI::Axis::vertical, .isInsidePicker = true}));
  empty_ = new QLabel(this);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  tint(*empty_, DC::gray());
  // Comes last because `apply` uses the grid, the fade and the label made above.
  apply(UI::Transaction::none());
}

PickerListView::~PickerListView() = default;

void PickerListView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

double PickerListView::scale() const { return std::max(1.0, Platform::Shared(ZelCore::fontFactor).value()); }

// `keys` runs parallel to `props_.items`, so the index the grid passes to either callback finds
// the item for that key.
void PickerListView::apply(const UI::Transaction& tx) {
  std::vector<std::string> keys;
  keys.reserve(props_.items.size());
  for (const auto& i : props_.items) keys.push_back(i.key);
  grid_->apply(
      keys,
      [&](std::size_t i) -> std::unique_ptr<QWidget> {
        const Item& item = props_.items[i];
        if (item.header) return std::make_unique<HeaderView>(*item.header);
        auto row = std::make_unique<PickerButton>(item.row);
        return row;
      },
      [&](std::size_t i, QWidget& w) {
        const Item& item = props_.items[i];
        // A widget of the other kind fails the cast and is left as it is, so a key has to keep
        // standing for a header or for a row.
        if (item.header) {
          if (auto* h = dynamic_cast<HeaderView*>(&w)) h->set(*item.header);
        } else if (auto* r = dynamic_cast<PickerButton*>(&w)) {
          r->setProps(item.row, tx);
        }
      });
  grid_->setFocusEntry(props_.focusEntry);
  // The message needs both an empty list and a text; without a text the empty scroll view stays
  // visible. The accessible name is cleared while the label is hidden.
  const bool empty = props_.items.empty() && props_.emptyText;
  empty_->setText(props_.emptyText.value_or(QString()));
  empty_->setAccessibleName(empty ? empty_->text() : QString());
  empty_->setFont(font(ZelCore::TextStyle::body));
  empty_->setVisible(empty);
  scroll_->setVisible(!empty);
  fade_->setVisible(!empty);
  updateGeometry();
}

std::vector<std::string> PickerListView::keys() const { return grid_->keys(); }
QWidget* PickerListView::item(const std::string& key) const { return grid_->cell(key); }
// Null for a header's key, since the cast fails.
PickerButton* PickerListView::row(const std::string& key) const { return dynamic_cast<PickerButton*>(grid_->cell(key)); }
// Asks `isHidden` and not `isVisible`, so the answer is right even before the panel itself is on
// screen.
bool PickerListView::showsEmptyText() const { return !empty_->isHidden(); }

void PickerListView::centre(const std::string& key) {
  if (QWidget* w = grid_->cell(key)) {
    // Rows just added may not have been placed yet. The layout is activated and the grid given its
    // full height for the viewport's width first, so that scrolling works from current positions.
    // An unknown key does nothing.
    if (auto* l = grid_->layout()) l->activate();
    grid_->resize(scroll_->viewport()->width(), grid_->heightForWidth(scroll_->viewport()->width()));
    scroll_->scrollTo(*w, UI::Alignment::center, UI::Transaction::none());
  }
}

QSize PickerListView::sizeHint() const {
  const double width = props_.width * scale();
  double height = 0;
  if (props_.fixedHeight) {
    height = *props_.fixedHeight * scale();
  } else {
    // With a `maxHeight` of 320 and a scale of 1.25 the cap is 400: rows 520 high give 400 and
    // scroll, rows 150 high give 150. A `fixedHeight` ignores the rows altogether.
    height = std::min<double>(grid_->heightForWidth(static_cast<int>(width)), props_.maxHeight * scale());
  }
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

// A panel taller than the window may be shortened: the list then scrolls.
QSize PickerListView::minimumSizeHint() const { return {sizeHint().width(), 0}; }

void PickerListView::resizeEvent(QResizeEvent*) {
  // List and message share the whole area, as `apply` shows only one of them at a time.
  scroll_->setGeometry(rect());
  empty_->setGeometry(rect());
}

}  // namespace Vorna
