#include "app/Sources/Components/TagsView.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/Components/ScrollGradientOverlay.hpp"
#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/StackLayout.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {

class AddTagsButton final : public PaintedButton {
 public:
  AddTagsButton(bool labelled, std::function<void()> action, QWidget* parent)
      : PaintedButton({}, parent), labelled_(labelled), action_(std::move(action)) {
    setAccessibleName(labelled_ ? QString::fromStdString(Platform::localized("Add Tags")) : QStringLiteral("plus"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    const QFont f = font(TextStyle::body, FontWeight::medium);
    const double lh = lineHeight(f);
    if (!labelled_) return {static_cast<int>(std::ceil(lh + 12)), static_cast<int>(std::ceil(lh + 12))};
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
    p.drawText(QRectF(8 + s + 4, 0, width() - s - 12, height()), Qt::AlignLeft | Qt::AlignVCenter, accessibleName());
  }

 private:
  bool labelled_;
  std::function<void()> action_;
};

// The strip of chips: one click anywhere on it asks the owner to add tags.
class ChipStrip final : public QWidget {
 public:
  explicit ChipStrip(std::function<void()> tapped) : tapped_(std::move(tapped)) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && tapped_) tapped_();
  }

 private:
  std::function<void()> tapped_;
};

}  // namespace

TagView::TagView(ZelCore::UserTag tag, QWidget* parent) : ControlWidget(parent), tag_(std::move(tag)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(QString::fromStdString(tag_.name));
  setAttribute(Qt::WA_TransparentForMouseEvents);  // clicks belong to the strip
}

QSize TagView::sizeHint() const {
  const QFont f = font(TextStyle::callout, FontWeight::medium);
  return {static_cast<int>(std::ceil(textWidth(f, accessibleName()) + 16)), static_cast<int>(std::ceil(lineHeight(f) + 4))};
}

void TagView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(UI::Shapes::roundedRect(rect(), UI::Shapes::CornerRadii::all(height() / 2.0)),
             Theme::qColor(ZelCore::Color::fromHex(tag_.color)));
  p.setFont(font(TextStyle::callout, FontWeight::medium));
  p.setPen(Qt::white);
  p.drawText(rect(), Qt::AlignCenter, accessibleName());
}

TagsView::TagsView(const std::vector<std::string>& tagIDs, std::function<void()> onAddTagTap, QWidget* parent)
    : ControlWidget(parent), onAddTagTap_(std::move(onAddTagTap)) {
  const auto all = Platform::Shared<Platform::IdentifiedArray<ZelCore::UserTag>>(DesignKeys::allTags).value();
  for (const auto& id : tagIDs) {
    if (const auto* tag = all.find(id)) tags_.push_back(*tag);
  }
  auto* row = new UI::StackLayout(UI::StackLayout::Kind::horizontal, {.spacing = 0}, this);
  if (onAddTagTap_) {
    add_ = new AddTagsButton(tags_.empty(), onAddTagTap_, this);
    row->add(add_);
  }
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(false);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setAccessibleName("tag strip");
  auto* chips = new ChipStrip(onAddTagTap_);
  chips->setAutoFillBackground(false);
  auto* chipRow = new UI::StackLayout(UI::StackLayout::Kind::horizontal, {.spacing = 8}, chips);
  chipRow->setContentsMargins(8, 0, 8, 0);
  for (const auto& tag : tags_) chipRow->add(new TagView(tag, chips));
  chips->adjustSize();
  scroll_->setWidget(chips);
  chips->setAutoFillBackground(false);  // setWidget switched it on: the strip shows what is behind it
  row->add(scroll_, {.maxWidth = UI::infinity});
  new ScrollGradientOverlay(*scroll_, {.axis = UI::Axis::horizontal, .isInsidePicker = false, .height = 12, .width = 8});
}

QSize TagsView::sizeHint() const {
  const int chips = scroll_->widget() ? scroll_->widget()->sizeHint().height() : 0;
  const int add = add_ ? add_->sizeHint().height() : 0;
  const int w = (add_ ? add_->sizeHint().width() : 0) + (scroll_->widget() ? scroll_->widget()->sizeHint().width() : 0);
  return {w, std::max(chips, add)};
}

}  // namespace Vorna
