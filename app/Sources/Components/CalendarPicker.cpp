/*
 * Turns the shared calendars into grouped rows and lets one be picked. sections() filters and
 * groups them, apply() flattens the groups into header and row items for the list, and a row's
 * action leads to pick(). apply() runs again after new Props, a change of the shared calendars or
 * a pick, and rebuilds the items from calendars_, props_ and selected_ each time.
 */
#include "app/Sources/Components/CalendarPicker.hpp"

#include <map>

#include "app/Sources/Components/PickerListView.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::CalendarSource;
using ZelCore::UserCalendar;

std::vector<CalendarPicker::Section> CalendarPicker::sections(const Platform::IdentifiedArray<UserCalendar>& calendars,
                                                              const std::optional<CalendarSource>& source) {
  std::vector<Section> out;
  if (!source || source->kind() == CalendarSource::Kind::appleCalendar) {
    Section local;
    for (const auto& c : calendars) {
      // Local means anything that isn't from Google. Read-only calendars are left out, and if none
      // remain the section, and with it the header, is dropped.
      if (!c.calendarSource.isGoogle() && c.canWrite()) local.calendars.push_back(c);
    }
    if (!local.calendars.empty()) out.push_back(std::move(local));
  }
  if (!source || source->isGoogle()) {
    // Accounts in ascending order of their e-mail, compared as plain text.
    std::map<std::string, std::vector<UserCalendar>> accounts;
    // An account gets its entry with its first writable calendar, so no account is empty.
    // Calendars keep their incoming order within an account, and those without an e-mail share the
    // empty key.
    for (const auto& c : calendars) {
      if (!c.calendarSource.isGoogle() || !c.canWrite()) continue;
      if (source && !(c.calendarSource == *source)) continue;
      accounts[c.calendarSource.email().value_or("")].push_back(c);
    }
    for (auto& [email, list] : accounts) out.push_back({email, std::move(list)});
  }
  return out;
}

CalendarPicker::CalendarPicker(Props props, QWidget* parent)
    : ControlWidget(parent),
      props_(std::move(props)),
      selected_(props_.selectedCalendarID),
      calendars_(SharedKeys::allCalendars) {
  using namespace UI::Build;
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::fill}, control(list_, PickerListView::Props{})));
  host_.onChange(calendars_, [](const auto& v) { return v; },
                 [this](const auto&, const auto&, const UI::Transaction& tx) { apply(tx); });
  // The first fill, without animation. It needs list_, which building the box has set.
  apply(UI::Transaction::none());
}

CalendarPicker::~CalendarPicker() = default;

void CalendarPicker::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  // The owner's value replaces a local pick, so an owner that sends Props after a pick has to
  // include the reported id, or the mark goes back.
  selected_ = props_.selectedCalendarID;
  apply(tx);
}

void CalendarPicker::apply(const UI::Transaction& tx) {
  PickerListView::Props list{.width = width,
                             .fixedHeight = height,
                             .contentPadding = {ZelCore::SpacingManager::medium, 0, ZelCore::SpacingManager::medium, 0},
                             .emptyText = QString::fromStdString(Platform::localized("No calendars"))};
  bool first = true;
  for (const Section& section : sections(calendars_.value(), props_.calendarSource)) {
    // The first header gets no extra space above it; later ones are set off from the group before
    // them.
    const double above = first ? 0 : ZelCore::SpacingManager::large;
    first = false;
    if (section.email) {
      // The prefix keeps an account's key apart from the fixed key of the local group.
      list.items.push_back({.key = "account:" + *section.email,
                            .header = PickerListView::Header{.title = QString::fromStdString(*section.email),
                                                             .style = ZelCore::TextStyle::headline,
                                                             .padding = {above, 0, ZelCore::SpacingManager::medium, 0}}});
    } else {
      list.items.push_back(
          {.key = "local",
           .header = PickerListView::Header{.title = QString::fromStdString(Platform::localized("Apple Calendar")),
                                            .style = ZelCore::TextStyle::headline,
                                            .padding = {above, ZelCore::SpacingManager::defaultSpacing, ZelCore::SpacingManager::defaultSpacing, 0}}});
    }
    for (const UserCalendar& c : section.calendars) {
      const bool selected = selected_ == c.id;
      // The action holds its own copy of the id, because c belongs to the temporary sections and
      // is gone after the loop.
      list.items.push_back({.key = c.id,
                            .row = {.buttonStyle = ZelButtonStyle::primary,
                                    .icon = "circle.fill",
                                    .iconColor = ZelCore::ThemedColor::same(ZelCore::Color::fromHex(c.color)),
                                    .title = LocalizedStringKey(c.title),
                                    .titleColor = DC::neutral(),
                                    .isSelected = selected,
                                    .isInsideOverlay = true,
                                    .autoSizing = true,
                                    .action = [this, id = c.id] { pick(id); }}});
      // When the selected id is not among the listed calendars, no row is marked and focusEntry
      // stays unset.
      if (selected) list.focusEntry = c.id;
    }
  }
  list_->setProps(std::move(list), tx);
}

void CalendarPicker::pick(const std::string& id) {
  // The mark is updated first, so it doesn't depend on the owner sending new Props. Closing comes
  // last, once the owner has been told the id.
  selected_ = id;
  apply(UI::Transaction::current());
  if (auto picked = props_.onCalendarSelection) picked(id);
  selectorDismissHandler(*this)();
}

}  // namespace Vorna
