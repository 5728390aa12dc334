/*
 * Shows the progress of a calendar sync as a header with one card per account below it. The view
 * follows the shared sync status: a change goes to render(), which rewrites the header and gives
 * the grid one key per account, so that cards are made or updated by index. An AccountCard keeps
 * its own copy of the account and an animated bar value; set() changes both and paintEvent draws
 * from them. showsCheck() decides whether a card shows a count or a check mark.
 */
#include "app/Sources/Components/CalendarSyncDetailSheetView.hpp"

#include <QPainter>

#include <algorithm>

#include "app/Sources/Components/CalendarSyncIndicatorMacOS.hpp"
#include "app/Sources/Components/ModalHeaderView.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/KeyedGrid.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double cardInset = ZelCore::SpacingManager::defaultPadding;
constexpr double checkSize = 18;
constexpr double barHeight = 4;
constexpr double barTrackOpacity = 0.2;
constexpr auto cardSpring = Platform::Animation::spring(0.5, 1.0, 0);

QFont cardFont() { return customFont(TextStyle::callout, FontWeight::medium); }
// A key without localized text falls back to the key itself, so the label is not left blank.
QString localizedOrKey(const LocalizedStringKey& key) { return QString::fromStdString(key.localizedText().value_or(key.key)); }
}  // namespace

// MARK: - Sheet

CalendarSyncDetailSheetView::CalendarSyncDetailSheetView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), status_(SharedKeys::googleCalendarSyncStatus) {
  using namespace UI::Build;
  auto grid = std::make_unique<UI::KeyedGrid>(UI::KeyedGrid::Options{.columns = 1, .rowSpacing = ZelCore::SpacingManager::defaultPadding, .fillColumns = true});
  // The plain pointer is taken before the grid is moved into the box below; render(), cardCount()
  // and card() reach the grid through it.
  cards_ = grid.get();
  const auto texts = headerTexts(status_.value());
  // The header starts with the texts of the current status, while the cards start hidden until
  // render() finds an account. The close action looks up onDismiss in props_ when it is clicked,
  // not when the box is built.
  box_ = UI::Box::make(
      this, vstack({.spacing = 0, .alignment = UI::Alignment::leading},
                   control(header_, ModalHeaderView::Props{.title = texts.title,
                                                           .icon = texts.icon,
                                                           .description = texts.description,
                                                           .closeButtonAction = [this] { if (props_.onDismiss) props_.onDismiss(); }})
                       .padding(UI::Insets{ZelCore::SpacingManager::large, ZelCore::SpacingManager::large, 0, ZelCore::SpacingManager::large})
                       .align(UI::Alignment::fill),
                   control(std::move(grid)).padding(ZelCore::SpacingManager::large).align(UI::Alignment::fill).key("cards").hidden(),
                   spacer(0))
                .background([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::background())); }));
  host_.bind(status_, [](const GoogleCalendarSyncStatus& s) { return s; },
             [this](const GoogleCalendarSyncStatus& s, const UI::Transaction& tx) { render(s, tx); });
}

CalendarSyncDetailSheetView::~CalendarSyncDetailSheetView() = default;

// The order of the tests matters. An inactive status that counts as finished is reported as
// synced; one that is merely done falls to the second case. Whatever is left reads as syncing,
// which covers an active status and also an inactive one that is neither finished nor done.
CalendarSyncDetailSheetView::HeaderTexts CalendarSyncDetailSheetView::headerTexts(const GoogleCalendarSyncStatus& status) {
  if (!status.isActive && CalendarSyncIndicatorMacOS::isFinished(status)) {
    return {"Calendars Synced", "checkmark.circle.fill", "All calendars are up to date."};
  }
  if (status.isDone && !status.isActive) {
    // The sync ended with an account short of its calendars: never claim they are all up to date.
    return {"Some calendars were not synced", std::nullopt, "Some calendars could not be fetched. Vorna tries again at the next sync."};
  }
  return {"Syncing Calendars", std::nullopt, "Vorna is checking your Google calendars for new or updated events."};
}

// The length is counted in QString's UTF-16 units. An address of exactly emailLimit units is still
// returned whole; a longer one keeps its first emailKept units and gains three dots.
QString CalendarSyncDetailSheetView::shortenedEmail(const std::string& email) {
  const QString whole = QString::fromStdString(email);
  if (static_cast<std::size_t>(whole.size()) <= emailLimit) return whole;
  return whole.left(static_cast<int>(emailKept)) + "...";
}

void CalendarSyncDetailSheetView::render(const GoogleCalendarSyncStatus& status, const UI::Transaction& tx) {
  const auto texts = headerTexts(status);
  auto props = ModalHeaderView::Props{.title = texts.title,
                                      .icon = texts.icon,
                                      .description = texts.description,
                                      .closeButtonAction = [this] { if (props_.onDismiss) props_.onDismiss(); }};
  header_->setProps(std::move(props), tx);
  std::vector<std::string> keys;
  // The index in the key keeps two entries with the same e-mail apart. It also ties a card to its
  // position: with accounts a and b the keys are 0:a and 1:b, and once a is gone b becomes 0:b,
  // which is a new key.
  for (std::size_t i = 0; i < status.accounts.size(); ++i) keys.push_back(std::to_string(i) + ":" + status.accounts[i].email);
  const auto& accounts = status.accounts;
  // A status change often carries no animation of its own, so the bars then move on cardSpring; a
  // transaction that does animate is used as it is.
  const UI::Transaction cardTx = tx.animates() ? tx : UI::Transaction{cardSpring};
  cards_->apply(
      keys, [&](std::size_t i) { return std::make_unique<AccountCard>(accounts[i]); },
      [&](std::size_t i, QWidget& w) {
        if (auto* card = dynamic_cast<AccountCard*>(&w)) card->set(accounts[i], cardTx);
      });
  box_->item("cards")->setShown(!accounts.empty(), tx);
  updateGeometry();
}

int CalendarSyncDetailSheetView::cardCount() const { return static_cast<int>(cards_->keys().size()); }

// An index past the last card gives null, so callers have to check the result.
CalendarSyncDetailSheetView::AccountCard* CalendarSyncDetailSheetView::card(std::size_t index) const {
  const auto keys = cards_->keys();
  return index < keys.size() ? dynamic_cast<AccountCard*>(cards_->cell(keys[index])) : nullptr;
}

// MARK: - Card

CalendarSyncDetailSheetView::AccountCard::AccountCard(AccountSyncProgress account, QWidget* parent)
    : ControlWidget(parent), account_(std::move(account)) {
  set(account_, UI::Transaction::none());
}

// The constructor passes its first account through here as well, with no animation, so the bar
// value, tooltip and accessibility texts are set in one place and a new card starts at its current
// progress.
void CalendarSyncDetailSheetView::AccountCard::set(const AccountSyncProgress& account, const UI::Transaction& tx) {
  account_ = account;
  bar_.set(std::clamp(account_.progress(), 0.0, 1.0), tx);
  setToolTip(QString::fromStdString(account_.email));  // the whole address, however it is shortened
  // Assistive technology gets the whole address, and either the word for completion or the count,
  // because countText() is empty once the check mark shows.
  UI::Accessibility::set(*this, {.label = QString::fromStdString(account_.email),
                                 .value = showsCheck() ? localizedOrKey("Complete") : countText(),
                                 .combinesChildren = true});
  updateGeometry();
  update();
}

QString CalendarSyncDetailSheetView::AccountCard::emailText() const { return shortenedEmail(account_.email); }

QString CalendarSyncDetailSheetView::AccountCard::countText() const {
  if (showsCheck()) return {};
  return localizedOrKey(LocalizedStringKey("%lld / %lld", {account_.completedCalendars, account_.totalCalendars}));
}

// Asks showsCheck() just as the top row does, so the bar turns green together with the check mark.
QColor CalendarSyncDetailSheetView::AccountCard::barTint() const {
  return color(showsCheck() ? DC::green() : DC::customAccent());
}

QSize CalendarSyncDetailSheetView::AccountCard::sizeHint() const {
  // The row is at least as tall as the check mark, so the card keeps its height when the count
  // gives way to the mark: a text line of 16 gives 18, one of 22 stays 22. paintEvent computes the
  // same value, and the two have to agree.
  const double line = std::max(lineHeight(cardFont()), checkSize);
  return {static_cast<int>(textWidth(cardFont(), emailText()) + 2 * cardInset + 80),
          static_cast<int>(std::ceil(2 * cardInset + line + ZelCore::SpacingManager::medium + barHeight))};
}

void CalendarSyncDetailSheetView::AccountCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = rect();
  RoundedBackground{.backgroundColor = DC::background().opacity(0), .borderColor = DC::border(), .cornerRadius = ZelCore::Radius::card}.paint(
      p, bounds, Theme::appearanceOf(this));
  const QRectF content = bounds.adjusted(cardInset, cardInset, -cardInset, -cardInset);
  const double line = std::max(lineHeight(cardFont()), checkSize);
  const QRectF top(content.left(), content.top(), content.width(), line);
  double trailing = 0;
  if (showsCheck()) {
    // Set against the right edge and centred in the row: in a row 22 high, the 18-high mark starts
    // 2 below the top.
    const QRectF mark(top.right() - checkSize, top.center().y() - checkSize / 2, checkSize, checkSize);
    UI::Symbols::draw(p, "checkmark.circle.fill", mark, {.size = checkSize, .color = color(DC::green())});
    trailing = checkSize;
  } else {
    p.setFont(cardFont());
    p.setPen(color(DC::gray()));
    const QString count = countText();
    trailing = textWidth(cardFont(), count);
    p.drawText(top, Qt::AlignRight | Qt::AlignVCenter, count);
  }
  p.setFont(cardFont());
  p.setPen(color(DC::neutral()));
  // The e-mail gets the width left over by the count or mark, less a gap, and max() stops that at
  // 0 in a very narrow card. elidedText then cuts the text to fit, in addition to the cut
  // shortenedEmail() may have made.
  const QRectF emailRect(top.left(), top.top(), std::max(0.0, top.width() - trailing - ZelCore::SpacingManager::medium), top.height());
  p.drawText(emailRect, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(emailText(), Qt::ElideRight, static_cast<int>(emailRect.width())));
  const QRectF track(content.left(), top.bottom() + ZelCore::SpacingManager::medium, content.width(), barHeight);
  p.setPen(Qt::NoPen);
  p.setBrush(color(DC::gray().opacity(barTrackOpacity)));
  p.drawRoundedRect(track, barHeight / 2, barHeight / 2);
  // Clamped again although set() clamps the target, so no value on the way there can draw the bar
  // outside its track. At 0.75 a track 200 wide is filled for 150; at 0 nothing is drawn over it.
  const double fraction = std::clamp(bar_.value(), 0.0, 1.0);
  if (fraction > 0) {
    p.setBrush(barTint());
    p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction, barHeight), barHeight / 2, barHeight / 2);
  }
}

}  // namespace Vorna
