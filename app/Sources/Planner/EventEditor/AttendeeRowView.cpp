/*
 * Builds an attendee's row once, in the constructor, from its props: the texts, the avatar with
 * its badge, the optional controls, the colours and the accessible summary. The props cannot be
 * replaced later, so changed data needs a new row. Afterwards the hover and focus handlers decide
 * through updateRemoveButton() whether the trash button shows. Clicks and the Delete and Backspace
 * keys go to the callbacks kept in `props_`, and paintEvent() draws the card and the focus border.
 */
#include "app/Sources/Planner/EventEditor/AttendeeRowView.hpp"

#include <QKeyEvent>
#include <QPainter>

#include <utility>
#include <vector>

#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/Planner/EventEditor/AttendeeAvatarView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::ResponseStatus;
using ZelCore::TextStyle;

namespace {

constexpr double detailSpacing = 2;
constexpr double nameSpacing = 6;
constexpr double avatarInset = 4;
constexpr double badgeSide = 11;
constexpr double dotSide = 8;
constexpr double eyeSide = 28;
constexpr double attendeeLoaderSide = 14;

// How a reply looks and reads: the symbol and colour make the badge on the avatar, while `reply`
// is a string catalogue key, localized when the summary is put together.
struct Badge {
  const char* symbol;
  ZelCore::ThemedColor colour;
  const char* reply;
};

// `none` and `needsAction` leave the switch for the last return, so a person who has not replied
// gets a grey disc and "Awaiting reply" instead of no badge.
Badge badge(ResponseStatus status) {
  switch (status) {
    case ResponseStatus::accepted: return {"checkmark.circle.fill", DC::green(), "Accepted"};
    case ResponseStatus::tentative: return {"questionmark.circle.fill", DC::yellow(), "Maybe"};
    case ResponseStatus::declined: return {"xmark.circle.fill", DC::red(), "Declined"};
    case ResponseStatus::none:
    case ResponseStatus::needsAction: break;
  }
  return {"circle.fill", DC::lightGray(), "Awaiting reply"};
}

QString localizedText(const std::string& key) { return QString::fromStdString(Platform::localized(key)); }

// The picture says nothing the row's name does not: assistive technology skips it.
std::unique_ptr<QWidget> avatar(const ZelCore::Participant& person) {
  // Size and icon size keep their defaults, 24 and 20. A blank or invalid URL text becomes no URL,
  // which leaves the person symbol.
  auto view = std::make_unique<AttendeeAvatarView>(AttendeeAvatarView::Props{
      .imageURL = AttendeeAvatarView::url(person.avatarURL())});
  UI::Accessibility::set(*view, {.hidden = true});
  return view;
}

}  // namespace

AttendeeRowView::AttendeeRowView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  using Control = AttendeesList::AvailabilityControl;
  // Focus serves the removal of the attendee, by key or by the trash button it reveals, so a row
  // that cannot be removed stays out of the Tab order.
  setFocusPolicy(props_.removable ? Qt::StrongFocus : Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Refers into the member, not the constructor's parameter, which has been moved from by now.
  const auto& person = props_.attendee;
  const std::string name = AttendeesList::shownName(person.displayName(), person.email());
  const Badge reply = badge(person.status);

  UI::SymbolLeaf* replySymbol = nullptr;
  std::vector<Node> nameLine;
  // The opacity doubles as the switch for the dot: no value, no dot. AttendeesList gives 1.0 while
  // the person's events are shown and 0.35 while they are hidden. An empty colour text falls back
  // to the colour worked out from the address.
  if (props_.dotOpacity) {
    const QColor dot(QString::fromStdString(props_.dotColorHex.empty()
                                                ? PlannerAvailabilityOverlayParticipant::colorHexFor(person.normalizedEmail())
                                                : props_.dotColorHex));
    const double opacity = *props_.dotOpacity;
    // Colour and opacity are captured by value because the shape is painted after the
    // constructor's locals are gone.
    nameLine.push_back(shape(
                           [dot, opacity](QPainter& p, const QRectF& r) {
                             p.setRenderHint(QPainter::Antialiasing);
                             p.setOpacity(opacity);
                             p.setPen(Qt::NoPen);
                             p.setBrush(dot);
                             p.drawEllipse(r);
                           },
                           QSizeF(dotSide, dotSide))
                           .frame(dotSide, dotSide));
  }
  UI::TextLeaf* nameLeaf = nullptr;
  nameLine.push_back(text(QString::fromStdString(name), {.font = customFont(TextStyle::body, FontWeight::medium)}).into(nameLeaf));
  lines_ << QString::fromStdString(name);

  std::vector<Node> details;
  details.push_back(stack(UI::StackLayout::Kind::horizontal, {.spacing = nameSpacing}, std::move(nameLine)));
  std::vector<UI::TextLeaf*> grey;
  // Adds a secondary line to the row and to `lines_` together, so lines() keeps the order on
  // screen. A text added to `details` without this helper has to be added to `lines_` as well.
  const auto greyLine = [&](QString line, QFont font, int limit) {
    UI::TextLeaf* leaf = nullptr;
    // Has to come before the text is moved into the leaf on the next line.
    lines_ << line;
    details.push_back(text(std::move(line), {.font = std::move(font), .lineLimit = limit}).into(leaf));
    // `leaf` is a local, so this relies on into() having filled it already; the pointers are kept
    // to tint the lines once the box is made.
    grey.push_back(leaf);
  };
  if (props_.isOrganizer) greyLine(localizedText("Organizer"), customFont(TextStyle::caption, FontWeight::medium), 1);
  // When the name is blank the address already stands in the name line, and this line is left out.
  if (AttendeesList::showsEmail(person.displayName(), person.email())) {
    greyLine(QString::fromStdString(person.email()), customFont(TextStyle::footnote), 1);
  }
  if (person.comment && !person.comment->empty()) greyLine(QString::fromStdString(*person.comment), customFont(TextStyle::footnote), 2);
  if (props_.statusKey) greyLine(localizedText(*props_.statusKey), customFont(TextStyle::footnote), 2);

  std::vector<Node> row;
  // Layers from back to front: avatar, white disc, badge. The disc has the badge's side of 11, so
  // the photo does not show through open parts of the symbol. The inset widens the 24-point avatar
  // to 28 by 32, which lets the badge reach 4 points past the circle at the trailing and bottom
  // edges.
  row.push_back(zstack({.alignment = UI::Alignment::trailing},
                       control(avatar(person))
                           .padding(UI::Edges::trailing, avatarInset)
                           .padding(UI::Edges::vertical, avatarInset),
                       symbol("circle.fill", {.size = badgeSide, .color = Theme::white()}).alignVertically(UI::Alignment::trailing),
                       symbol(reply.symbol, {.size = badgeSide}).into(replySymbol).alignVertically(UI::Alignment::trailing)));
  row.push_back(stack(UI::StackLayout::Kind::vertical, {.spacing = detailSpacing, .alignment = UI::Alignment::leading},
                      std::move(details))
                    .priority(-1));
  row.push_back(spacer(0));
  // The test for the user's own entry covers the spinner alone; for the eye the row goes by the
  // given control, which availabilityControl() sets to `none` for that entry.
  if (!person.isSelf() && props_.control == Control::progress) {
    LoaderView* loader = nullptr;
    row.push_back(control(loader, LoaderView::Props{.size = attendeeLoaderSide})
                      .accessibility({.label = localizedText("event_editor.participant_availability.loading")}));
  } else if (props_.control == Control::eyeShown || props_.control == Control::eyeHidden) {
    const bool shown = props_.control == Control::eyeShown;
    // The padding brings the button towards `eyeSide`: (28 - 22) / 2 gives 3 points on either
    // side. The icon shows the present state, while the title names what a click will do, so a
    // shown calendar has the open eye and the "hide" title.
    row.push_back(control(eye_, ZelIconButton::Props{.buttonLayout = IconButtonLayout::iconOnly,
                                                     .horizontalPadding = (eyeSide - badgeSide * 2) / 2,
                                                     .icon = shown ? "eye" : "eye.slash",
                                                     .iconColor = DC::customAccent(),
                                                     .title = shown ? "event_editor.participant_availability.hide_events"
                                                                    : "event_editor.participant_availability.show_events",
                                                     .action = [this] {
                                                       // Copied before the call, so the function stays
                                                       // alive even if running it deletes this row and
                                                       // `props_` with it.
                                                       if (auto toggle = props_.onToggleVisibility) toggle();
                                                     }}));
  }
  if (props_.removable) {
    // Starts hidden and carries the key "remove", by which showsRemoveButton() and
    // updateRemoveButton() find it. Other rows have no such item, so both test for null.
    row.push_back(control(remove_, ZelIconButton::Props{.buttonLayout = IconButtonLayout::iconOnly,
                                                        .buttonStyle = IconButtonStyle::destructive,
                                                        .icon = "trash",
                                                        .title = "Remove",
                                                        .action = [this] {
                                                          // A copy for the same reason as with the eye;
                                                          // removing the attendee may well take this row away.
                                                          if (auto remove = props_.onRemove) remove();
                                                        }})
                      .key("remove")
                      .hidden());
  }
  box_ = UI::Box::make(this, stack(UI::StackLayout::Kind::horizontal, {.spacing = ZelCore::SpacingManager::small}, std::move(row))
                                 .padding(UI::Edges::horizontal, ZelCore::SpacingManager::medium)
                                 .padding(UI::Edges::vertical, ZelCore::SpacingManager::defaultSpacing));
  // The name and the badge exist in every row, so their pointers need no test; the grey lines vary
  // in number and are tinted in a loop.
  tint(*nameLeaf, DC::neutral());
  tint(*replySymbol, reply.colour);
  for (auto* leaf : grey) tint(*leaf, DC::gray());
  // An organizer who has accepted reads "Ann, Accepted, organizer" when the keys stand as their
  // own text. The lower-case "organizer" is a separate catalogue key from the "Organizer" of the
  // visible line.
  QString summary = QString::fromStdString(name) + ", " + localizedText(reply.reply);
  if (props_.isOrganizer) summary += ", " + localizedText("organizer");
  if (props_.statusKey) summary += ", " + localizedText(*props_.statusKey);
  UI::Accessibility::set(*this, {.label = summary, .role = QAccessible::ListItem});
  // accessibleSummary() reads this name back, so it has to be set here.
  setAccessibleName(summary);
  setToolTip(QString::fromStdString(person.email()));  // the full address where the line elides it
}

AttendeeRowView::~AttendeeRowView() = default;

QStringList AttendeeRowView::lines() const { return lines_; }

QString AttendeeRowView::accessibleSummary() const { return accessibleName(); }

bool AttendeeRowView::showsRemoveButton() const {
  const auto* item = box_->item("remove");
  return item != nullptr && item->shown();
}

void AttendeeRowView::updateRemoveButton() {
  // Worked out afresh from all three conditions, so no single event can hide the button while
  // another reason to show it holds. Counting the button's own focus keeps it visible when Tab
  // moves from the row onto it; hiding it then would take the focus away again.
  if (auto* item = box_->item("remove")) item->setShown(hovering_ || hasFocus() || (remove_ && remove_->hasFocus()));
}

void AttendeeRowView::keyPressEvent(QKeyEvent* event) {
  if (props_.removable && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
    event->accept();
    // The event is accepted first and nothing of the row is touched after the call, since the
    // callback may have destroyed it.
    if (auto remove = props_.onRemove) remove();
    return;
  }
  ControlWidget::keyPressEvent(event);
}

void AttendeeRowView::enterEvent(QEnterEvent* event) {
  ControlWidget::enterEvent(event);
  // The flag must change before updateRemoveButton(), which reads it.
  hovering_ = true;
  updateRemoveButton();
}

void AttendeeRowView::leaveEvent(QEvent* event) {
  ControlWidget::leaveEvent(event);
  hovering_ = false;
  updateRemoveButton();
}

void AttendeeRowView::focusInEvent(QFocusEvent* event) {
  ControlWidget::focusInEvent(event);
  updateRemoveButton();
  // Repaints for the focus border, which paintEvent() draws only while the row has focus.
  update();
}

void AttendeeRowView::focusOutEvent(QFocusEvent* event) {
  ControlWidget::focusOutEvent(event);
  updateRemoveButton();
  update();
}

void AttendeeRowView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  RoundedBackground{.borderColor = DC::border(), .cornerRadius = ZelCore::Radius::card}.paint(painter, rect(),
                                                                                     Theme::appearanceOf(this));
  // Drawn one point inside the edges, because a widget's painting is clipped at its rectangle.
  if (hasFocus()) FocusBorder::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1));
}

}  // namespace Vorna
