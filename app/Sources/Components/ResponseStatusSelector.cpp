/*
 * Turns the offered answers into picker rows and hands them to a PickerListView, which shows them.
 * The constructor creates the list without rows and fills it through apply, the same path setProps
 * takes, so the rows are built afresh from the props each time. A tap on a row passes its answer
 * to the owner's callback and changes nothing here; the mark moves once the owner sends new props.
 */
#include "app/Sources/Components/ResponseStatusSelector.hpp"

#include "app/Sources/Components/PickerListView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::ResponseStatus;

namespace {
constexpr double statusListMaxHeight = 240;

struct Answer {
  const char* title;
  const char* icon;
  ZelCore::ThemedColor (*tint)();
};

// The default branch covers accepted and would also give "Yes" for a status such as none, but
// apply only passes in the offered ones.
Answer answer(ResponseStatus status) {
  switch (status) {
    case ResponseStatus::declined: return {"No", "xmark.circle.fill", &DC::red};
    case ResponseStatus::tentative: return {"Maybe", "questionmark.circle.fill", &DC::yellow};
    default: return {"Yes", "checkmark.circle.fill", &DC::green};
  }
}
}  // namespace

ResponseStatusSelector::ResponseStatusSelector(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // This has to come before apply, which uses list_ to set the rows.
  UI::Box::make(this, control(list_, PickerListView::Props{.width = width, .maxHeight = statusListMaxHeight}));
  apply(UI::Transaction::none());
}

ResponseStatusSelector::~ResponseStatusSelector() = default;

void ResponseStatusSelector::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void ResponseStatusSelector::apply(const UI::Transaction& tx) {
  PickerListView::Props list{.width = width, .maxHeight = statusListMaxHeight};
  for (const ResponseStatus status : offered) {
    const Answer a = answer(status);
    // The raw value serves as the row's key, and row() searches by the same string, so both must
    // change together.
    list.items.push_back({.key = std::string(ZelCore::rawValue(status)),
                          .row = {.buttonStyle = ZelButtonStyle::primary,
                                  .icon = std::string(a.icon),
                                  .iconColor = a.tint(),
                                  .title = a.title,
                                  .titleColor = DC::neutral(),
                                  .isSelected = props_.selectedStatus == status,
                                  .multiSelect = false,
                                  .isInsideOverlay = true,
                                  .autoSizing = true,
                                  .action = [this, status] {
                                    // The callback is copied before the call, so it stays alive
                                    // even if the owner answers by replacing props_ through
                                    // setProps.
                                    if (auto change = props_.onStatusChange) change(status);
                                  }}});
  }
  list_->setProps(std::move(list), tx);
}

PickerButton* ResponseStatusSelector::row(ResponseStatus status) const { return list_->row(std::string(ZelCore::rawValue(status))); }

}  // namespace Vorna
