/*
 * Keeps a drawn copy of the shared user record and paints it as a rounded card. The constructor
 * and the change observer both go through one apply step, which works out the name and the badge,
 * then asks for a new size and a repaint. The size hint and the painting read those kept values
 * with the same font, paddings and badge constants, so a change of layout in one has to be made in
 * the other.
 */
#include "app/Sources/Settings/Account/ProfileCardView.hpp"

#include <QPainter>

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/DesignSystem/VornaAsset.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
bool isBetaTester(const UserInfo& info) {
  // A record without badges, a map without this key and a key set to false all count as no beta
  // tester.
  if (!info.badges) return false;
  const auto found = info.badges->find("betaTester");
  return found != info.badges->end() && found->second;
}
}  // namespace

ProfileCardView::ProfileCardView(QWidget* parent) : ControlWidget(parent), userInfo_(SharedKeys::userInfo) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Fills the name and the badge before a first size hint or paint reads them.
  apply(userInfo_.value());
  host_.onChange(userInfo_, [](const UserInfo& info) { return info; },
                 [this](const UserInfo&, const UserInfo& info, const Platform::UI::Transaction&) { apply(info); });
}

ProfileCardView::~ProfileCardView() = default;

void ProfileCardView::apply(const UserInfo& info) {
  const LocalizedStringKey placeholder("Vorna User");
  // A name is the user's own words, shown as typed.
  name_ = info.userName.empty() ? QString::fromStdString(placeholder.localizedText().value_or(placeholder.key))
                                : QString::fromStdString(info.userName);
  badge_ = isBetaTester(info);
  setAccessibleName(name_);
  // The hint depends on the name's width and on the badge, so the layout is told; the repaint is
  // asked for as well because a new name may leave the size as it was.
  updateGeometry();
  update();
}

QString ProfileCardView::nameText() const { return name_; }
// Asks the record, not name_: a user who typed the placeholder's very words still has a name and
// is not drawn in the dimmer colour.
bool ProfileCardView::showsPlaceholderName() const { return userInfo_.value().userName.empty(); }
bool ProfileCardView::showsBadge() const { return badge_; }

QSize ProfileCardView::sizeHint() const {
  const double padding = ZelCore::SpacingManager::defaultPadding;
  const QFont f = customFont(TextStyle::headline, FontWeight::semibold);
  // Must match the badge's place in paintEvent: the gap below the name's line, then the badge's
  // 36.
  const double badgeArea = badge_ ? badgeTopPadding + badgeSize : 0;
  return {static_cast<int>(2 * horizontalPadding + textWidth(f, name_)),
          static_cast<int>(2 * padding + lineHeight(f) + badgeArea)};
}

void ProfileCardView::textScaleChanged() { updateGeometry(); }

void ProfileCardView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  RoundedBackground{.borderColor = DC::border(), .cornerRadius = cornerRadius}.paint(painter, bounds,
                                                                                     Theme::appearanceOf(this));
  const double padding = ZelCore::SpacingManager::defaultPadding;
  const QRectF content = bounds.adjusted(horizontalPadding, padding, -horizontalPadding, -padding);
  const QFont f = customFont(TextStyle::headline, FontWeight::semibold);
  painter.setFont(f);
  painter.setPen(color(showsPlaceholderName() ? DC::lightGray() : DC::neutral()));
  const QRectF line(content.left(), content.top(), content.width(), lineHeight(f));
  painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(name_, Qt::ElideRight, static_cast<int>(line.width())));
  if (badge_) {
    const QRectF badge(content.left(), line.bottom() + badgeTopPadding, badgeSize, badgeSize);
    painter.save();
    // Rotation turns about the origin, so the origin moves to the badge's centre, the -10 degrees
    // are applied, and it moves back: the badge tilts in place.
    painter.translate(badge.center());
    painter.rotate(badgeTilt);
    painter.translate(-badge.center());
    VornaImages("beta-tester-badge").draw(painter, badge, color(DC::orange()));
    painter.restore();
  }
}

}  // namespace Vorna
