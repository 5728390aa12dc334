/*
 * Looks up the tags for a list of ids and shows them as chips in a scroll area, after an optional
 * add button. The constructor builds the lasting parts, namely the row, the button, the scroll
 * area and its fade, and then calls setProps to fill them. setProps resolves the ids, lets
 * showTags rebuild the chips if needed, and only then updates the button, whose look depends on
 * whether tags_ is empty. The button and the strip share the owner's callback.
 */
#include "app/Sources/Components/TagsView.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <memory>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/Components/ScrollGradientOverlay.hpp"
#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/SiblingOverlay.hpp"
#include "platform/UI/StackLayout.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

// Draws either a pill with a plus and a label or a circle with a plus alone, depending on
// labelled_. The accessible name is also the painted label, so measuring, painting and screen
// readers use one string.
class TagsView::AddTagsButton final : public PaintedButton {
 public:
  explicit AddTagsButton(QWidget* parent) : PaintedButton({}, parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
  void set(bool labelled, std::function<void()> action) {
    action_ = std::move(action);
    // The action is stored before this return because a new callback can come with an unchanged
    // look. The check for an empty name lets the first call through even when labelled is false,
    // the initial value, so that the name gets set.
    if (labelled == labelled_ && !accessibleName().isEmpty()) return;
    labelled_ = labelled;
    setAccessibleName(labelled_ ? QString::fromStdString(Platform::localized("Add Tags")) : QStringLiteral("plus"));
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    const QFont f = font(TextStyle::body, FontWeight::medium);
    const double lh = lineHeight(f);
    if (!labelled_) return {static_cast<int>(std::ceil(lh + 12)), static_cast<int>(std::ceil(lh + 12))};
    // The parts are the symbol, a gap of 4, the text and 8 of padding at each end. A line height
    // of 20 and a text 60 wide give 16 + 4 + 60 + 16 = 96 by 28; without the label the circle is
    // 32 by 32.
    return {static_cast<int>(std::ceil(lh * 0.8 + 4 + textWidth(f, accessibleName()) + 16)),
            static_cast<int>(std::ceil(lh + 8))};
  }

 protected:
  void activated() override {
    if (action_) action_();
  }
  void paintContent(QPainter& p) override {
    const QFont f = font(TextStyle::body, FontWeight::medium);
    const double lh = lineHeight(f);
    const QColor fill = color(DC::secondaryBackground());
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    if (!labelled_) {
      p.drawEllipse(rect());
      const double s = lh * 0.8;
      UI::Symbols::draw(p, "plus", QRectF((width() - s) / 2, (height() - s) / 2, s, s), {.size = s, .color = color(DC::gray())});
      return;
    }
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    const QColor fg = color(DC::lightGray());
    const double s = lh * 0.8;
    UI::Symbols::draw(p, "plus", QRectF(8, (height() - s) / 2, s, s), {.size = s, .color = fg});
    p.setFont(f);
    p.setPen(fg);
    // The text box starts at s + 12 and is width() - s - 12 wide, so it ends at the right edge;
    // the padding there serves as slack for the text.
    p.drawText(QRectF(8 + s + 4, 0, width() - s - 12, height()), Qt::AlignLeft | Qt::AlignVCenter, accessibleName());
  }

 private:
  bool labelled_ = false;
  std::function<void()> action_;
};

// The strip of chips: one click anywhere on it asks the owner to add tags.
class TagsView::ChipStrip final : public QWidget {
 public:
  std::function<void()> tapped;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // tapped is empty when the owner gave no add callback, and a click then does nothing.
    if (event->button() == Qt::LeftButton && tapped) tapped();
  }
};

TagView::TagView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(QString::fromStdString(props_.tag.name));
  setAttribute(Qt::WA_TransparentForMouseEvents);  // clicks belong to the strip
}

void TagView::setProps(Props props, const UI::Transaction&) {
  if (props.tag == props_.tag) return;
  // The names must be compared before props_ is overwritten. Only the name affects the chip's
  // width, so a new colour needs no new layout.
  const bool renamed = props.tag.name != props_.tag.name;
  props_ = std::move(props);
  setAccessibleName(QString::fromStdString(props_.tag.name));
  if (renamed) updateGeometry();
  update();
}

QSize TagView::sizeHint() const {
  const QFont f = font(TextStyle::callout, FontWeight::medium);
  return {static_cast<int>(std::ceil(textWidth(f, accessibleName()) + 16)), static_cast<int>(std::ceil(lineHeight(f) + 4))};
}

void TagView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(UI::Shapes::roundedRect(rect(), UI::Shapes::CornerRadii::all(height() / 2.0)),
             Theme::qColor(ZelCore::Color::fromHex(props_.tag.color)));
  p.setFont(font(TextStyle::callout, FontWeight::medium));
  p.setPen(Qt::white);
  p.drawText(rect(), Qt::AlignCenter, accessibleName());
}

namespace {
constexpr double chipSpacing = ZelCore::SpacingManager::defaultSpacing;
// The chips start clear of the fade at the strip's edges.
constexpr int stripInset = static_cast<int>(ScrollGradientOverlay::Props{}.width);

// The result follows the order of the ids, and an id given twice yields two chips. The shared
// array is copied into a local first, so the pointers from find stay valid while the tags are
// copied out.
std::vector<ZelCore::UserTag> resolve(const std::vector<std::string>& ids) {
  const auto all = Platform::Shared<Platform::IdentifiedArray<ZelCore::UserTag>>(DesignKeys::allTags).value();
  std::vector<ZelCore::UserTag> tags;
  for (const auto& id : ids) {
    if (const auto* tag = all.find(id)) tags.push_back(*tag);
  }
  return tags;
}
}  // namespace

TagsView::TagsView(Props props, QWidget* parent) : ControlWidget(parent) {
  auto* row = new UI::StackLayout(UI::StackLayout::Kind::horizontal, {.spacing = 0}, this);
  add_ = new AddTagsButton(this);
  row->add(add_);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The strip keeps its own width instead of being fitted to the viewport, which is what lets it
  // scroll when the chips need more room. In return, showTags has to size it after each rebuild.
  scroll_->setWidgetResizable(false);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setAccessibleName("tag strip");
  // The strip is made without a parent because setWidget hands it to the scroll area, which then
  // owns it. Its layout is installed before that call, as QScrollArea expects.
  chips_ = new ChipStrip;
  auto* chipRow = new UI::StackLayout(UI::StackLayout::Kind::horizontal, {.spacing = chipSpacing}, chips_);
  chipRow->setContentsMargins(stripInset, 0, stripInset, 0);
  scroll_->setWidget(chips_);
  chips_->setAutoFillBackground(false);  // setWidget switched it on: the strip shows what is behind it
  row->add(scroll_, {.maxWidth = UI::infinity});
  UI::SiblingOverlay::lay(*scroll_, std::make_unique<ScrollGradientOverlay>(
                                       ScrollGradientOverlay::Props{.axis = UI::Axis::horizontal, .isInsidePicker = false}));
  // This comes last because setProps works on the button, the strip and the strip's layout.
  setProps(std::move(props), UI::Transaction::none());
}

// The answer depends on the callback: the button widget exists for the whole life of the view and
// is merely hidden when there is no callback.
QWidget* TagsView::addButton() const { return props_.onAddTagTap ? add_ : nullptr; }

void TagsView::setProps(Props props, const UI::Transaction&) {
  props_ = std::move(props);
  const bool changed = showTags(resolve(props_.tagIDs));
  chips_->tapped = props_.onAddTagTap;
  add_->set(tags_.empty(), props_.onAddTagTap);
  const bool withAdd = static_cast<bool>(props_.onAddTagTap);
  // isVisibleTo tells whether the button would show if this view did, so the comparison also works
  // before the view is on screen, when isVisible would be false.
  if (changed || add_->isVisibleTo(this) != withAdd) {
    add_->setVisible(withAdd);
    updateGeometry();
  }
}

bool TagsView::showTags(std::vector<ZelCore::UserTag> tags) {
  if (tags == tags_) return false;  // the same chips: nothing is made again
  tags_ = std::move(tags);
  // The chips are deleted at once, not with deleteLater, so the old ones are gone before
  // adjustSize measures the strip.
  for (auto* chip : chips_->findChildren<TagView*>(Qt::FindDirectChildrenOnly)) delete chip;
  // The cast relies on the constructor having given the strip a StackLayout.
  auto* chipRow = static_cast<UI::StackLayout*>(chips_->layout());
  for (const auto& tag : tags_) chipRow->add(new TagView({.tag = tag}, chips_));
  chips_->adjustSize();
  return true;
}

QSize TagsView::sizeHint() const {
  const int chips = scroll_->widget() ? scroll_->widget()->sizeHint().height() : 0;
  const int add = addButton() ? add_->sizeHint().height() : 0;
  // Widths add up while the height is that of the taller part: a strip of 200 by 20 beside a
  // button of 32 by 32 gives 232 by 32. Without a callback the button counts as zero.
  const int w = (addButton() ? add_->sizeHint().width() : 0) + (scroll_->widget() ? scroll_->widget()->sizeHint().width() : 0);
  return {w, std::max(chips, add)};
}

}  // namespace Vorna
