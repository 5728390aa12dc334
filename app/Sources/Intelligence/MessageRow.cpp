/*
 * Draws one chat message and, whenever new props arrive, redoes as little of it as it can.
 * setProps tries three paths in order: keep the drawing and swap the props, give the answer's
 * existing labels new texts, or build a fresh body and show it in the slot under a raised
 * revision. The parse, the label pointers and the kept measures describe the build on screen, so
 * they change along with it. Each text is measured once and its label pinned to that size; one
 * pass collects sizes in measuring_, which then becomes measured_, the list the next pass looks
 * them up in.
 */
#include "app/Sources/Intelligence/MessageRow.hpp"

#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <cmath>

#include <algorithm>

#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/Intelligence/ActionsChips.hpp"
#include "app/Sources/Intelligence/EventsGroupedInlineView.hpp"
#include "app/Sources/Intelligence/ProposalDiffInlineView.hpp"
#include "app/Sources/Intelligence/TaskGroupsInlineView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/Text.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

namespace {


QString rowText(const std::string& key) { return QString::fromStdString(ProposalReviewRows::localized(key)); }

// A plain container for one build of the row's body.
class RowBody final : public ControlWidget {
 public:
  using ControlWidget::ControlWidget;
  using ControlWidget::tint;
  // Stored on the body rather than on the row, so the list goes away with the build it describes.
  // build fills it and retext replaces it whole; the diffs and the task and event groups add
  // nothing to it.
  QStringList texts;
};

// A label that answers the size it was measured at. A selectable label lays its text out afresh
// for each size question (Qt keeps no measure of a wrapped label's height), and the chat's stacks
// ask every row's labels several times per pass: a streamed chunk would lay out the whole thread.
class MeasuredLabel final : public QLabel {
 public:
  using QLabel::QLabel;
  // The hint is stored before setFixedSize, so a layout pass set off by the new constraint already
  // reads the new size.
  void fixSize(QSize size) {
    measured_ = size;
    setFixedSize(size);
  }
  QSize sizeHint() const override { return measured_; }
  QSize minimumSizeHint() const override { return measured_; }
  // QLabel with word wrap asks layouts to query its height for a width, and each such query lays
  // the text out. Answering false leaves only the stored hints to ask for.
  bool hasHeightForWidth() const override { return false; }

 private:
  // Invalid (-1, -1) until fixSize runs, so a label must be given its size before a layout sees
  // it; selectableText does both in one go.
  QSize measured_;
};

// A wrapped text the user can select with the mouse and copy, of its measured size. It takes no
// Tab stop: Tab runs over the row's buttons.
std::unique_ptr<QLabel> selectableLabel(const QString& text, const QFont& font) {
  // Returned as a QLabel but always a MeasuredLabel: the static_casts in selectableText and retext
  // rely on that.
  auto label = std::make_unique<MeasuredLabel>(text);
  label->setFont(font);
  // QLabel's default guesses the format and would render a text that looks like HTML; here tags
  // show as the characters they are.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  // Adding the keyboard selection flag would make Qt give the label strong focus, and with it a
  // Tab stop.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setContentsMargins(0, 0, 0, 0);
  return label;
}

// Drops line feeds only, and only at the end: "a\n\n" becomes "a", "a\n " stays as it is, and a
// text of nothing but line feeds becomes empty.
QString withoutClosingLineFeeds(QString text) {
  while (text.endsWith(QLatin1Char('\n'))) text.chop(1);  // a chunk's closing line feed draws no line
  return text;
}

}  // namespace

ParsedMessageContent MessageRow::parseContent(std::string_view text) { return ParsedMessageContent::parse(text); }

QSize MessageRow::measureText(const QString& text, const QFont& font, double width) {
  // As wide as its longest line (at most `width`) and as tall as its lines. The label's own layout
  // of the text comes out no taller (its lines are these lines), so it is not asked: it lays the
  // text out twice more in a document.
  const QRectF bounds =
      QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
  // A pixel to spare, so the label's own wrapping breaks its lines where this measure did.
  const int wide = static_cast<int>(std::min(std::ceil(width), std::ceil(bounds.width()) + 1));
  return {wide, static_cast<int>(std::ceil(bounds.height()))};
}

QSize MessageRow::textSize(const QString& text, const QFont& font, double width) {
  // The width is compared exactly, which works because an unchanged row passes on the very same
  // number. A changed font misses too, so a new text size is measured afresh.
  const auto same = [&](const MeasuredText& m) { return m.width == width && m.text == text && m.font == font; };
  const auto kept = std::ranges::find_if(measured_, same);
  const QSize size = kept != measured_.end() ? kept->size : measureText(text, font, width);
  // Recorded whether found or measured, so that a text which stays on screen is still known to the
  // pass after this one. In an answer of three chunks whose last one grows, two sizes are found
  // and one is measured.
  measuring_.push_back({text, font, width, size});
  return size;
}

MessageRow::MessageRow(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The box is made once around the slot; later builds change only what the slot holds.
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::fill}, body_.item()));
  // revision_ is still 0, which both shortcuts refuse, so this call always builds the first body.
  // props_ is passed as a copy, so setProps can move it back into the member.
  setProps(props_, UI::Transaction::none());
}

// Compares against the props and parse of the build on screen. The callbacks and the ready-made
// parse are left out, as neither alters the drawing by itself.
bool MessageRow::drawsAlike(const Props& next) const {
  // The parse is a function of the text alone, so an equal message gives an equal parse.
  if (revision_ == 0 || !(next.message == props_.message) || next.width != props_.width) return false;
  // Tasks, events, lookup and claimed proposals matter only to an answer that refers to them. A
  // plain answer, or a user's message with its empty parse, therefore stays as built when some
  // task is edited.
  const bool readsWorkspace = !parsed_.taskIds.empty() || !parsed_.eventIds.empty() || !parsed_.sectionIds.empty() ||
                              !parsed_.proposalBlocks.empty();
  return !readsWorkspace || (next.allTasks == props_.allTasks && next.allEvents == props_.allEvents &&
                             next.lookup == props_.lookup && next.claimed == props_.claimed);
}

namespace {
// Uses the same blank test as build, so entry i here belongs to chunkLabels_[i]; if the two tests
// differed, retext would write into the wrong label. The views point into `parsed` and hold only
// while it lives unchanged.
std::vector<std::string_view> shownChunks(const ParsedMessageContent& parsed) {
  std::vector<std::string_view> shown;
  for (const auto& chunk : parsed.textChunks) {
    if (!Platform::Text::trimmingWhitespaceAndNewlinesView(chunk).empty()) shown.push_back(chunk);
  }
  return shown;
}
}  // namespace

bool MessageRow::differsInTextsAlone(const Props& next, const ParsedMessageContent& nextParsed) const {
  // Only an answer's texts: what else it draws (its blocks, groups and chips) stays as built.
  if (revision_ == 0 || next.message.isFromUser || props_.message.isFromUser || next.message.id != props_.message.id ||
      next.message.origin != props_.message.origin || next.width != props_.width) {
    return false;
  }
  // A proposal block on either side forces a build, because blocks are not compared here. So does
  // another number of non-blank chunks: with two labels on screen, a third chunk has no label to
  // go to.
  if (!nextParsed.proposalBlocks.empty() || !parsed_.proposalBlocks.empty() || nextParsed.taskIds != parsed_.taskIds ||
      nextParsed.eventIds != parsed_.eventIds || nextParsed.sectionIds != parsed_.sectionIds ||
      nextParsed.actions != parsed_.actions || shownChunks(nextParsed).size() != chunkLabels_.size()) {
    return false;
  }
  const bool readsWorkspace = !parsed_.taskIds.empty() || !parsed_.eventIds.empty() || !parsed_.sectionIds.empty();
  if (readsWorkspace && !(next.allTasks == props_.allTasks && next.allEvents == props_.allEvents &&
                          next.lookup == props_.lookup && next.claimed == props_.claimed)) {
    return false;
  }
  // retext dereferences these pointers unchecked, so a label destroyed meanwhile has to be caught
  // here. An answer with no labels passes.
  return std::ranges::all_of(chunkLabels_, [](const QPointer<QLabel>& label) { return !label.isNull(); });
}

// Runs only after differsInTextsAlone said yes and setProps stored the new props and parse: it
// reads both members, and it indexes the labels by chunk without a bounds check.
void MessageRow::retext() {
  // The labels of the build shown take the new texts; a kept text keeps its measure.
  auto* body = body_.current<RowBody>();
  const auto chunks = shownChunks(parsed_);
  const QFont font = customFont(TextStyle::body);
  // Must list the same texts in the same order as build does: the follow-up heading, the chunks,
  // then the action labels. Proposal texts cannot occur on this path.
  QStringList texts;
  if (props_.message.origin == MessageOrigin::followUp) texts << rowText("Follow\u2011up");
  measuring_.clear();
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const auto chunk = QString::fromUtf8(chunks[i].data(), static_cast<qsizetype>(chunks[i].size()));
    const auto shown = withoutClosingLineFeeds(chunk);
    auto& label = static_cast<MeasuredLabel&>(*chunkLabels_[i]);
    const QSize size = textSize(shown, font, props_.width);
    // Both setters are skipped when nothing changed, since either one makes Qt do layout work.
    // When only the last chunk grows, only the last label is touched.
    if (label.text() != shown) label.setText(shown);
    if (label.sizeHint() != size) label.fixSize(size);
    texts << chunk;
  }
  // Swapped at the end because textSize searches measured_ throughout the loop. Texts no longer
  // shown drop out here, so the list stays as short as one build.
  measured_ = std::exchange(measuring_, {});
  for (const auto& action : parsed_.actions) texts << QString::fromStdString(action.label);
  if (body != nullptr) body->texts = std::move(texts);
}

void MessageRow::setProps(Props props, const UI::Transaction& tx) {
  // A streamed chunk hands every row its props again: only a row whose drawing changes is built
  // anew (the callbacks are read from the props when they run).
  if (drawsAlike(props)) {
    props_ = std::move(props);
    return;
  }
  std::optional<ParsedMessageContent> parsed;
  // Has to happen while `props` is still whole, before it is moved. A user's message leaves the
  // optional empty, which rules out the text-only path and later resets parsed_ to an empty parse.
  if (!props.message.isFromUser) parsed = props.parsed ? *props.parsed : parseContent(props.message.text);
  // A streamed chunk grows the answer's text alone: its labels take it, and nothing is built.
  if (parsed && differsInTextsAlone(props, *parsed)) {
    props_ = std::move(props);
    parsed_ = std::move(*parsed);
    retext();
    return;
  }
  props_ = std::move(props);
  parsed_ = parsed ? std::move(*parsed) : ParsedMessageContent{};
  // build appends to both lists, so they start empty. measured_ is kept until the build is done,
  // so that texts carried over find their old size.
  chunkLabels_.clear();
  measuring_.clear();
  body_.show(++revision_, [this] { return build(); }, tx);
  measured_ = std::exchange(measuring_, {});
  // Needed only after a build, as both shorter paths require an equal width.
  setFixedWidth(static_cast<int>(props_.width));
  updateGeometry();
}

// The ids come in the order of allTasks, not of the named sections, and a section named twice adds
// its tasks once. With sections B and A and tasks t1 in A, t2 in C and t3 in B, the result is t1,
// t3.
std::vector<std::string> MessageRow::sectionTaskIds() const {
  std::vector<std::string> ids;
  if (parsed_.sectionIds.empty()) return ids;
  const std::set<std::string> sections(parsed_.sectionIds.begin(), parsed_.sectionIds.end());
  for (const auto& task : props_.allTasks) {
    if (sections.contains(task.sectionID)) ids.push_back(task.id);
  }
  return ids;
}

QStringList MessageRow::shownTexts() const {
  const auto* body = body_.current<RowBody>();
  return body ? body->texts : QStringList{};
}

// The closing line feeds go before measuring, so that the size and the label's text agree;
// otherwise the label would be taller by an empty line.
std::unique_ptr<QLabel> MessageRow::selectableText(const QString& text, const QFont& font, double width) {
  const auto shown = withoutClosingLineFeeds(text);
  auto label = selectableLabel(shown, font);
  static_cast<MeasuredLabel&>(*label).fixSize(textSize(shown, font, width));
  return label;
}

// Reads props_ and parsed_, which setProps has already replaced, and fills chunkLabels_ and,
// through textSize, measuring_ as it goes.
std::unique_ptr<QWidget> MessageRow::build() {
  using namespace UI::Build;
  auto body = std::make_unique<RowBody>();
  // Stays valid after `body` is returned, since only the owning pointer moves; the bubble's
  // painter keeps using it.
  auto* owner = body.get();
  const double width = props_.width;

  if (props_.message.isFromUser) {
    // At 456 wide, 456 - 48 = 408 remains before the padding on both sides comes off. The floor
    // keeps a very narrow row usable: a width of 80 leaves at most 32, so 40 is taken.
    const double wrap = std::max(40.0, width - bubbleMinLeading - 2 * ZelCore::SpacingManager::medium);
    auto bubbleText = selectableText(QString::fromStdString(props_.message.text), customFont(TextStyle::body), wrap);
    QPalette white = bubbleText->palette();
    // WindowText is the role a QLabel draws its text in; starting from the label's own palette
    // leaves the other roles alone.
    white.setColor(QPalette::WindowText, Qt::white);
    bubbleText->setPalette(white);
    UI::Box::make(owner, hstack({.spacing = 0, .alignment = UI::Alignment::center}, spacer(bubbleMinLeading),
                                control(std::unique_ptr<QWidget>(std::move(bubbleText)))
                                    .padding(UI::Insets{ZelCore::SpacingManager::small, ZelCore::SpacingManager::medium,
                                                        ZelCore::SpacingManager::small, ZelCore::SpacingManager::medium})
                                    .background([owner](QPainter& painter, const QRectF& rect) {
                                      // Colours are resolved against the appearance at each paint,
                                      // so a change of appearance needs a repaint and no build.
                                      RoundedBackground{.backgroundColor = DC::customAccent(),
                                                        .borderColor = DC::border(),
                                                        .cornerRadius = bubbleCornerRadius}
                                          .paint(painter, rect, Theme::appearanceOf(owner));
                                    })));
    owner->texts << QString::fromStdString(props_.message.text);
    return body;
  }

  std::vector<Node> column;
  if (props_.message.origin == MessageOrigin::followUp) {
    UI::TextLeaf* label = nullptr;
    // U+2011 is a hyphen that allows no line break after it. retext looks up the same key and has
    // to keep the same character.
    column.push_back(text(rowText("Follow\u2011up"), {.font = customFont(TextStyle::footnote, ZelCore::FontWeight::semibold)})
                         .into(label));
    owner->tint(*label, DC::gray());
    owner->texts << rowText("Follow\u2011up");
  }
  for (const auto& chunk : parsed_.textChunks) {
    if (Platform::Text::trimmingWhitespaceAndNewlinesView(chunk).empty()) continue;
    auto leaf = selectableText(QString::fromStdString(chunk), customFont(TextStyle::body), width);
    owner->tint(*leaf, DC::neutral());
    // Taken before the move below empties `leaf`. The QPointer owns nothing and turns null when
    // the label is destroyed.
    chunkLabels_.emplace_back(leaf.get());
    column.push_back(control(std::unique_ptr<QWidget>(std::move(leaf))));
    owner->texts << QString::fromStdString(chunk);
  }
  // Only the blocks their tool wrote can be decided; any other block shows nothing.
  std::vector<Node> blocks;
  for (const auto& block : parsed_.proposalBlocks) {
    if (props_.message.id != block.id || !block.proposal.hasRecordsOfItsKind()) continue;
    const auto& proposal = block.proposal;
    ProposalDiffInlineView* diff = nullptr;
    blocks.push_back(control(diff, ProposalDiffInlineView::Props{.proposal = proposal, .lookup = props_.lookup, .width = width}));
    const auto title = ProposalDiffInlineView::titleOf(proposal);
    if (proposal.status == ProposalStatus::pending) {
      ZelButton* accept = nullptr;
      ZelButton* reject = nullptr;
      // Each button's action holds its own copy of the proposal, because parsed_ may be replaced
      // while the button lives. The callback is looked up in props_ at the click, and an unset one
      // makes the click do nothing.
      blocks.push_back(hstack({.alignment = UI::Alignment::center},
                              control(accept, ZelButton::Props{.text = ProposalReviewRows::localized("Accept"),
                                                               .style = ZelButtonStyle::primary,
                                                               .action = [this, proposal] {
                                                                 if (props_.onAccept) props_.onAccept(proposal);
                                                               }}),
                              control(reject, ZelButton::Props{.text = ProposalReviewRows::localized("Reject"),
                                                               .style = ZelButtonStyle::secondary,
                                                               .action = [this, proposal] {
                                                                 if (props_.onReject) props_.onReject(proposal);
                                                               }}),
                              spacer(0)));
      // Both buttons stay disabled while the id is in `claimed`. A change of that set fails both
      // shortcuts for an answer with proposal blocks, so the next build sets them anew.
      const bool waiting = props_.claimed.contains(proposal.id);
      accept->setEnabled(!waiting);
      reject->setEnabled(!waiting);
      // The title is part of the spoken label because several pending proposals would otherwise
      // all read just "Accept".
      UI::Accessibility::set(*accept, {.label = rowText("Accept change: ") + QString::fromStdString(title),
                                       .role = QAccessible::Button});
      UI::Accessibility::set(*reject, {.label = rowText("Reject change: ") + QString::fromStdString(title),
                                       .role = QAccessible::Button});
      owner->texts << rowText("Accept") << rowText("Reject");
    } else {
      // Any status other than pending and accepted is shown as rejected.
      const bool accepted = proposal.status == ProposalStatus::accepted;
      const auto line = rowText(accepted ? "Change accepted" : "Change rejected");
      UI::TextLeaf* leaf = nullptr;
      UI::SymbolLeaf* seal = nullptr;
      blocks.push_back(hstack({.alignment = UI::Alignment::center},
                              symbol(accepted ? "checkmark.seal.fill" : "xmark.seal.fill").into(seal),
                              text(line, {.font = customFont(TextStyle::footnote)}).into(leaf), spacer(0)));
      owner->tint(*leaf, accepted ? DC::green() : DC::red());
      owner->tint(*seal, accepted ? DC::green() : DC::red());
      owner->texts << line;
    }
  }
  if (!blocks.empty()) {
    column.push_back(stack(UI::StackLayout::Kind::vertical, {.spacing = blockSpacing, .alignment = UI::Alignment::leading},
                           std::move(blocks)));
  }
  if (!parsed_.taskIds.empty()) {
    column.push_back(control(std::make_unique<TaskGroupsInlineView>(
        TaskGroupsInlineView::Props{parsed_.taskIds, props_.allTasks, props_.lookup.projects})));
  }
  // Sections without tasks give no group. A task added to one later still appears, since naming a
  // section makes the row depend on allTasks.
  if (const auto ids = sectionTaskIds(); !ids.empty()) {
    column.push_back(control(
        std::make_unique<TaskGroupsInlineView>(TaskGroupsInlineView::Props{ids, props_.allTasks, props_.lookup.projects})));
  }
  if (!parsed_.eventIds.empty()) {
    column.push_back(control(std::make_unique<EventsGroupedInlineView>(EventsGroupedInlineView::Props{
        parsed_.eventIds, props_.allEvents, props_.lookup.calendars, width})));
  }
  if (!parsed_.actions.empty()) {
    column.push_back(control(std::make_unique<ActionsChips>(ActionsChips::Props{
                                 parsed_.actions,
                                 [this](const std::string& prompt) {
                                   if (props_.onChip) props_.onChip(prompt);
                                 }}))
                         .maxSize(width));
    for (const auto& action : parsed_.actions) owner->texts << QString::fromStdString(action.label);
  }
  // Takes up spare height at the bottom, so the entries above keep together at the top.
  column.push_back(spacer(0));
  UI::Box::make(owner, stack(UI::StackLayout::Kind::vertical, {.spacing = columnSpacing, .alignment = UI::Alignment::fill},
                             std::move(column)));
  return body;
}

}  // namespace Vorna
