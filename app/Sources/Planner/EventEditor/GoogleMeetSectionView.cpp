/*
 * Lays out the add-conference button, a loader over its logo and the meeting link in one Box, and
 * derives their state from the stored props. The constructor and setProps both end in apply, which
 * shows, hides, disables and repaints the children. A press opens a confirmation sheet held by
 * sheet_; confirming closes it and calls the owner's callback. The section never sets
 * isAddingGoogleMeet itself, so the spinner waits for the owner to pass new props.
 */
#include "app/Sources/Planner/EventEditor/GoogleMeetSectionView.hpp"

#include <memory>
#include <utility>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/DesignSystem/VornaAsset.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;

namespace {

constexpr double meetLogoSide = 18;
// The loader stands in the logo's place while the conference is being made.
constexpr double meetLoaderSide = 18;

}  // namespace

GoogleMeetSectionView::GoogleMeetSectionView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The closure reads props_ at paint time, so the logo disappears during an add without a new
  // CustomView, while its 18 by 18 space stays for the loader.
  auto logo = ZelIconButton::CustomView{.width = meetLogoSide,
                                        .height = meetLogoSide,
                                        .paint = [this](QPainter& p, const QRectF& r, const QColor& label) {
                                          if (!props_.isAddingGoogleMeet) VornaImages("google.meet").draw(p, r, label);
                                        }};
  box_ = UI::Box::make(
      this, hstack({.spacing = 8},
                   zstack({}, control(addMeet_, ZelIconButton::Props{.alignment = ControlAlignment::bottom,
                                                                     .buttonLayout = IconButtonLayout::iconText,
                                                                     .buttonStyle = IconButtonStyle::normal,
                                                                     .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
                                                                     .systemIcon = false,
                                                                     .customView = std::move(logo),
                                                                     .title = "event_editor.add_google_meet.button",
                                                                     .action = [this] { openConfirmation(); }}),
                          control(loader_, LoaderView::Props{.size = meetLoaderSide})
                              .align(UI::Alignment::leading)
                              .padding(UI::Edges::leading, ZelCore::SpacingManager::defaultSpacing)
                              .key("loader")
                              .hidden())
                       .key("addMeet"),
                   control(link_, props_.link).maxSize(UI::infinity).align(UI::Alignment::fill)));
  // The loader lies over the button; without this it would take the clicks and hover meant for the
  // button beneath.
  loader_->setAttribute(Qt::WA_TransparentForMouseEvents);
  apply(UI::Transaction::none());
}

// The sheet's handlers capture this, so the sheet must not outlive the section.
GoogleMeetSectionView::~GoogleMeetSectionView() { sheet_.dismiss(); }

void GoogleMeetSectionView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

bool GoogleMeetSectionView::showsAddMeetButton() const { return box_->item("addMeet")->shown(); }
bool GoogleMeetSectionView::showsLoader() const { return box_->item("loader")->shown(); }

AlertView* GoogleMeetSectionView::confirmation() const {
  return sheet_.isOpen() ? qobject_cast<AlertView*>(sheet_.widget()) : nullptr;
}

void GoogleMeetSectionView::apply(const UI::Transaction& tx) {
  box_->item("addMeet")->setShown(props_.canAddGoogleMeet, tx);
  box_->item("loader")->setShown(props_.isAddingGoogleMeet, tx);
  // Starts from the button's present props so that the title, logo and action given in the
  // constructor survive; only disabled changes.
  auto button = addMeet_->props();
  button.disabled = props_.isSaving || props_.isAddingGoogleMeet;
  addMeet_->setProps(std::move(button), tx);
  // The logo's closure depends on isAddingGoogleMeet, which the button's own props do not carry,
  // so the repaint is asked for explicitly.
  addMeet_->update();
  link_->setProps(props_.link, tx);
  // An open confirmation would otherwise still offer something the new props no longer allow.
  if (!props_.canAddGoogleMeet) sheet_.dismiss();
}

void GoogleMeetSectionView::openConfirmation() {
  if (sheet_.isOpen()) return;
  const auto confirm = [this] {
    sheet_.dismiss();
    // Works on a copy of the callback, since the owner may answer by calling setProps, which
    // replaces props_ and the function stored in it.
    if (auto confirmed = props_.onAddGoogleMeetConfirmed) confirmed();
  };
  auto alert = std::make_unique<AlertView>(AlertView::Props{
      .dismiss = [this] { sheet_.dismiss(); },
      .title = "event_editor.add_google_meet.title",
      .description = LocalizedStringKey("event_editor.add_google_meet.message"),
      .action = {.title = "event_editor.add_google_meet.confirm", .style = AlertActionStyle::primary, .handler = confirm},
      .onCancel = {},
      .content = std::nullopt});
  alert->resize(alert->sizeHint());
  // The default action and the alert's own button share one handler, so both close the sheet
  // before reporting.
  sheet_ = UI::OverlayHost::of(*this).presentSheet(std::move(alert), {.closesOnEscape = true, .defaultAction = confirm});
}

}  // namespace Vorna
