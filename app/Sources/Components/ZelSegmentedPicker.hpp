#pragma once

// One value out of a few, as segments sharing the width of a rounded track. A raised surface marks
// the chosen segment and glides to a newly chosen one; the hovered segment gets a faint surface.
// Clicking the chosen segment does nothing. The picker keeps only the hovered value; the chosen
// value lives with the owner (the binding).
//
//   auto* picker = new ZelSegmentedPicker<Frequency>({.selection = binding, .items = {{Frequency::daily, "Daily", "daily"}, ...}});

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/Binding.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/UI/Animated.hpp"

namespace Vorna {

class SegmentButton;

// The picker over segment positions; ZelSegmentedPicker<T> maps them to the owner's values.
class SegmentedPickerBase : public ControlWidget {
  Q_OBJECT
 public:
  struct Segment {
    LocalizedStringKey title;
    std::optional<std::string> icon;  // an image name, drawn as a tinted template
  };
  static constexpr double trackPadding = 4, spacing = 4;

  std::optional<int> chosenIndex() const;
  std::optional<int> hoveredIndex() const { return hovered_; }
  int count() const { return static_cast<int>(segments_.size()); }
  SegmentButton* segment(int index) const;
  // The chosen surface as presented (it glides under an animation).
  QRectF chosenSurface() const { return surface_.value(); }
  QRectF segmentFrame(int index) const;
  // Hover, per segment: leaving clears only when that segment is still the hovered one, so the
  // order of one segment's leave and its neighbour's enter does not matter.
  void pointerEntered(int index);
  void pointerLeft(int index);
  void choose(int index);

  QSize sizeHint() const override;

 protected:
  explicit SegmentedPickerBase(QWidget* parent);
  void setSegments(std::vector<Segment> segments, const Platform::UI::Transaction& tx);
  void selectionChanged(const Platform::UI::Transaction& tx);
  virtual std::optional<int> selectedIndex() const = 0;
  virtual void select(int index) = 0;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void textScaleChanged() override;

 private:
  friend class SegmentButton;
  void layoutSegments(const Platform::UI::Transaction& tx);
  std::vector<Segment> segments_;
  std::vector<SegmentButton*> buttons_;
  std::optional<int> hovered_;
  Platform::UI::Animated<QRectF> surface_;
};

template <class T>
class ZelSegmentedPicker final : public SegmentedPickerBase {
 public:
  struct Item {
    T value;
    LocalizedStringKey title;
    std::optional<std::string> icon;
  };
  struct Props {
    Binding<T> selection;
    std::vector<Item> items;
  };
  explicit ZelSegmentedPicker(Props props, QWidget* parent = nullptr) : SegmentedPickerBase(parent) { setProps(std::move(props), Platform::UI::Transaction::none()); }
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current()) {
    props_ = std::move(props);
    std::vector<Segment> segments;
    segments.reserve(props_.items.size());
    for (const auto& item : props_.items) segments.push_back({item.title, item.icon});
    setSegments(std::move(segments), tx);
  }
  std::optional<T> hoveredValue() const {
    const auto i = hoveredIndex();
    return i ? std::optional<T>(props_.items[static_cast<std::size_t>(*i)].value) : std::nullopt;
  }
  // The owner's selection changed elsewhere.
  void refresh() { selectionChanged(Platform::UI::Transaction::current()); }

 protected:
  std::optional<int> selectedIndex() const override {
    if (!props_.selection.get) return std::nullopt;
    const T current = props_.selection.get();
    for (std::size_t i = 0; i < props_.items.size(); ++i) {
      if (props_.items[i].value == current) return static_cast<int>(i);
    }
    return std::nullopt;
  }
  void select(int index) override {
    if (props_.selection.set) props_.selection.set(props_.items[static_cast<std::size_t>(index)].value);
  }

 private:
  Props props_;
};

}  // namespace Vorna
