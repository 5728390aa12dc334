#pragma once

// The assistant's screen in the tray: a title row with the Chat | Memories switch and the
// delete button, today's conversation ending in the proposal panels and one status element (the
// activity banner, the typing indicator or the quick actions), the not-set-up notice when no key
// is stored, and the input bar. It keeps to the end of the conversation while the user is near
// it; a user reading back is not pulled down by a streaming answer.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "app/Sources/Intelligence/MessageRow.hpp"
#include "app/Sources/Intelligence/ParsedMessageContent.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/KeyedList.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/Slot.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
class ScrollView;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class InputBar;
class SegmentedPickerBase;
class ZelIconButton;

class AIChatView final : public ControlWidget {
  Q_OBJECT
 public:
  enum class Tab { chat, memories };
  struct Props {
    Platform::Store<AIChatFeature> store;
    // The screen's whole width; its content is inset from it by `padding` on every side.
    double width = 464;
    std::optional<std::uint64_t> quickActionsSeed;  // tests draw a known set of quick actions
  };
  static constexpr double maxHeight = 600;
  static constexpr double padding = ZelCore::SpacingManager::medium;
  static constexpr double autoScrollThreshold = 240;
  static constexpr double listSpacing = ZelCore::SpacingManager::medium;

  // One row of the list: a message of today and its parse.
  struct Row {
    std::string id;
    AIChatMessage message;
    std::shared_ptr<const ParsedMessageContent> parsed;
    bool operator==(const Row& other) const { return message == other.message; }
  };

  explicit AIChatView(Props props, QWidget* parent = nullptr);
  ~AIChatView() override;
  // The conversation takes the room it is given, as a list does: the chat asks for its full height,
  // which the tray's card caps at the window's.
  QSize sizeHint() const override;

  Tab selectedTab() const { return tab_; }
  void selectTab(Tab tab);
  InputBar& inputBar() const { return *input_; }
  Platform::UI::ScrollView& conversation() const { return *scroll_; }
  std::vector<MessageRow*> rows() const;
  QWidget* statusElement() const;
  bool showsSetupNotice() const;
  // How far the end of the list is below the visible part, in points.
  double distanceFromBottom() const;
  // The parse of a message, kept while its text stays.
  std::shared_ptr<const ParsedMessageContent> parsed(const AIChatMessage& message);

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 signals:
  // Escape while the chat holds the focus.
  void closeRequested();

 private:
  void renderMessages(const std::vector<AIChatMessage>& messages, const Platform::UI::Transaction& tx);
  void renderStatus(const AIChatFeature::State& state, const Platform::UI::Transaction& tx);
  void scrollToEnd(bool onlyWhenNear);
  void confirmDelete();
  double contentWidth() const;
  // Tab runs in reading order: the switch, the trash, the conversation's controls, the field, Send.
  void orderFocus();
  static bool holdsTabStop(const QWidget& row);
  // What every row reads beside its message, as last handed to the rows.
  struct RowContext {
    Platform::IdentifiedArray<ZelCore::TaskDo> allTasks;
    Platform::IdentifiedArray<ZelCore::Event> allEvents;
    ProposalReviewLookup lookup;
    std::set<Platform::UUID> claimed;
    double width = 0;
    bool operator==(const RowContext&) const = default;
  };
  MessageRow::Props rowProps(const Row& row);

  Platform::UI::StoreRef<AIChatFeature> store_;
  Props props_;
  Tab tab_ = Tab::chat;
  // A shown message's row key and, for an answer, its parse with the text it was read from.
  struct KeptMessage {
    std::string key;
    std::string text;
    std::shared_ptr<const ParsedMessageContent> parsed;
  };
  KeptMessage& kept(const AIChatMessage& message);
  std::map<Platform::UUID, KeptMessage> parses_;
  std::vector<std::string> shownIds_;  // the rows' keys as last listed
  std::optional<RowContext> context_;
  Platform::UI::ScrollView* scroll_ = nullptr;
  Platform::UI::KeyedList<Row, MessageRow>* list_ = nullptr;
  Platform::UI::TextLeaf* notice_ = nullptr;
  InputBar* input_ = nullptr;
  SegmentedPickerBase* tabs_ = nullptr;
  ZelIconButton* trash_ = nullptr;
  bool wasNearEnd_ = true;
  Platform::UI::Box* box_ = nullptr;
  class MemoriesTabView* memories_ = nullptr;
  Platform::UI::SheetHandle alert_;
  Platform::UI::Slot<int> status_{*this, Platform::UI::Transition::identity()};
  Platform::UI::Slot<bool> panel_{*this, Platform::UI::Transition::identity()};
  Platform::UI::Slot<bool> reviewed_{*this, Platform::UI::Transition::identity()};
  Platform::Shared<std::set<Platform::UUID>> claimed_;
  Platform::Shared<std::string> memory_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
