/*
 * Builds the header of a modal once, with three alternative title labels and three alternative
 * trailing controls, and then only switches between them. The constructor and setProps() both end
 * in apply(), which derives the layout from the stored props: the icon and the draft badge choose
 * the title label, and trailing() chooses the control. Texts are written even to parts that stay
 * hidden, but a hidden label loses its accessible name. Fonts are renewed separately when the text
 * scale changes.
 */
#include "app/Sources/Components/ModalHeaderView.hpp"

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
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {

constexpr double largeSymbolSize = 32;
constexpr double loaderSize = 28;
constexpr double descriptionGap = 4;  // above the description

// A key without a localized text gives an empty string, and so does an absent key in the overload
// below.
QString modalText(const LocalizedStringKey& key) { return QString::fromStdString(key.localizedText().value_or("")); }
QString modalText(const std::optional<LocalizedStringKey>& key) { return key ? modalText(*key) : QString(); }

QFont rowTitleFont() { return customFont(TextStyle::headline, FontWeight::semibold); }
QFont iconTitleFont() { return customFont(TextStyle::title3, FontWeight::semibold); }
QFont modalDescriptionFont() { return customFont(TextStyle::body); }

// The accessible name set here is provisional: setLabel() clears it again for a label that is not
// shown.
std::unique_ptr<QLabel> label(const QString& s, const QFont& font) {
  auto l = std::make_unique<QLabel>(s);
  l->setFont(font);
  l->setWordWrap(true);
  l->setAccessibleName(s);
  return l;
}

// A hidden label is not named, so that the title is named once.
void setLabel(QLabel& l, const QString& s, bool shown = true) {
  // Text and name are compared separately, because a label can be shown or hidden while its text
  // stays the same. Unchanged values are not written again.
  if (l.text() != s) l.setText(s);
  const QString name = shown ? s : QString();
  if (l.accessibleName() != name) l.setAccessibleName(name);
}

}  // namespace

// The accent text button of the header's trailing place.
class ModalHeaderView::TrailingTextButton final : public PaintedButton {
 public:
  TrailingTextButton() : PaintedButton(ResizableButtonStyle::press(), nullptr) {}
  // The action is replaced before the early return because closures cannot be compared: new props
  // with the same title may still carry a new action. Only a new title changes the size, so only
  // then are the geometry and the picture renewed.
  void set(QString title, std::function<void()> action) {
    action_ = std::move(action);
    if (title == title_) return;
    title_ = std::move(title);
    setAccessibleName(title_);
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    const QFont f = font(TextStyle::callout, FontWeight::semibold);
    // Adds 25 to the text's width and 12 to its line height as room around the title, then drops
    // the fraction: a text 60.4 wide gives 85. The font is the one paintContent() draws with, so
    // change both together or the title may no longer fit.
    return {static_cast<int>(textWidth(f, title_) + 25), static_cast<int>(lineHeight(f) + 12)};
  }

 protected:
  void activated() override {
    // apply() hands over the action even when it is empty, so it is tested before the call.
    if (action_) action_();
  }
  void paintContent(QPainter& p) override {
    // The appearance is looked up at each paint rather than stored, so a repaint is enough to pick
    // up another theme.
    RoundedBackground{.backgroundColor = DC::customAccent(), .borderColor = DC::border(), .cornerRadius = ZelCore::Radius::card}.paint(
        p, rect(), Theme::appearanceOf(this));
    p.setFont(font(TextStyle::callout, FontWeight::semibold));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, title_);
  }

 private:
  QString title_;
  std::function<void()> action_;
};

ModalHeaderView::ModalHeaderView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The same title goes into all three labels, since a widget can have only one place in the
  // layout. apply() decides which of them is seen.
  const QString title = modalText(props_.title);
  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::fill},
             hstack({.spacing = ZelCore::SpacingManager::defaultSpacing},
                    symbol(props_.icon.value_or(""), {.size = largeSymbolSize, .weight = QFont::Medium})
                        .into(icon_)
                        .accessibility({.label = QString::fromStdString(props_.icon.value_or(""))})
                        .key("icon"),
                    accessory_.item(),
                    // Beside the draft badge the title keeps to its text; alone it takes the row's
                    // free width before it wraps.
                    control(label(title, rowTitleFont())).into(rowTitle_).priority(-1).key("rowTitle"),
                    control(label(title, rowTitleFont())).into(wideRowTitle_).priority(-1).maxSize(UI::infinity).key("wideRowTitle"),
                    control(draft_).key("draft"),
                    spacer(),
                    control(loader_, LoaderView::Props{.size = loaderSize}).key("loader"),
                    control(textButton_).key("textButton"),
                    control(close_, CloseButton::Props{.style = CloseButton::Style::opaque}).key("close")),
             control(label(title, iconTitleFont()))
                 .into(iconTitle_)
                 .maxSize(UI::infinity)
                 .padding(UI::Edges::top, ZelCore::SpacingManager::defaultPadding)
                 .key("iconTitle"),
             control(label(modalText(props_.description), modalDescriptionFont()))
                 .into(description_)
                 .maxSize(UI::infinity)
                 .padding(UI::Edges::top, descriptionGap)
                 .key("description"),
             shape([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::border())); })
                 .frame(std::nullopt, 1)
                 .padding(UI::Edges::top, ZelCore::SpacingManager::defaultPadding)
                 .accessibility({.label = "divider"})));
  // The leaves and labels exist only once the box has been made, so the tints, the close button's
  // name and apply() must follow it.
  tint(*icon_, DC::gray());
  tint(*rowTitle_, DC::neutral());
  tint(*wideRowTitle_, DC::neutral());
  tint(*iconTitle_, DC::neutral());
  tint(*description_, DC::gray());
  close_->setAccessibleName(QString::fromStdString(Platform::localized("Close")));
  apply(UI::Transaction::none());
}

ModalHeaderView::~ModalHeaderView() = default;

// The order is the precedence: while processing, the loader hides even a complete text button. A
// title without an action, or an action without a title, falls through to the close button.
ModalHeaderView::Trailing ModalHeaderView::trailing() const {
  if (props_.isProcessing) return Trailing::loader;
  if (props_.trailingButtonTitle && props_.trailingButtonAction) return Trailing::textButton;
  return Trailing::closeButton;
}

void ModalHeaderView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void ModalHeaderView::apply(const UI::Transaction& tx) {
  const bool hasIcon = props_.icon.has_value();
  const QString title = modalText(props_.title);
  // Without an icon the symbol keeps its former name, which is not seen because the item is hidden
  // below.
  if (hasIcon) icon_->setName(*props_.icon);
  // Exactly one title label is shown. With an icon it is iconTitle, whatever the badge; without an
  // icon it is rowTitle beside a badge and wideRowTitle otherwise. For example, an icon together
  // with a badge leaves the symbol and the badge in the row and puts the title on the line below.
  const bool besideBadge = !hasIcon && props_.showDraftBadge;
  setLabel(*rowTitle_, title, besideBadge);
  setLabel(*wideRowTitle_, title, !hasIcon && !besideBadge);
  setLabel(*iconTitle_, title, hasIcon);
  setLabel(*description_, modalText(props_.description), props_.description.has_value());
  // The accessory sits beside the title, so it goes with the title when a large symbol takes
  // the row.
  if (props_.leadingTitleAccessory && !hasIcon) {
    accessory_.show(props_.leadingTitleAccessory->key, props_.leadingTitleAccessory->make, tx);
  } else {
    accessory_.clear(tx);
  }
  const Trailing t = trailing();
  // An absent label gives an empty name.
  loader_->setAccessibleName(modalText(props_.processingAccessibilityLabel));
  // Written whichever control is shown, so the hidden button is already up to date when it takes
  // the trailing place.
  textButton_->set(modalText(props_.trailingButtonTitle), props_.trailingButtonAction);
  close_->setProps({.style = CloseButton::Style::opaque, .action = props_.closeButtonAction}, tx);
  // The names must match the keys given to the items in the constructor. The conditions for the
  // three titles exclude each other, as do those for the three trailing controls; keep that when
  // adding a case.
  const std::pair<const char*, bool> shown[] = {
      {"icon", hasIcon},
      {"rowTitle", besideBadge},
      {"wideRowTitle", !hasIcon && !besideBadge},
      {"draft", props_.showDraftBadge},
      {"loader", t == Trailing::loader},
      {"textButton", t == Trailing::textButton},
      {"close", t == Trailing::closeButton},
      {"iconTitle", hasIcon},
      {"description", props_.description.has_value()},
  };
  for (const auto& [key, on] : shown) box_->item(key)->setShown(on, tx);
}

// Covers the labels, which hold the font they were given. The trailing text button is left out
// because it asks for its font anew whenever it is measured or painted.
void ModalHeaderView::textScaleChanged() {
  rowTitle_->setFont(rowTitleFont());
  wideRowTitle_->setFont(rowTitleFont());
  iconTitle_->setFont(iconTitleFont());
  description_->setFont(modalDescriptionFont());
}

}  // namespace Vorna
