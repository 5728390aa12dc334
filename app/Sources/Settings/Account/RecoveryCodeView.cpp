/*
 * Lays out a card with a recovery code, the explanation under it and a copy button, and paints the
 * card's fill, rim and mark by hand. The constructor builds the tree once; later changes come
 * through setProps, which stores the new props and lets apply bring the label and the button into
 * line. Whether the button reads "Copied" is the owner's state: a press fills the clipboard and
 * calls onCopied, and the look changes when the owner passes hasCopiedRecoveryCode back.
 */
#include "app/Sources/Settings/Account/RecoveryCodeView.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPainter>

#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "app/Sources/Settings/SettingsText.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
// The card is dark in both appearances, so the code reads white on it.
ZelCore::ThemedColor cardFill() { return ZelCore::ThemedColor::same(ZelCore::Color::fromHex("28282A")); }
ZelCore::ThemedColor codeColour() { return ZelCore::ThemedColor::same(ZelCore::Color::fromHex("FFFFFF")); }

}  // namespace

RecoveryCodeView::RecoveryCodeView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  const double padding = ZelCore::SpacingManager::defaultPadding;
  // Building the tree fills title_, code_, copy_ and the other members named in into() and
  // control(), so the tinting, fonts and apply below have to come after it.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = spacing, .alignment = UI::Alignment::center},
             vstack({.spacing = 0, .alignment = UI::Alignment::center},
                    control(settingsLabel(settingsText("RECOVERY CODE"))).into(title_).padding(UI::Edges::top, padding),
                    control(settingsLabel({})).into(code_).fixedSize().padding(UI::Edges::vertical, codePadding),
                    shape([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::gray())); })
                        .frame(std::nullopt, separatorHeight)
                        .maxSize(UI::infinity),
                    hstack({.spacing = 0, .alignment = UI::Alignment::center},
                           control(settingsLabel(settingsText("KEEP SAFE"))).into(keepSafe_), spacer(),
                           control(settingsLabel(settingsText("VORNA"))).into(brand_))
                        .padding(padding)
                        .maxSize(UI::infinity)
                        .overlay([this](QPainter& p, const QRectF& r) { paintMark(p, r); }))
                 .maxSize(UI::infinity)
                 .background([this](QPainter& p, const QRectF& r) { paintCard(p, r); })
                 .key("card"),
             // At its full height within the given width, whatever the text scale.
             text(settingsText("recoveryCodeExplanation"), {.font = customFont(TextStyle::footnote), .lineLimit = 0, .wrapWidth = props_.width})
                 .into(explanation_),
             control(copy_, ZelButton::Props{}).maxSize(copyButtonWidth)));
  code_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The name stays fixed while apply puts the code itself in the accessible description, so a
  // screen reader can tell what the string is.
  code_->setAccessibleName(settingsText("Recovery code"));
  tint(*title_, DC::gray());
  tint(*code_, codeColour());
  tint(*keepSafe_, DC::red());
  tint(*brand_, DC::gray());
  tint(*explanation_, DC::neutral());
  textScaleChanged();
  // The first code and button look are set without a transition, as nothing was shown before them.
  apply(UI::Transaction::none());
}

RecoveryCodeView::~RecoveryCodeView() = default;

void RecoveryCodeView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void RecoveryCodeView::apply(const UI::Transaction& tx) {
  const QString code = QString::fromStdString(props_.recoveryCode);
  // A change of the copied flag alone leaves the label and its geometry untouched; a new code
  // updates text, description and size together.
  if (code_->text() != code) {
    code_->setText(code);
    code_->setAccessibleDescription(code);
    code_->updateGeometry();
  }
  const bool copied = props_.hasCopiedRecoveryCode;
  copy_->setProps({.text = settingsText(copied ? "Copied" : "Copy").toStdString(),
                   .style = copied ? ZelButtonStyle::secondary : ZelButtonStyle::primary,
                   .trailingIcon = copied ? "checkmark" : "link",
                   .action =
                       [this] {
                         copyToClipboard(props_.recoveryCode);
                         // The callback is called from a local copy because it may lead back into
                         // setProps, which replaces props_ and with it the stored function while
                         // that is still running.
                         if (auto copiedNow = props_.onCopied) copiedNow();
                       }},
                  tx);
}

void RecoveryCodeView::copyToClipboard(const std::string& code) {
  auto mime = std::make_unique<QMimeData>();
  mime->setText(QString::fromStdString(code));
  // Clipboard managers that know this format skip the entry; the plain text set above is what a
  // paste delivers.
  mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
  QGuiApplication::clipboard()->setMimeData(mime.release());  // the clipboard owns it
}

QRectF RecoveryCodeView::cardFrame() const { return box_->item("card")->frame(); }

// With rimWidth 2 the path lies 1 inside the frame. The stroke spans 0 to 2 from the frame's edge,
// the fill then covers 1 to 2, and a rim of 1 stays visible.
void RecoveryCodeView::paintCard(QPainter& painter, const QRectF& frame) const {
  painter.setRenderHint(QPainter::Antialiasing);
  // The fill covers the stroke's inner half: only a rim outside the card shows.
  const QRectF card = frame.adjusted(rimWidth / 2, rimWidth / 2, -rimWidth / 2, -rimWidth / 2);
  const QPainterPath path = UI::Shapes::roundedRect(card, UI::Shapes::CornerRadii::all(cardRadius));
  painter.strokePath(path, QPen(color(DC::border()), rimWidth));
  painter.fillPath(path, color(cardFill()));
}

// Centres the mark in the footer: a frame 320 wide and 50 high has its centre at (160, 25), so the
// square of 20 starts at (150, 15).
void RecoveryCodeView::paintMark(QPainter& painter, const QRectF& frame) const {
  const QRectF square(frame.center() - QPointF(markSide / 2, markSide / 2), QSizeF(markSide, markSide));
  painter.setRenderHint(QPainter::Antialiasing);
  ZelIcon::paint(painter, "vorna-icon", square, color(DC::gray()));
}

// Also called by the constructor, so the first fonts and the rescaled ones come from one place.
void RecoveryCodeView::textScaleChanged() {
  const QFont caption = customFont(TextStyle::caption, FontWeight::bold);
  title_->setFont(caption);
  code_->setFont(caption);
  keepSafe_->setFont(caption);
  brand_->setFont(caption);
  explanation_->setFont(customFont(TextStyle::footnote));
  box_->updateGeometry();
}

}  // namespace Vorna
