/*
 * Joins a search field, a note and a scrolling list around two sources: search_, the current text,
 * and the completions of the LocationService. An edit goes through searchChanged, which restarts
 * the service and refreshes; a later answer calls refresh again through the service's callback.
 * refresh shows either the note or the rows, and builds the rows from both sources. Pressing a row
 * and submitting the field both end in choose, which reports the title to the owner and changes
 * nothing here.
 */
#include "app/Sources/Planner/EventEditor/LocationSuggestionListView.hpp"

#include <utility>

#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ZelScrollBar.hpp"
#include "app/Sources/Planner/EventEditor/LocationService.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/ScrollView.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

namespace {

constexpr int fieldLines = 3;
// The typed-text row's id: no suggestion's id (a UUID) takes this form.
constexpr const char* typedRowID = "typed";

}  // namespace

LocationSuggestionListView::LocationSuggestionListView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), search_(props_.search) {
  using namespace UI::Build;
  // Creating the service does not run the callback, so refresh is not reached before list_, note_
  // and box_ are set. The opening text is not sent as a query: a panel opened with text lists just
  // that text until it is edited.
  service_ = std::make_unique<LocationService>([this] { refresh(UI::Transaction::current()); });
  auto list = std::make_unique<UI::KeyedList<Row, PickerButton>>(UI::ListBase::Options{.spacing = 0});
  // Ownership moves to the scroll view below; this pointer stays behind for updating the rows.
  list_ = list.get();
  // The updater in refresh sets title, description and action in the same way, so a change to one
  // belongs in the other as well.
  list_->makeRow = [this](const Row& row) {
    return new PickerButton({.icon = std::nullopt,
                             .iconColor = DC::gray(),
                             .title = LocalizedStringKey(row.title),
                             .titleColor = DC::neutral(),
                             .description = row.subTitle.empty() ? std::nullopt : std::optional(LocalizedStringKey(row.subTitle)),
                             .isInsideOverlay = false,
                             .action = [this, title = row.title] { choose(title); }});
  };
  auto scroll = std::make_unique<UI::ScrollView>(
      UI::ScrollOptions{.axis = UI::Axis::vertical, .showsIndicators = true, .indicator = ZelScrollBar::look()});
  scroll->setContent(std::move(list));
  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::fill},
             control(field_, EditorTextField::Props{.clearButton = true,
                                                    .field = FieldType::location,
                                                    .focusState = &focus_,
                                                    .icon = "magnifyingglass",
                                                    .lineLimit = fieldLines,
                                                    .placeholder = "Search Location",
                                                    .sourceText = search_,
                                                    .textColor = DC::neutral(),
                                                    .onClear =
                                                        [this] {
                                                          if (auto clear = props_.onClear) clear();
                                                        },
                                                    .onChange = [this](const std::string& text) { searchChanged(text); },
                                                    .onSubmit = [this](const std::string& text) { choose(text); }}),
             vstack({.spacing = 0}, spacer(0),
                    text({}, {.font = customFont(TextStyle::body), .lineLimit = 0, .alignment = Qt::AlignCenter, .wrapWidth = 300})
                        .into(note_)
                        .padding(ZelCore::SpacingManager::defaultPadding),
                    spacer(0))
                 .key("note"),
             control(std::unique_ptr<QWidget>(std::move(scroll))).maxSize(UI::infinity, UI::infinity).key("rows"))
          .frame(std::nullopt, maxHeight)
          .maxSize(UI::infinity));
  setMaximumHeight(static_cast<int>(maxHeight));
  tint(*note_, DC::gray());
  refresh(UI::Transaction::none());
}

LocationSuggestionListView::~LocationSuggestionListView() = default;

void LocationSuggestionListView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  // Runs at each show, so a panel that was hidden takes the focus again when it returns.
  focus_.set(FieldType::location);
}

void LocationSuggestionListView::searchChanged(const std::string& text) {
  // A repeat of the same text must not restart the wait or discard an answer on its way.
  if (text == search_) return;
  // Stored before setQuery, because a blank text can clear the list and call refresh at once, and
  // refresh reads search_.
  search_ = text;
  service_->setQuery(text);
  // Still needed beside the service's callback: for other text that comes only with an answer,
  // while the typed-text row has to follow each edit immediately.
  refresh(UI::Transaction::current());
}

void LocationSuggestionListView::choose(const std::string& title) {
  // The local copy of the callback stays alive even if the owner destroys the panel during the
  // call.
  if (auto selected = props_.onLocationSelected) selected(Platform::StoreStructuredLocation{.title = title});
}

std::vector<LocationSuggestionListView::Row> LocationSuggestionListView::rows() const {
  std::vector<Row> rows;
  // Only a truly empty text gives no rows; a text of spaces still gets its typed row, although the
  // service asks nothing for it.
  if (search_.empty()) return rows;
  // Typing "Rome" gives the id "typed:Rome", so each different text counts as a different row in
  // the keyed list.
  rows.push_back({typedRowID + std::string(":") + search_, search_, ""});
  // Until a new answer arrives, these are still the suggestions for the earlier text.
  for (const auto& completion : service_->completions()) rows.push_back({completion.id, completion.title, completion.subTitle});
  return rows;
}

void LocationSuggestionListView::refresh(const UI::Transaction& tx) {
  const bool empty = search_.empty();
  note_->setText(note());
  box_->item("note")->setShown(empty, tx);
  box_->item("rows")->setShown(!empty, tx);
  list_->apply(rows(), tx, [this](PickerButton& button, const Row& row) {
    auto props = button.props();
    props.title = LocalizedStringKey(row.title);
    props.description = row.subTitle.empty() ? std::nullopt : std::optional(LocalizedStringKey(row.subTitle));
    // Each action holds its own copy of the title, so it has to be replaced together with the
    // title shown.
    props.action = [this, title = row.title] { choose(title); };
    button.setProps(std::move(props));
  });
}

QString LocationSuggestionListView::note() const {
  if (!search_.empty()) return {};
  // Availability is asked at each call, so a changed endpoint setting shows in the note at the
  // next refresh.
  return QString::fromStdString(Platform::localized(service_->isAvailable() ? "Start typing to see location suggestions"
                                                                           : "event_editor.location.suggestions_unavailable"));
}

std::vector<std::string> LocationSuggestionListView::rowTitles() const {
  std::vector<std::string> titles;
  for (const auto& row : rows()) titles.push_back(row.title);
  return titles;
}

PickerButton* LocationSuggestionListView::row(std::size_t index) const {
  // Uses the same order as the list: index 0 is the typed text, 1 the first suggestion. With an
  // empty search there are no rows, so even 0 gives null.
  const auto all = rows();
  if (index >= all.size()) return nullptr;
  return list_->row(all[index].id);
}

}  // namespace Vorna
