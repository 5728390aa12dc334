#include "app/Sources/Components/ModalHeaderView.hpp"

#include <QFrame>
#include <QLabel>
#include <QPainter>

#include "app/Sources/Components/AnimatedSwitch.hpp"
#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/Fonts.hpp"
#include "platform/UI/StackLayout.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {

QString text(const LocalizedStringKey& key) { return QString::fromStdString(key.localizedText().value_or("")); }

QLabel* label(QWidget* parent, const QString& s, const QFont& font, const QColor& colour) {
  auto* l = new QLabel(s, parent);
  l->setFont(font);
  l->setWordWrap(true);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour);
  l->setPalette(p);
  l->setAccessibleName(s);
  return l;
}

class LargeSymbol final : public QWidget {
 public:
  LargeSymbol(std::string name, QColor colour, QWidget* parent) : QWidget(parent), name_(std::move(name)), colour_(colour) {
    setAccessibleName(QString::fromStdString(name_));
  }
  QSize sizeHint() const override { return {32, 32}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    UI::Symbols::draw(p, name_, rect(), {.size = 32, .weight = QFont::Medium, .color = colour_});
  }

 private:
  std::string name_;
  QColor colour_;
};

// The accent text button of the header's trailing slot.
class TrailingTextButton final : public PaintedButton {
 public:
  TrailingTextButton(QString title, std::function<void()> action, QWidget* parent)
      : PaintedButton(ResizableButtonStyle::press(), parent), title_(std::move(title)), action_(std::move(action)) {
    setAccessibleName(title_);
  }
  QSize sizeHint() const override {
    const QFont f = font(TextStyle::callout, FontWeight::semibold);
    return {static_cast<int>(textWidth(f, title_) + 25), static_cast<int>(lineHeight(f) + 12)};
  }

 protected:
  void activated() override {
    if (action_) action_();
  }
  void paintContent(QPainter& p) override {
    RoundedBackground{.backgroundColor = DC::customAccent(), .borderColor = DC::border(), .cornerRadius = 12}.paint(
        p, rect(), Theme::appearanceOf(this));
    p.setFont(font(TextStyle::callout, FontWeight::semibold));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, title_);
  }

 private:
  QString title_;
  std::function<void()> action_;
};

}  // namespace

ModalHeaderView::Trailing ModalHeaderView::trailing() const {
  if (props_.isProcessing) return Trailing::loader;
  if (props_.trailingButtonTitle && props_.trailingButtonAction) return Trailing::textButton;
  return Trailing::closeButton;
}

void ModalHeaderView::tint(QWidget& label, ZelCore::ThemedColor colour) { tinted_.emplace_back(&label, colour); }

void ModalHeaderView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  for (auto& [label, colour] : tinted_) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color(colour));
    label->setPalette(p);
  }
}

ModalHeaderView::ModalHeaderView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  auto* column = new UI::StackLayout(UI::StackLayout::Kind::vertical, {.spacing = 8, .alignment = UI::Alignment::fill}, this);
  auto* top = new QWidget(this);
  auto* row = new UI::StackLayout(UI::StackLayout::Kind::horizontal,
                                  {.spacing = 8, .alignment = props_.icon ? UI::Alignment::leading : UI::Alignment::center}, top);
  const QString title = text(props_.title);
  const QColor neutral = color(DC::neutral());
  if (props_.icon) {
    row->add(new LargeSymbol(*props_.icon, color(DC::gray()), top));
  } else {
    if (props_.leadingTitleAccessory) {
      props_.leadingTitleAccessory->setParent(top);
      row->add(props_.leadingTitleAccessory.release());
    }
    auto* heading = label(top, title, customFont(TextStyle::headline, FontWeight::semibold), neutral);
    tint(*heading, DC::neutral());
    row->add(heading, {.priority = -1});
  }
  if (props_.showDraftBadge) row->add(new DraftBadge(top));
  row->addSpacer();
  switch (trailing()) {
    case Trailing::loader: {
      auto* loader = new LoaderView(28, top);
      loader->setAccessibleName(props_.processingAccessibilityLabel ? text(*props_.processingAccessibilityLabel) : QString());
      row->add(loader);
      break;
    }
    case Trailing::textButton:
      row->add(new TrailingTextButton(text(*props_.trailingButtonTitle), props_.trailingButtonAction, top));
      break;
    case Trailing::closeButton: {
      auto* close = new CloseButton(CloseButton::Style::opaque, props_.closeButtonAction, top);
      close->setAccessibleName(QString::fromStdString(Platform::localized("Close")));
      row->add(close);
      break;
    }
  }
  column->add(top);
  if (props_.icon) {
    auto* heading = label(this, title, customFont(TextStyle::title3, FontWeight::semibold), neutral);
    tint(*heading, DC::neutral());
    column->add(heading, {.padding = {16, 0, 0, 0}});
  }
  if (props_.description) {
    auto* description = label(this, text(*props_.description), customFont(TextStyle::body), color(DC::gray()));
    tint(*description, DC::gray());
    column->add(description, {.padding = {4, 0, 0, 0}});
  }
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  divider->setAccessibleName("divider");
  column->add(divider, {.padding = {16, 0, 0, 0}});
}

}  // namespace Vorna
