/*
 * Draws the toolbar button that stands for the people picked in the planner: a stack of small
 * avatars with a "+N" badge, a clear button, and a panel with one removable row per person. The
 * people come in through setProps(), and apply() hands them to the stack, to the accessible value
 * and to the list if it is open. A click on a row's cross changes nothing here: it goes out
 * through onSuggestionRemoved, and the row goes when the owner sends new props. The panel handle
 * decides whether a click opens or closes the list, and it is emptied before the panel is
 * dismissed, so that code run by the dismissal finds the list already closed.
 */
#include "app/Sources/Planner/MeetingToolbar/PlannerSelectedPeopleToolbarControl.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/Sources/Components/OverlayListPanel.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/Planner/EventEditor/AttendeeAvatarView.hpp"
#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/Models/Participant.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/Text.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/TextLeaf.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {

constexpr double outerSpacing = 6;
constexpr double avatarSide = 14;
// Negative because it serves as the stack's spacing: each item starts 4 before the end of the one
// to its left. Three avatars and a badge 14 wide take 4 * 14 - 3 * 4 = 44.
constexpr double avatarOverlap = -4;
constexpr double avatarStroke = 1;
constexpr double rowsSpacing = 2;
constexpr double rowsVerticalPadding = 6;
constexpr double rowAvatarSide = 22;
constexpr double rowAvatarIcon = 18;
constexpr double linesSpacing = 2;
constexpr double colourDotSide = 8;
constexpr double colourDotSpacing = 6;

QString peopleText(const char* key) { return QString::fromStdString(Platform::localized(key)); }

// One person has a catalogue key of its own; other counts, 0 included, go through the plural
// format. The cast gives the argument the type that %lld expects.
QString peopleCount(std::size_t count) {
  if (count == 1) return peopleText("1 person");
  return QString::fromStdString(Platform::localizedFormat("%lld people", static_cast<long long>(count)));
}

// The cross button shared by the rows ("Remove attendee") and the control itself ("Clear
// attendees"); just the title and the action differ.
ZelIconButton::Props iconButton(LocalizedStringKey title, std::function<void()> action) {
  return {.alignment = ControlAlignment::top,
          .buttonLayout = IconButtonLayout::iconOnly,
          .buttonStyle = IconButtonStyle::idle,
          .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
          .icon = "xmark",
          .systemIcon = true,
          .iconColor = DC::gray(),
          .title = std::move(title),
          .shortcut = std::nullopt,
          .isHoverEnabled = true,
          .isTipEnabled = true,
          .action = std::move(action)};
}

// The circle drawn round each avatar and the badge, so that overlapping ones stay apart.
void strokeCircle(QPainter& painter, const QRectF& frame, const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, avatarStroke));
  painter.setBrush(Qt::NoBrush);
  // A pen paints half its width on each side of the path. Drawn in by 0.5, the path is 13 across
  // and the stroke's outer edge falls on the avatar's 14.
  const double inset = avatarStroke / 2;
  const QRectF circle = UI::centred(frame, QSizeF(avatarSide, avatarSide)).adjusted(inset, inset, -inset, -inset);
  painter.drawEllipse(circle);
  painter.restore();
}

// The count of the people past the avatars ("+12"): a 14-point circle, which becomes a capsule as
// wide as its text needs when the count or the text scale makes it wider.
class CountBadge final : public ControlWidget {
 public:
  CountBadge() { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

  // Nullopt leaves the badge with nothing to paint. An unchanged text returns early and so asks
  // for no new layout.
  void setText(std::optional<std::string> text) {
    if (text == text_) return;
    text_ = std::move(text);
    updateGeometry();
    update();
  }

  QSize sizeHint() const override {
    // The wider of the circle and the padded text: a text 7 wide needs 7 + 2 * 3 = 13 and stays a
    // circle of 14, while one 15 wide needs 21 and becomes a capsule. The height stays 14 in both
    // cases.
    const double needed = text_ ? textWidth(badgeFont(), QString::fromStdString(*text_)) + 2 * badgeTextPadding : 0;
    return {static_cast<int>(std::ceil(std::max(avatarSide, needed))), static_cast<int>(avatarSide)};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }
  // The width is measured with the badge's font at each call of sizeHint(), so a new text scale
  // needs no more than a new layout.
  void textScaleChanged() override { updateGeometry(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!text_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    const double inset = avatarStroke / 2;
    const QRectF capsule = frame.adjusted(inset, inset, -inset, -inset);
    // Half the height rounds the ends fully: the capsule is 13 high within its stroke, which gives
    // a radius of 6.5, and at the least width of 14 that is a circle.
    const double radius = capsule.height() / 2;
    p.setPen(QPen(color(DC::background()), avatarStroke));
    p.setBrush(color(DC::secondaryBackground()));
    p.drawRoundedRect(capsule, radius, radius);
    p.setFont(badgeFont());
    p.setPen(color(DC::gray()));
    p.drawText(frame, Qt::AlignCenter, QString::fromStdString(*text_));
  }

 private:
  static constexpr double badgeTextPadding = 3;
  static QFont badgeFont() { return customFont(TextStyle::caption2, FontWeight::semibold); }

  std::optional<std::string> text_;
};

}  // namespace

// The first three people's avatars, 14 points, overlapping by 4, then the badge of the rest.
class PlannerSelectedPeopleToolbarControl::AvatarStack final : public ControlWidget {
 public:
  AvatarStack() {
    using namespace UI::Build;
    setAttribute(Qt::WA_TransparentForMouseEvents);  // the control's click
    std::vector<Node> children;
    // All the slots are made once and start hidden; set() then shows or hides them by key. The
    // keys "avatar0", "avatar1" and so on, and "badge", must stay the same here, in set() and in
    // shownAvatars().
    for (std::size_t i = 0; i < maximumAvatars; ++i) {
      children.push_back(control(avatars_[i], AttendeeAvatarView::Props{.size = avatarSide, .iconSize = avatarSide})
                             .overlay([this](QPainter& p, const QRectF& r) { strokeCircle(p, r, color(DC::background())); })
                             .key("avatar" + std::to_string(i))
                             .hidden()
                             .transition(UI::Transition::identity()));
    }
    auto badge = std::make_unique<CountBadge>();
    badge_ = badge.get();
    children.push_back(control(std::move(badge))
                           .key("badge")
                           .hidden()
                           .transition(UI::Transition::identity()));
    box_ = UI::Box::make(this, stack(UI::StackLayout::Kind::horizontal,
                                     {.spacing = avatarOverlap, .alignment = UI::Alignment::center}, std::move(children)));
    // Hidden from assistive tools because the control speaks for the stack: apply() gives it the
    // label "Attendees" and the number of people as its value.
    UI::Accessibility::set(*this, {.hidden = true});
  }

  // Fills the slots from the front of the list, so the order of the people decides who gets an
  // avatar. A slot past the end is hidden and keeps its former picture until a person takes it
  // again. Changes show at once, without a transition.
  void set(const std::vector<GooglePersonSuggestion>& people) {
    const std::size_t shown = std::min(people.size(), maximumAvatars);
    for (std::size_t i = 0; i < maximumAvatars; ++i) {
      if (i < shown) {
        avatars_[i]->setProps({.imageURL = AttendeeAvatarView::url(people[i].photoURL), .size = avatarSide,
                               .iconSize = avatarSide});
      }
      box_->item("avatar" + std::to_string(i))->setShown(i < shown, UI::Transaction::none());
    }
    badgeText_ = badge(people.size());
    badge_->setText(badgeText_);
    box_->item("badge")->setShown(badgeText_.has_value(), UI::Transaction::none());
    updateGeometry();
    update();
  }

  // Counted from the items in the box and not from the people, so it tells what set() has left
  // showing.
  std::size_t shownAvatars() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < maximumAvatars; ++i) n += box_->item("avatar" + std::to_string(i))->shown() ? 1 : 0;
    return n;
  }
  const std::optional<std::string>& shownBadge() const { return badgeText_; }
  QRect badgeGeometry() const { return badge_->geometry(); }

 private:
  std::array<AttendeeAvatarView*, maximumAvatars> avatars_{};
  CountBadge* badge_ = nullptr;
  std::optional<std::string> badgeText_;
  UI::Box* box_ = nullptr;
};

// The panel's content: a removal row per person, 260 wide and at most 280 high, on the dark
// rounded surface. Tab and Shift+Tab go round its remove buttons.
class PlannerSelectedPeopleToolbarControl::OverlayList final : public OverlayListPanel {
 public:
  struct Props {
    std::vector<GooglePersonSuggestion> suggestions;
    std::function<void(const std::string&)> onSuggestionRemoved;
  };

  explicit OverlayList(Props props) : props_(std::move(props)) { rebuild(); }

  // The new props are stored before the comparison, so the callback is replaced even when the
  // people are the same; the rows are then kept, and with them the focus and the buttons.
  void setProps(Props props) {
    const bool same = props.suggestions == props_.suggestions;
    props_ = std::move(props);
    if (same) return;
    // The focus stays on the same place of the list: the button that took the removed one's.
    const auto focused = std::find(buttons_.begin(), buttons_.end(), QApplication::focusWidget());
    // The place has to be read before rebuild(), which empties buttons_. With three rows, removing
    // the middle one (place 1) puts the focus on the former third, now at place 1; removing the
    // last (place 2) gives min(2, 1) = 1, the new last row. If no remove button had the focus, it
    // is left alone.
    const std::optional<std::size_t> at =
        focused == buttons_.end() ? std::nullopt : std::optional(static_cast<std::size_t>(focused - buttons_.begin()));
    rebuild();
    if (at && !buttons_.empty()) buttons_[std::min(*at, buttons_.size() - 1)]->setFocus(Qt::OtherFocusReason);
  }

  const std::vector<ZelIconButton*>& buttons() const { return buttons_; }
  void focusFirst() {
    if (!buttons_.empty()) buttons_.front()->setFocus(Qt::TabFocusReason);
  }

 protected:
  // Keeps Tab within the panel by wrapping at both ends. With three buttons, Tab on the last gives
  // (2 + 1) % 3 = 0, and Shift+Tab on the first gives (0 + 3 - 1) % 3 = 2; adding the size first
  // keeps the unsigned index from going below zero. When no button has the focus, both directions
  // start at the first.
  bool focusNextPrevChild(bool next) override {
    if (buttons_.empty()) return false;
    const auto focused = std::find(buttons_.begin(), buttons_.end(), QApplication::focusWidget());
    std::size_t at = 0;
    if (focused != buttons_.end()) {
      const auto i = static_cast<std::size_t>(focused - buttons_.begin());
      at = next ? (i + 1) % buttons_.size() : (i + buttons_.size() - 1) % buttons_.size();
    }
    buttons_[at]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }

 private:
  void rebuild() {
    // row() appends to buttons_, so the pointers to the former rows must be gone before the new
    // rows are built.
    buttons_.clear();
    const auto people = props_.suggestions;
    show([this, people] { return rows(people); });
    updateGeometry();
  }

  UI::Build::Node row(const GooglePersonSuggestion& person, const std::string& colourHex) {
    using namespace UI::Build;
    const auto [name, email] = rowLines(person);
    const QString shownName = QString::fromStdString(name);
    UI::TextLeaf* nameLeaf = nullptr;
    UI::TextLeaf* emailLeaf = nullptr;
    // Copied into the button's action, which runs long after the reference to the person has
    // ended. This id is what reaches the owner's onSuggestionRemoved.
    const std::string key = person.id();
    auto remove = std::make_unique<ZelIconButton>(iconButton("Remove attendee", [this, key] {
      if (props_.onSuggestionRemoved) props_.onSuggestionRemoved(key);
    }));
    remove->setFocusPolicy(Qt::StrongFocus);
    const QString removeName = QString::fromStdString(Platform::localizedFormat("Remove attendee %@", name));
    remove->setAccessibleName(removeName);
    UI::Accessibility::set(*remove, {.label = removeName, .role = QAccessible::Button});
    // The plain pointer is kept before the button itself moves into the row's node. The buttons
    // stand in row order, which setProps() and focusNextPrevChild() rely on.
    buttons_.push_back(remove.get());
    auto avatar = std::make_unique<AttendeeAvatarView>(
        AttendeeAvatarView::Props{.imageURL = AttendeeAvatarView::url(person.photoURL), .size = rowAvatarSide,
                                  .iconSize = rowAvatarIcon});
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    UI::Accessibility::set(*avatar, {.hidden = true});
    // The person's colour, the one their busy times take in the grid, beside the name.
    const QColor dot(QString::fromStdString(colourHex));
    Node nameLine = hstack({.spacing = colourDotSpacing, .alignment = UI::Alignment::center},
                           shape(
                               [dot](QPainter& p, const QRectF& r) {
                                 p.setRenderHint(QPainter::Antialiasing);
                                 p.setPen(Qt::NoPen);
                                 p.setBrush(dot);
                                 p.drawEllipse(r);
                               },
                               QSizeF(colourDotSide, colourDotSide))
                               .frame(colourDotSide, colourDotSide)
                               .key("colourDot"),
                           text(shownName, {.font = customFont(TextStyle::body, FontWeight::medium), .color = Qt::white})
                               .into(nameLeaf)
                               .priority(-1));
    Node lines = vstack({.spacing = linesSpacing, .alignment = UI::Alignment::leading}, std::move(nameLine),
                        text(QString::fromStdString(email.value_or("")),
                             {.font = customFont(TextStyle::subheadline), .color = color(DC::gray())})
                            .into(emailLeaf)
                            .hidden(!email.has_value()));
    auto node = hstack({.spacing = ZelCore::SpacingManager::small, .alignment = UI::Alignment::center}, control(std::move(avatar)),
                       std::move(lines).priority(-1), spacer(ZelCore::SpacingManager::defaultSpacing), control(std::move(remove)))
                    .padding(UI::Edges::horizontal, ZelCore::SpacingManager::medium)
                    .padding(UI::Edges::vertical, ZelCore::SpacingManager::defaultSpacing)
                    .accessibility({.label = shownName, .role = QAccessible::ListItem,
                                    .description = QString::fromStdString(email.value_or(""))});
    pendingTints_.push_back(emailLeaf);
    return node;
  }

  std::unique_ptr<QWidget> rows(const std::vector<GooglePersonSuggestion>& people) {
    using namespace UI::Build;
    auto content = std::make_unique<QWidget>();
    std::vector<Node> children;
    QStringList tips;
    // Dealt over the whole list, as the planner deals the grid's colours over the selection.
    std::vector<std::string> addresses;
    addresses.reserve(people.size());
    for (const GooglePersonSuggestion& person : people) addresses.push_back(ZelCore::normalizedEmail(person.email));
    // Colours are matched to people by index, so addresses must hold one entry for each person, in
    // list order; leaving out a blank or repeated address would shift the colours of the rows
    // after it.
    const std::vector<std::string> colours = PlannerAvailabilityOverlayParticipant::colorHexesFor(addresses);
    for (std::size_t i = 0; i < people.size(); ++i) {
      const GooglePersonSuggestion& person = people[i];
      children.push_back(row(person, colours[i]));
      const auto [name, email] = rowLines(person);
      tips << QString::fromStdString(email ? name + " <" + *email + ">" : name);
    }
    UI::Box::make(content.get(), stack(UI::StackLayout::Kind::vertical,
                                       {.spacing = rowsSpacing, .alignment = UI::Alignment::fill}, std::move(children))
                                     .frame(listWidth)
                                     .padding(UI::Edges::vertical, rowsVerticalPadding));
    // row() just collects the address lines; they are tinted once the box has been made. The
    // collection is then emptied, so that the next rebuild does not reach for the leaves of rows
    // that have been replaced.
    for (UI::TextLeaf* leaf : pendingTints_) tint(*leaf, DC::gray());
    pendingTints_.clear();
    // Names and addresses too long for the width are elided; the list's tooltip has them whole.
    content->setToolTip(tips.join('\n'));
    return scrolled(std::move(content), listWidth, listMaxHeight);
  }

  Props props_;
  std::vector<ZelIconButton*> buttons_;
  std::vector<UI::TextLeaf*> pendingTints_;
};

// Null while the avatars can show everybody. With three avatars, 3 people give no badge, 4 give
// "+1" and 15 give "+12". The early return also keeps the unsigned subtraction from wrapping
// round.
std::optional<std::string> PlannerSelectedPeopleToolbarControl::badge(std::size_t count) {
  if (count <= maximumAvatars) return std::nullopt;
  return "+" + std::to_string(count - maximumAvatars);
}

// The first line is never left blank for want of a name: a display name that is empty after
// trimming gives way to the address. The second line is null when it would only repeat the first,
// and the row then hides it. The comparison is exact, so a name that differs from the address just
// in case keeps both lines.
std::pair<std::string, std::optional<std::string>> PlannerSelectedPeopleToolbarControl::rowLines(
    const GooglePersonSuggestion& person) {
  const std::string name = Platform::Text::trimmingWhitespaceAndNewlines(person.displayName);
  if (name.empty()) return {person.email, std::nullopt};
  if (name == person.email) return {name, std::nullopt};
  return {name, person.email};
}

PlannerSelectedPeopleToolbarControl::PlannerSelectedPeopleToolbarControl(Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent), props_(std::move(props)) {
  using namespace UI::Build;
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(peopleText("Attendees"));
  box_ = UI::Box::make(this, hstack({.spacing = outerSpacing, .alignment = UI::Alignment::center},
                                    control(stack_), control(clear_, iconButton("Clear attendees", [this] {
                                      // Closed here and not left to apply(), which closes the list
                                      // only when the owner sends back an empty selection.
                                      hideList();
                                      if (props_.onClearAll) props_.onClearAll();
                                    })))
                                 .padding(UI::Edges::leading, ZelCore::SpacingManager::defaultSpacing));
  clear_->setAccessibleName(peopleText("Clear attendees"));
  hover_ = std::make_unique<UI::HoverTracker>(*this, [this](bool inside) {
    hovering_ = inside;
    // Hover is the one change of the highlight that is animated; opening and closing the list set
    // it at once.
    highlight_.set(isHighlighted() ? 1.0 : 0.0, UI::Transaction{DesignAnimation::hoverSpring});
    update();
  });
  // Comes last because it uses stack_, which is filled in while the box above is built.
  apply(UI::Transaction::none());
}

PlannerSelectedPeopleToolbarControl::~PlannerSelectedPeopleToolbarControl() {
  // Done in the destructor's body, while the members that onDismiss touches still exist. The
  // handle is emptied first, as in hideList().
  if (panel_.isOpen()) {
    auto panel = panel_;
    panel_ = {};
    panel.dismiss();
  }
}

void PlannerSelectedPeopleToolbarControl::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void PlannerSelectedPeopleToolbarControl::apply(const UI::Transaction&) {
  stack_->set(props_.suggestions);
  UI::Accessibility::set(*this, {.label = peopleText("Attendees"),
                                 .role = QAccessible::Button,
                                 .value = peopleCount(props_.suggestions.size())});
  // An empty selection has no rows to show, and showList() refuses to open for one, so an open
  // list closes with its last person.
  if (props_.suggestions.empty()) {
    hideList();
  } else if (content_) {
    content_->setProps({.suggestions = props_.suggestions,
                        .onSuggestionRemoved = [this](const std::string& e) { removed(e); }});
    // The list takes its new size before the panel is told, so that the panel is fitted to the
    // rows now shown and not to the former ones.
    content_->adjustSize();
    panel_.contentChanged();
  }
  updateGeometry();
}

QSize PlannerSelectedPeopleToolbarControl::sizeHint() const { return box_->sizeHint(); }

std::size_t PlannerSelectedPeopleToolbarControl::shownAvatars() const { return stack_->shownAvatars(); }
std::optional<std::string> PlannerSelectedPeopleToolbarControl::shownBadge() const { return stack_->shownBadge(); }
QRect PlannerSelectedPeopleToolbarControl::badgeGeometry() const { return stack_->badgeGeometry(); }

// Relies on anchorPressIsInside in showList(): if a press on the control counted as outside, it
// would close the list, and the click that follows would find it closed and open it again.
void PlannerSelectedPeopleToolbarControl::activated() {
  if (panel_.isOpen()) {
    hideList();
  } else {
    showList();
  }
}

void PlannerSelectedPeopleToolbarControl::showList() {
  if (panel_.isOpen() || props_.suggestions.empty() || window() == nullptr) return;
  auto content = std::make_unique<OverlayList>(OverlayList::Props{
      .suggestions = props_.suggestions, .onSuggestionRemoved = [this](const std::string& e) { removed(e); }});
  // Kept before the list is moved to the overlay host, because apply() needs it to update the rows
  // while the panel is open.
  content_ = content.get();
  content->resize(content->sizeHint());
  // The dismissal may be reported after the control has been destroyed; the guarded pointer is
  // then null and onDismiss does nothing.
  QPointer<PlannerSelectedPeopleToolbarControl> self(this);
  panel_ = UI::OverlayHost::of(*this).present(
      std::move(content), {.anchor = {.control = this, .side = UI::Placement::bottom, .gap = ZelCore::SpacingManager::defaultSpacing, .follow = true},
                           .takesFocus = true,
                           .closesOnOutsideClick = true,
                           .outsidePressPassesThrough = true,
                           // The control's own click toggles the list; "Clear attendees" closes it first.
                           .anchorPressIsInside = true,
                           .closesOnEscape = true,
                           .closesOnDeactivate = true,
                           .onDismiss = [self](UI::DismissReason reason) {
                             if (!self) return;
                             // Needed when the host closes the panel by itself, on Escape, an
                             // outside press or deactivation; hideList() has emptied the handle
                             // already. Without it the next click would go to hideList() instead
                             // of opening the list.
                             self->panel_ = {};
                             self->highlight_.set(self->isHighlighted() ? 1.0 : 0.0, UI::Transaction::none());
                             self->update();
                             // Escape gives the focus back to the control, so that the keyboard
                             // user goes on from where the list was opened. For other reasons it
                             // is not pulled back, which would take it from whatever was pressed.
                             if (reason == UI::DismissReason::escape) self->setFocus(Qt::OtherFocusReason);
                           }});
  if (content_) content_->focusFirst();
  highlight_.set(1.0, UI::Transaction::none());
  update();
}

void PlannerSelectedPeopleToolbarControl::hideList() {
  if (!panel_.isOpen()) return;
  // Dismissed through a copy, with panel_ emptied first: a call to hideList() during the dismissal
  // then returns at once, and isHighlighted() below is asked with the list closed.
  auto panel = panel_;
  panel_ = {};
  panel.dismiss();
  highlight_.set(isHighlighted() ? 1.0 : 0.0, UI::Transaction::none());
  update();
}

void PlannerSelectedPeopleToolbarControl::removed(const std::string& email) {
  if (props_.onSuggestionRemoved) props_.onSuggestionRemoved(email);
}

void PlannerSelectedPeopleToolbarControl::paintContent(QPainter& painter) {
  const double amount = highlight_.value();
  if (amount <= 0) return;
  ZelCore::Color fill = DC::borderHalf().resolved(Theme::appearanceOf(this));
  // The fill fades with the highlight: at 0.5 it has half its usual opacity, and at 0 nothing is
  // drawn. The border does not fade with it.
  fill.opacity *= amount;
  RoundedBackground{.backgroundColor = ZelCore::ThemedColor::same(fill),
                    .borderColor = DC::border(),
                    .cornerRadius = ZelCore::Radius::row}
      .paint(painter, QRectF(rect()), Theme::appearanceOf(this));
}

void PlannerSelectedPeopleToolbarControl::paintEvent(QPaintEvent* event) {
  PaintedButton::paintEvent(event);
  if (hasFocus()) {
    QPainter painter(this);
    // Painted after the base class so that it lies on top of the content, and drawn in by 1 on
    // each side to keep clear of the widget's edge, where painting is clipped.
    FocusBorder::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

void PlannerSelectedPeopleToolbarControl::keyPressEvent(QKeyEvent* event) {
  // Return without a modifier does what a click does; keys not taken here go on to PaintedButton.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    activated();
    return;
  }
  PaintedButton::keyPressEvent(event);
}

void PlannerSelectedPeopleToolbarControl::focusInEvent(QFocusEvent* event) {
  PaintedButton::focusInEvent(event);
  // paintEvent() draws the focus border from hasFocus(), so both gaining and losing the focus need
  // a repaint.
  update();
}

void PlannerSelectedPeopleToolbarControl::focusOutEvent(QFocusEvent* event) {
  PaintedButton::focusOutEvent(event);
  update();
}

void PlannerSelectedPeopleToolbarControl::hideEvent(QHideEvent* event) {
  PaintedButton::hideEvent(event);
  // The panel is presented by the overlay host and not laid out inside this control, so it is
  // closed here; otherwise it could stay open with its anchor hidden.
  hideList();
}

}  // namespace Vorna
