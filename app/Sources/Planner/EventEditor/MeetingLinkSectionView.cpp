/*
 * Shows the event's meeting link as either a row or a text field, and carries out what their
 * buttons ask. Each change of props goes through apply, which works out the content, builds a key
 * from it and lets the slot keep or replace its child. The children hold no callbacks of the form:
 * they call back into the owning view, whose methods read props_ at that moment. So a kept child
 * still reaches the newest link and callbacks.
 */
#include "app/Sources/Planner/EventEditor/MeetingLinkSectionView.hpp"

#include <QClipboard>
#include <QGuiApplication>

#include <memory>
#include <utility>

#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/GoogleAccountManager/OpenLink.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/VornaAsset.hpp"
#include "app/Sources/Planner/EventEditor/EditorPillButton.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/UI/Box.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {

constexpr double linkIconSide = 14;
constexpr double iconLeading = 8;
constexpr double textSpacing = 2;
constexpr double actionSpacing = 6;

// The settings shared by the row's icon buttons, which differ only in icon, title and action.
ZelIconButton::Props actionButton(const char* icon, const char* title, std::function<void()> action) {
  return {.alignment = ControlAlignment::bottom,
          .buttonLayout = IconButtonLayout::iconOnly,
          .buttonStyle = IconButtonStyle::normal,
          .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
          .icon = icon,
          .title = title,
          .action = std::move(action)};
}

// The row of a recognised service's link.
class LinkRow final : public ControlWidget {
 public:
  // Reads info and content only while it is built and has no way to be updated. Whatever it shows
  // must therefore be covered by the key in apply, or the row would go stale.
  LinkRow(const MeetingLinkDisplayInfo& info, const MeetingLinkSectionContent& content,
          const MeetingLinkSectionView& owner) {
    using namespace UI::Build;
    UI::TextLeaf* name = nullptr;
    UI::TextLeaf* secondary = nullptr;
    std::vector<Node> actions;
    // One variable serves both icon buttons, because the row never needs the pointers after
    // handing them to control().
    ZelIconButton* button = nullptr;
    if (content.showsCopy) actions.push_back(control(button, actionButton("link", "Copy", [&owner] { owner.copyLink(); })));
    actions.push_back(control(button, actionButton("xmark", "Remove", [&owner] { owner.removeLink(); })));
    std::vector<Node> items;
    // Copied for the painting below, which runs long after the constructor, when the owner's props
    // and the info in them may have been replaced.
    const std::string icon = info.iconName;
    items.push_back(shape([this, icon](QPainter& p, const QRectF& r) { VornaImages(icon).draw(p, r, color(DC::neutral())); },
                              QSizeF(linkIconSide, linkIconSide))
                        .frame(linkIconSide, linkIconSide)
                        .padding(UI::Edges::leading, iconLeading));
    // An identifier gets one line, while a whole link may take two and wraps at wrapWidth.
    items.push_back(vstack({.spacing = textSpacing, .alignment = UI::Alignment::leading},
                           text(QString::fromStdString(info.providerName),
                                {.font = customFont(TextStyle::callout, FontWeight::medium), .lineLimit = 1})
                               .into(name),
                           text(QString::fromStdString(info.secondaryText),
                                {.font = customFont(TextStyle::subheadline), .lineLimit = info.showsFullLink ? 2 : 1,
                                 .wrapWidth = info.showsFullLink ? std::optional<double>(wrapWidth) : std::nullopt})
                               .into(secondary))
                        .priority(-1));
    items.push_back(spacer(ZelCore::SpacingManager::medium));
    items.push_back(stack(UI::StackLayout::Kind::horizontal, {.spacing = actionSpacing}, std::move(actions)));
    if (content.showsJoin) {
      EditorPillButton* join = nullptr;
      items.push_back(control(join, EditorPillButton::Props{.title = "Join", .action = [&owner] { owner.openLink(); }}));
    }
    UI::Box::make(this, stack(UI::StackLayout::Kind::horizontal, {.spacing = ZelCore::SpacingManager::medium}, std::move(items)));
    // The two leaf pointers start as null and are filled through into(), so they are used only
    // after the box has been made.
    tint(*name, DC::neutral());
    tint(*secondary, DC::gray());
    secondary->setText(QString::fromStdString(info.secondaryText));
    setAccessibleName(QString::fromStdString(info.providerName + ", " + info.secondaryText));
  }

  static constexpr double wrapWidth = 220;
};

// The field of any other link, with Join for a web link.
class LinkField final : public ControlWidget {
 public:
  // The field's text is taken from the link once, here; with no link it starts empty. Clearing the
  // field is reported as removing the link, not as submitting an empty text.
  LinkField(const MeetingLinkSectionView::Props& props, const MeetingLinkSectionContent& content,
            const MeetingLinkSectionView& owner) {
    using namespace UI::Build;
    EditorTextField* field = nullptr;
    std::vector<Node> items;
    items.push_back(control(field, EditorTextField::Props{.clearButton = true,
                                                          .field = FieldType::link,
                                                          .focusState = props.focusState,
                                                          .icon = "link",
                                                          .lineLimit = 1,
                                                          .placeholder = "Link",
                                                          .sourceText = props.url.value_or(""),
                                                          .textColor = DC::neutral(),
                                                          .onClear = [&owner] { owner.removeLink(); },
                                                          .onSubmit = [&owner](const std::string& text) { owner.submitLink(text); }})
                        .maxSize(UI::infinity)
                        .align(UI::Alignment::fill));
    if (content.showsJoin) {
      EditorPillButton* join = nullptr;
      items.push_back(control(join, EditorPillButton::Props{.title = "Join", .action = [&owner] { owner.openLink(); }}));
    }
    UI::Box::make(this, stack(UI::StackLayout::Kind::horizontal, {}, std::move(items)));
  }
};

}  // namespace

// The slot gets its place in the box first, then apply fills it without animation. As the slot has
// no child yet, this first apply counts as a change and runs onAppear from inside the constructor,
// so the callback must not expect the caller to hold the finished view.
MeetingLinkSectionView::MeetingLinkSectionView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  UI::Box::make(this, vstack({.spacing = 0}, slot_.item().maxSize(UI::infinity).align(UI::Alignment::fill)));
  apply(UI::Transaction::none());
}

MeetingLinkSectionView::~MeetingLinkSectionView() = default;

// The props are replaced before apply runs, since apply and the child it may build read them from
// props_.
void MeetingLinkSectionView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void MeetingLinkSectionView::apply(const UI::Transaction& tx) {
  content_ = MeetingLinkSectionContent::make(props_.url, props_.info, props_.isMeetLinkPending);
  const bool row = content_.form == MeetingLinkSectionContent::Form::row;
  // A new link or form makes the child afresh; the same one keeps it (and the field its typing).
  std::string key = row ? "row|" : "field|";
  // The key holds all that decides the child's look. A pending link u with the second line t gives
  // "row|u|pending|t", and once the conference exists "pending" turns into "live", so a new row
  // with its Copy button is made. The field's key is only its link, so other new props leave the
  // typing alone.
  key += props_.url.value_or("");
  if (row) key += props_.isMeetLinkPending ? "|pending" : "|live";
  // The info can be read without a check because the row form is chosen only when it is present.
  if (row) key += "|" + props_.info->secondaryText;
  // Compared before show, which puts the new key in place of the old one.
  const bool changed = !slot_.id() || *slot_.id() != key;
  slot_.show(
      key,
      [this, row]() -> std::unique_ptr<QWidget> {
        if (row) return std::make_unique<LinkRow>(*props_.info, content_, *this);
        return std::make_unique<LinkField>(props_, content_, *this);
      },
      tx);
  // Runs last, with the new child already in the slot, and not when the same child is kept.
  if (changed && props_.onAppear) props_.onAppear();
}

void MeetingLinkSectionView::copyLink() const {
  if (!props_.url) return;
  QGuiApplication::clipboard()->setText(QString::fromStdString(*props_.url), QClipboard::Clipboard);
}

void MeetingLinkSectionView::removeLink() const {
  // The callback is copied before the call: if it leads to setProps, props_ is replaced while it
  // runs, and the copy keeps it alive. submitLink does the same.
  if (auto remove = props_.onRemove) remove();
}

void MeetingLinkSectionView::submitLink(const std::string& text) const {
  if (auto submit = props_.onSubmit) submit(text);
}

void MeetingLinkSectionView::openLink() const {
  // Checked again here although Join is shown only for a web link, because this method is public
  // and can be called without the button.
  if (!props_.url || !MeetingLinkSectionContent::isWebLink(*props_.url)) return;
  // No browser took the link (none installed, or the desktop refused it): say so, never fail silently.
  openLinkOrSayWhy(*props_.url);
}

}  // namespace Vorna
