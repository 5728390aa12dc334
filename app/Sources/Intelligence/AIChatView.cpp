/*
 * Builds the assistant's screen as one column and keeps it in step with the chat store. What the
 * user does goes out as actions through store_->send, and changes come back through the bindings
 * set up in the constructor, where each watches one slice of state and updates its part of the
 * screen. Messages take the longest path: renderMessages keeps today's, parses them through the
 * cache in parses_ and hands rows to the keyed list, with context_ telling which rows can be left
 * alone. wasNearEnd_, shared by the scroll callback and the render methods, decides whether new
 * content pulls the view down.
 */
#include "app/Sources/Intelligence/AIChatView.hpp"

#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>

#include <algorithm>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/SegmentButton.hpp"
#include "app/Sources/Components/ZelSegmentedPicker.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Intelligence/ActivityBanner.hpp"
#include "app/Sources/Intelligence/InputBar.hpp"
#include "app/Sources/Intelligence/MemoriesTabView.hpp"
#include "app/Sources/Intelligence/MessageRow.hpp"
#include "app/Sources/Intelligence/ProposedChangesPanel.hpp"
#include "app/Sources/Intelligence/QuickActionsBar.hpp"
#include "app/Sources/Intelligence/ReviewedChangesList.hpp"
#include "app/Sources/Intelligence/TypingIndicator.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using Chat = AIChatFeature;
using ChatState = AIChatFeature::State;
using ZelCore::TextStyle;

namespace {

using ZelCore::SpacingManager;
constexpr double titleBottom = SpacingManager::medium;
constexpr double listPadding = SpacingManager::defaultPadding;
constexpr double quickActionsBottom = SpacingManager::defaultSpacing;
// The values serve as keys for status_.show, one per element that can stand under the
// conversation; renderStatus picks among them by priority.
enum Status { banner = 0, typing = 1, quickActions = 2 };

// Text without a translation falls back to the key itself, so keys are written as readable
// English.
QString chatText(const char* key) { return QString::fromStdString(LocalizedStringKey(key).localizedText().value_or(key)); }

ProposalReviewLookup lookupOf(const ChatState& s) {
  ProposalReviewLookup lookup;
  lookup.projects = s.allProjects.value();
  lookup.calendars = s.allCalendars.value();
  return lookup;
}

class ConversationContent final : public ControlWidget {
 public:
  using ControlWidget::ControlWidget;
};

}  // namespace

AIChatView::AIChatView(Props props, QWidget* parent)
    : ControlWidget(parent),
      props_(std::move(props)),
      claimed_(AIChangeProposalKeys::applyingAIChangeProposals),
      memory_(SharedKeys::aiStaticUserMemory) {
  store_.keepFirst([&] { return props_.store; });
  using namespace UI::Build;
  const double width = contentWidth();

  // The conversation: today's rows, the panels, the status element.
  auto list = std::make_unique<UI::KeyedList<Row, MessageRow>>(
      UI::ListBase::Options{.spacing = listSpacing, .alignment = UI::Alignment::leading});
  list_ = list.get();
  // Rows are made through the same rowProps that later updates use, so a new row starts with the
  // callbacks and context of the others.
  list_->makeRow = [this](const Row& row) { return new MessageRow(rowProps(row)); };  // adopted by the list
  auto content = std::make_unique<ConversationContent>();
  // A conversation shorter than the view sits at its bottom, next to the input; the leading
  // spacer's own spacing comes off the top padding.
  // Each keeps its ideal height: only the spacer takes what the view has over.
  const auto ideal = [](UI::Build::Node&& node) { return std::move(node).maxSize(UI::infinity, 0); };
  UI::Box::make(content.get(), vstack({.spacing = listSpacing, .alignment = UI::Alignment::leading}, spacer(0),
                                      ideal(control(std::unique_ptr<QWidget>(std::move(list)))), ideal(panel_.item()),
                                      ideal(reviewed_.item()), ideal(status_.item()))
                                   .padding(UI::Insets{listPadding - listSpacing, 0, listPadding, 0}));
  auto scroll = std::make_unique<UI::ScrollView>(UI::ScrollOptions{.axis = UI::Axis::vertical});
  scroll_ = scroll.get();
  scroll_->setContent(std::move(content));
  // Remembers where the reader is after each scroll. Once content has grown, the distance alone no
  // longer tells whether they were at the end before it grew.
  scroll_->scrolled = [this](const QRectF&) { wasNearEnd_ = distanceFromBottom() <= autoScrollThreshold; };

  UI::TextLeaf* title = nullptr;
  using TabPicker = ZelSegmentedPicker<Tab>;
  TabPicker* tabs = nullptr;
  // The string keys given to the items (\"chat\", \"memories\", \"notice\", \"input\") are how
  // selectTab and renderStatus find them again through box_->item, so a renamed key must change
  // there too.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = 0, .alignment = UI::Alignment::fill},
             // The title keeps its width; the switch gives way first when the text grows.
             hstack({.alignment = UI::Alignment::center},
                    text(chatText("Vorna Assistant"), {.font = customFont(TextStyle::headline, ZelCore::FontWeight::semibold)})
                        .into(title)
                        .fixedSize(),
                    spacer(),
                    control(tabs, TabPicker::Props{.selection = {[this] { return tab_; }, [this](Tab t) { selectTab(t); }},
                                                   .items = {{Tab::chat, LocalizedStringKey("Chat"), std::nullopt},
                                                             {Tab::memories, LocalizedStringKey("Memories"), std::nullopt}}}),
                    control(trash_, ZelIconButton::Props{.icon = "trash",
                                                         .title = "Delete conversation",
                                                         .action = [this] { confirmDelete(); }})
                        .fixedSize())
                 .padding(UI::Insets{0, 0, titleBottom, 0}),
             shape([this](QPainter& painter, const QRectF& rect) { painter.fillRect(rect, color(DC::border())); },
                   QSizeF(0, 1))
                 .maxSize(UI::infinity, 1),
             control(std::unique_ptr<QWidget>(std::move(scroll))).maxSize(UI::infinity, UI::infinity).key("chat"),
             control(memories_, MemoriesTabView::Props{.width = width}).maxSize(UI::infinity, UI::infinity).key("memories"),
             // In a stack of its own: a stack, unlike a bare text, can leave the layout.
             hstack({.spacing = 0, .alignment = UI::Alignment::leading},
                    text({}, {.font = customFont(TextStyle::callout), .lineLimit = 0, .wrapWidth = width}).into(notice_))
                 .key("notice"),
             control(input_, InputBar::Props{.onChange = [this](const std::string& text) { store_->send(Chat::InputChanged{text}); },
                                             .onSend = [this] { store_->send(Chat::SendTapped{}); }})
                 .maxSize(UI::infinity, 0)  // its ideal height: the field grows line by line, the list gives way
                 .key("input"))
          .padding(padding));
  setMaximumHeight(static_cast<int>(maxHeight));
  tint(*title, DC::neutral());
  tint(*notice_, DC::gray());
  notice_->setText(QString::fromStdString(std::string(Chat::notSetUpText)));
  UI::Accessibility::set(*trash_, {.label = chatText("Delete conversation"), .role = QAccessible::Button});
  tabs_ = tabs;
  // tabs_ holds the picker under a more general type; selectTab casts it back, which is valid
  // because this constructor created it as a ZelSegmentedPicker<Tab>.
  tabs_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);  // narrows, never widens
  // The switch is the first stop of Tab; Space chooses the focused segment.
  for (int index = 0; index < tabs_->count(); ++index) tabs_->segment(index)->setFocusPolicy(Qt::StrongFocus);
  UI::Accessibility::set(*tabs_, {.label = chatText("Conversation or memories"), .role = QAccessible::PageTabList});
  setAccessibleName(chatText("Vorna Assistant"));
  // The screen opens on the conversation; from here on selectTab swaps the two pages.
  box_->item("memories")->setShown(false, UI::Transaction::none());
  // Focus given to the view as a whole lands in the message field, so typing can start at once.
  setFocusProxy(input_);

  host_.bind(store_, [](const ChatState& s) { return s.thread.value().messages; },
             [this](const std::vector<AIChatMessage>& messages, const UI::Transaction& tx) { renderMessages(messages, tx); });
  host_.bind(store_, [](const ChatState& s) { return s.inputText; },
             [this](const std::string& text, const UI::Transaction& tx) {
               // The text makes a round trip: typing sends InputChanged, and the stored text comes
               // back here. This also lets the store change the field by itself, for instance to
               // empty it. The callbacks are passed again because setProps receives a complete set
               // of props.
               auto inputProps = InputBar::Props{
                   .text = text,
                   .onChange = [this](const std::string& t) { store_->send(Chat::InputChanged{t}); },
                   .onSend = [this] { store_->send(Chat::SendTapped{}); }};
               input_->setProps(std::move(inputProps), tx);
             });
  // The three values are watched together because renderStatus needs all of them to choose one
  // element and to show or hide the notice.
  host_.bind(store_,
             [](const ChatState& s) { return std::make_tuple(s.activity, s.isTyping, s.needsSetup); },
             [this](const auto&, const UI::Transaction& tx) { renderStatus(store_.state(), tx); });
  host_.bind(store_, [](const ChatState& s) { return s.pendingProposals.value().elements(); },
             [this](const std::vector<AIChangeProposal>& pending, const UI::Transaction& tx) {
               // Describes how to build a panel for when one has to appear; a panel that is
               // already up gets its new list from the setProps below instead.
               const auto make = [&] {
                 return std::make_unique<ProposedChangesPanel>(ProposedChangesPanel::Props{
                     .proposals = pending,
                     .lookup = lookupOf(store_.state()),
                     .width = contentWidth(),
                     .onAcceptAll = [this] { store_->send(Chat::AcceptAllProposals{}); },
                     .onDeclineAll = [this] { store_->send(Chat::RejectAllProposals{}); }});
               };
               panel_.show(!pending.empty(), make, tx);
               if (auto* shown = panel_.current<ProposedChangesPanel>()) {
                 shown->setProps({.proposals = pending,
                                  .lookup = lookupOf(store_.state()),
                                  .width = contentWidth(),
                                  .onAcceptAll = [this] { store_->send(Chat::AcceptAllProposals{}); },
                                  .onDeclineAll = [this] { store_->send(Chat::RejectAllProposals{}); }},
                                 tx);
               }
               // The panel brings or removes controls of its own, so the Tab chain is linked again
               // before the view follows the taller or shorter content.
               orderFocus();
               scrollToEnd(true);
             });
  host_.bind(store_, [](const ChatState& s) { return s.reviewedChanges.elements(); },
             [this](const std::vector<Chat::ReviewedChange>& changes, const UI::Transaction& tx) {
               reviewed_.show(!changes.empty(), [&] {
                 return std::make_unique<ReviewedChangesList>(ReviewedChangesList::Props{changes, contentWidth()});
               }, tx);
               if (auto* shown = reviewed_.current<ReviewedChangesList>()) shown->setProps({changes, contentWidth()}, tx);
             });
  // The ids being applied live in their own shared value, outside the chat state, so the message
  // binding does not notice them. Rendering the same messages again works because the changed
  // claimed set makes the new context differ from context_, and every row then gets fresh props.
  host_.bind(claimed_, [](const std::set<Platform::UUID>& ids) { return ids; },
             [this](const std::set<Platform::UUID>&, const UI::Transaction& tx) {
               renderMessages(store_.state().thread.value().messages, tx);
             });
  // The memories page draws on two sources, the thread's summary and the stored user memory. This
  // binding and the next each react to one and read the other's current value, so the page is
  // given both whichever changes.
  host_.bind(store_, [](const ChatState& s) { return s.thread.value().summary; },
             [this](const std::optional<std::string>& summary, const UI::Transaction& tx) {
               memories_->setProps({.summary = summary, .staticUserMemory = memory_.value(), .width = contentWidth()}, tx);
             });
  host_.bind(memory_, [](const std::string& memory) { return memory; },
             [this](const std::string& memory, const UI::Transaction& tx) {
               memories_->setProps({.summary = store_.state().thread.value().summary, .staticUserMemory = memory,
                                    .width = contentWidth()},
                                   tx);
             });
}

// The sheet is presented through the overlay host and its handlers capture this view, so it must
// not outlive it.
AIChatView::~AIChatView() { alert_.dismiss(); }

// Returns the cache entry of a message, creating it on first use. Assistant text is parsed again
// only when it differs from the text last parsed: a streamed answer growing from \"Hel\" to
// \"Hello\" is parsed anew, while finished answers keep the same parsed object. renderMessages
// relies on that identity to recognise unchanged rows. User messages get a key but no parse.
AIChatView::KeptMessage& AIChatView::kept(const AIChatMessage& message) {
  auto& entry = parses_[message.id];
  if (entry.key.empty()) entry.key = message.id.uuidString();
  if (!message.isFromUser && (!entry.parsed || entry.text != message.text)) {
    entry.text = message.text;
    entry.parsed = std::make_shared<const ParsedMessageContent>(MessageRow::parseContent(message.text));
  }
  return entry;
}

std::shared_ptr<const ParsedMessageContent> AIChatView::parsed(const AIChatMessage& message) {
  if (message.isFromUser) return nullptr;
  return kept(message).parsed;
}

void AIChatView::renderMessages(const std::vector<AIChatMessage>& messages, const UI::Transaction& tx) {
  // Measured before the rows change: a long new message would push the end out of reach and make a
  // reader at the bottom look as if they had scrolled away.
  const bool near = wasNearEnd_ || distanceFromBottom() <= autoScrollThreshold;
  const auto now = Platform::Dependency<Platform::DateKey>{}()();
  std::vector<Row> rows;
  std::vector<std::string> ids;
  std::set<Platform::UUID> shown;
  for (const auto& message : Chat::messagesOfToday(messages, now)) {
    const auto& entry = kept(message);
    ids.push_back(entry.key);
    rows.push_back({entry.key, message, message.isFromUser ? nullptr : entry.parsed});
    shown.insert(message.id);
  }
  // Drops cached parses of messages no longer on screen, such as those of a deleted conversation
  // or of the day before, so the cache stays as small as the list.
  std::erase_if(parses_, [&](const auto& entry) { return !shown.contains(entry.first); });
  const auto& state = store_.state();
  RowContext context{.allTasks = state.allTasks.value(),
                     .allEvents = state.allEvents.value(),
                     .lookup = lookupOf(state),
                     .claimed = claimed_.value(),
                     .width = contentWidth()};
  // A streamed chunk changes one message: the other rows keep their props while what every row
  // reads beside its message stays.
  const bool sameContext = context_ == context;
  // Must be stored before the list is applied, since rowProps reads context_ both for rows being
  // made and for rows being updated.
  if (!sameContext) context_ = std::move(context);
  bool newTabStops = false;
  list_->apply(rows, tx, [&](MessageRow& row, const Row& item) {
    // The parsed content is compared by pointer, which is cheap and sufficient because kept
    // replaces the object only when the text changes.
    if (sameContext && row.props().message == item.message && row.props().parsed == item.parsed) return;
    // The build count before and after setProps tells whether the row created its controls anew.
    // Only then are its children searched, and once one row has been found the rest are not
    // searched at all.
    const auto built = row.builds();
    row.setProps(rowProps(item), tx);
    if (row.builds() != built) newTabStops = newTabStops || holdsTabStop(row);
  });
  // Tab runs in reading order again when rows came, went or moved, or a row drew controls anew.
  if (newTabStops || ids != shownIds_) orderFocus();
  shownIds_ = std::move(ids);
  // Unconditional, because the question of following the end was already settled at the top from
  // the old layout.
  if (near) scrollToEnd(false);
}

// Before the first render there is no context: the row then gets only its message, width and
// callbacks, and the tasks, events, lookup and claimed ids arrive with the first update.
MessageRow::Props AIChatView::rowProps(const Row& row) {
  MessageRow::Props props{.message = row.message,
                          .parsed = row.parsed,
                          .width = context_ ? context_->width : contentWidth(),
                          .onAccept = [this](const AIChangeProposal& p) { store_->send(Chat::AcceptProposal{p}); },
                          .onReject = [this](const AIChangeProposal& p) { store_->send(Chat::RejectProposal{p}); },
                          .onChip = [this](const std::string& prompt) { store_->send(Chat::QuickPromptTapped{prompt}); }};
  if (context_) {
    props.allTasks = context_->allTasks;
    props.allEvents = context_->allEvents;
    props.lookup = context_->lookup;
    props.claimed = context_->claimed;
  }
  return props;
}

bool AIChatView::holdsTabStop(const QWidget& row) {
  const auto widgets = row.findChildren<QWidget*>();
  // Tests the Tab bit and not the whole policy: Qt::StrongFocus (11) has the bit 1 set and counts,
  // Qt::ClickFocus (2) does not.
  return std::ranges::any_of(widgets, [](const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) != 0; });
}

// Collects the controls that accept Tab, from the switch through the trash button and the
// conversation to the field and its send button, then links each to the next. It has to run again
// whenever rows, panels or the status element bring new controls.
void AIChatView::orderFocus() {
  // Rows made after the field would otherwise come after it, in the order they were made.
  std::vector<QWidget*> chain;
  const auto take = [&](QWidget* widget) {
    if (widget != nullptr && (widget->focusPolicy() & Qt::TabFocus) != 0) chain.push_back(widget);
  };
  take(tabs_);
  for (auto* segment : tabs_->findChildren<QWidget*>()) take(segment);
  take(trash_);
  if (auto* content = scroll_->content()) {
    for (auto* widget : content->findChildren<QWidget*>()) take(widget);
  }
  take(&input_->field());
  take(&input_->sendButton());
  // Qt links the order pairwise: a chain of A, B, C becomes (A, B) and then (B, C). With fewer
  // than two controls nothing is linked.
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Shows exactly one status element. Tool activity wins over typing, and typing over the quick
// actions: with an activity set and isTyping true the banner is shown, and once the activity
// clears, the typing indicator takes its place.
void AIChatView::renderStatus(const ChatState& state, const UI::Transaction& tx) {
  const int status = state.activity ? banner : state.isTyping ? typing : quickActions;
  status_.show(status, [&]() -> std::unique_ptr<QWidget> {
    switch (status) {
      // The activity can be dereferenced here because banner is chosen only when it is set.
      case banner: return std::make_unique<ActivityBanner>(ActivityBanner::Props{*state.activity});
      case typing: return std::make_unique<TypingIndicator>();
      default: {
        auto bar = std::make_unique<QuickActionsBar>(QuickActionsBar::Props{
            .onTap = [this](const std::string& prompt) { store_->send(Chat::QuickPromptTapped{prompt}); },
            .seed = props_.quickActionsSeed});
        bar->setContentsMargins(0, 0, 0, static_cast<int>(quickActionsBottom));
        bar->setFixedWidth(static_cast<int>(contentWidth()));
        return bar;
      }
    }
  }, tx);
  // When one tool follows another the status stays banner, so the new label has to reach the
  // banner already shown.
  if (auto* shown = status_.current<ActivityBanner>(); shown && state.activity) shown->setProps({*state.activity}, tx);
  box_->item("notice")->setShown(state.needsSetup, tx);
  orderFocus();
  scrollToEnd(true);
}

// How much content lies below the visible part. Content 1000 high, seen from 300 over a height of
// 500, gives 1000 - 800 = 200. Content that ends inside the view would give a negative number and
// counts as 0, that is, at the end.
double AIChatView::distanceFromBottom() const {
  const auto* content = scroll_->content();
  if (!content) return 0;
  const double end = content->height();
  const auto visible = scroll_->visibleRect();
  return std::max(0.0, end - (visible.y() + visible.height()));
}

void AIChatView::scrollToEnd(bool onlyWhenNear) {
  // Either sign of being near is enough to follow: the remembered flag covers content that has
  // just grown, the measured distance covers the present layout.
  if (onlyWhenNear && !wasNearEnd_ && distanceFromBottom() > autoScrollThreshold) return;
  if (auto* content = scroll_->content()) {
    // The content takes its new size first; otherwise the offset would come from the height it had
    // before the latest change.
    content->adjustSize();
    // The full height lies at or past the last offset that still fills the view: for content of
    // 1000 in a view of 400 that is 600, and 1000 is asked for.
    scroll_->setOffset(std::max(0.0, static_cast<double>(content->height())));
  }
  // Set by hand so that the next growth is followed as well, whether or not this move reported a
  // scroll.
  wasNearEnd_ = true;
}

// What is left between the side paddings. A view narrower than both gives 0, never a negative
// width.
double AIChatView::contentWidth() const { return std::max(0.0, props_.width - 2 * padding); }

std::vector<MessageRow*> AIChatView::rows() const {
  std::vector<MessageRow*> out;
  for (const auto& id : list_->ids()) out.push_back(list_->row(id));
  return out;
}

QWidget* AIChatView::statusElement() const { return status_.currentWidget(); }

bool AIChatView::showsSetupNotice() const { return store_.state().needsSetup; }

// tab_ is set first because the picker reads its selection from it when refreshed at the end. The
// input field belongs to the conversation and leaves with it. The chosen tab is kept in this view,
// not in the store.
void AIChatView::selectTab(Tab tab) {
  tab_ = tab;
  const auto tx = UI::Transaction::none();
  box_->item("chat")->setShown(tab == Tab::chat, tx);
  box_->item("input")->setShown(tab == Tab::chat, tx);
  box_->item("memories")->setShown(tab == Tab::memories, tx);
  static_cast<ZelSegmentedPicker<Tab>*>(tabs_)->refresh();
}

QSize AIChatView::sizeHint() const { return {ControlWidget::sizeHint().width(), static_cast<int>(maxHeight)}; }

void AIChatView::confirmDelete() {
  // A second press of the trash button while the question is open must not stack another sheet
  // over it.
  if (alert_.isOpen()) return;
  // The handler is assigned apart: g++ 12's optimiser takes the nested designated form for one
  // that leaves the handler uninitialised.
  AlertAction deleting{.title = "Delete", .style = AlertActionStyle::destructive};
  // The question goes with the click, before the conversation empties (the sheet is deleted
  // later, not under the handler).
  deleting.handler = [this] {
    alert_.dismiss();
    store_->send(Chat::DeleteThread{});
  };
  auto view = std::make_unique<AlertView>(AlertView::Props{
      .dismiss = [this] { alert_.dismiss(); },
      .title = "Delete this conversation?",
      .description = LocalizedStringKey("The messages of the conversation are removed."),
      .action = std::move(deleting),
      .onCancel = {},
      .content = std::nullopt});
  view->resize(view->sizeHint());
  alert_ = UI::OverlayHost::of(*this).presentSheet(std::move(view), {.closesOnEscape = true});
}

void AIChatView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  // Sent on every show, not just the first, so a view that was hidden and comes back reports its
  // appearance again.
  store_->send(Chat::OnAppear{});
  wasNearEnd_ = true;
  scrollToEnd(false);
}

bool AIChatView::event(QEvent* event) {
  // Each return to the program restores the assistant's memory of the thread.
  if (event->type() == QEvent::WindowActivate && isVisible()) store_->send(Chat::OnAppear{});
  return ControlWidget::event(event);
}

void AIChatView::paintEvent(QPaintEvent* event) {
  // The screen's own surface, so it reads the same in either scheme wherever it is mounted.
  QPainter(this).fillRect(rect(), color(DC::background()));
  ControlWidget::paintEvent(event);
}

void AIChatView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    emit closeRequested();
    // Accepting the event keeps Escape from travelling on to the parent widgets, which could act
    // on it a second time. Other keys go to the base class.
    event->accept();
    return;
  }
  ControlWidget::keyPressEvent(event);
}

}  // namespace Vorna
