#pragma once

// One message of the chat. The user's own is a bubble at the trailing edge, shown as written.
// An answer is plain text at the leading edge followed by what it carries, grouped by kind: each
// live proposal with its diff and Accept / Reject (or the decision), the tasks it names, the tasks
// of the sections it names, its events, and its suggested follow-ups as chips.

#include <QFont>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/AIChatMessage.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Intelligence/ParsedMessageContent.hpp"
#include "app/Sources/Intelligence/ProposalReviewRows.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/UI/Slot.hpp"

class QLabel;

namespace Vorna {

class ZelButton;

class MessageRow final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    AIChatMessage message;
    // The answer read for display (the chat keeps one per message and text); none: read here.
    std::shared_ptr<const ParsedMessageContent> parsed;
    Platform::IdentifiedArray<ZelCore::TaskDo> allTasks;
    Platform::IdentifiedArray<ZelCore::Event> allEvents;
    ProposalReviewLookup lookup;
    std::set<Platform::UUID> claimed;  // proposals being applied: their buttons wait
    double width = 456;
    std::function<void(const AIChangeProposal&)> onAccept;
    std::function<void(const AIChangeProposal&)> onReject;
    std::function<void(const std::string&)> onChip;
  };
  static constexpr double bubbleMinLeading = 48;
  static constexpr double bubbleCornerRadius = ZelCore::Radius::large;
  static constexpr double columnSpacing = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double blockSpacing = ZelCore::SpacingManager::small;

  // The assistant's answer read for display.
  static ParsedMessageContent parseContent(std::string_view text);

  explicit MessageRow(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }
  // How many times the row drew its body anew.
  std::size_t builds() const { return revision_; }
  // The parse the row shows (empty for the user's messages).
  const ParsedMessageContent& content() const { return parsed_; }
  // The shown texts, in reading order.
  QStringList shownTexts() const;
  // A text's size as this row's selectable texts measure it: taken again from the last build when
  // the same text was measured in the same font and width there (a streamed chunk changes only the
  // answer's last chunk).
  QSize textSize(const QString& text, const QFont& font, double width);
  // The same measure, always afresh: the wrapped text's bounds at `width`.
  static QSize measureText(const QString& text, const QFont& font, double width);

 private:
  std::unique_ptr<QWidget> build();
  // True when `next` draws as the shown build but for the answer's texts.
  bool differsInTextsAlone(const Props& next, const ParsedMessageContent& nextParsed) const;
  // The shown build's labels take the texts of the parse.
  void retext();
  std::unique_ptr<QLabel> selectableText(const QString& text, const QFont& font, double width);
  std::vector<std::string> sectionTaskIds() const;
  struct MeasuredText {
    QString text;
    QFont font;
    double width;
    QSize size;
  };
  Props props_;
  ParsedMessageContent parsed_;
  std::vector<MeasuredText> measured_;     // the texts of the shown build
  std::vector<MeasuredText> measuring_;    // those of the build under way
  std::vector<QPointer<QLabel>> chunkLabels_;  // the answer's texts in the shown build, in order
  std::size_t revision_ = 0;  // builds so far
  bool drawsAlike(const Props& next) const;
  Platform::UI::Slot<std::size_t> body_{*this, Platform::UI::Transition::identity()};
};

}  // namespace Vorna
