/*
 * Checks FlowLayout's geometry and queries without any widget. One test runs a table: each case
 * sets a size delegate, calls prepare with a width and the item count of each section, then
 * compares frames and content size. The other prepares three sections and asks them by point and
 * by rectangle. Every query comes after prepare, which hands the layout its width and counts.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/UI/FlowLayout.hpp"

using namespace Platform::UI;

namespace {
// Sizes per item where they differ from the metrics.
struct Sizes final : FlowLayoutDelegate {
  std::map<IndexPath, QSizeF> sizes;
  // A path missing from the map takes the metrics' size, so a case lists only its odd items.
  QSizeF itemSize(IndexPath p, const FlowMetrics& m) override {
    auto it = sizes.find(p);
    return it != sizes.end() ? it->second : m.itemSize;
  }
};

struct LayoutCase {
  const char* name;
  FlowMetrics metrics;
  double width;
  std::vector<int> counts;
  std::map<IndexPath, QSizeF> sizes;
  std::vector<std::pair<IndexPath, QRectF>> frames;
  // One entry per section, in order; nullopt means no header frame. A section left out here would
  // go unchecked.
  std::vector<std::optional<QRectF>> headers;
  double height;
};
}  // namespace

TEST(FlowLayout, PlacesHeadersInsetsAndRows) {
  // In the wrapping case three 30-point items and two 5-point gaps take 100 of 110 points, and a
  // fourth does not fit. The spare 10 widens both gaps to 10, giving x = 0, 40 and 80. The
  // 20-point item sets the row's height, so its neighbours sit at y = 5 and the next row starts at
  // 20 + 4 = 24.
  const std::vector<LayoutCase> cases{
      {"one-column rows under a header",
       {.itemSize = {300, 36}, .headerSize = {0, 40}},
       300,
       {3},
       {},
       {{{0, 0}, {0, 40, 300, 36}}, {{0, 1}, {0, 76, 300, 36}}, {{0, 2}, {0, 112, 300, 36}}},
       {QRectF(0, 0, 300, 40)},
       148},
      {"two-column cards at 12-point spacing",
       {.itemSize = {178, 82}, .sectionInset = {8, 16, 10, 16}, .lineSpacing = 12, .interitemSpacing = 12},
       400,
       {3},
       {},
       {{{0, 0}, {16, 8, 178, 82}}, {{0, 1}, {206, 8, 178, 82}}, {{0, 2}, {16, 102, 178, 82}}},
       {std::nullopt},
       194},
      {"(0,0) headers take nothing, sections follow one another",
       {.itemSize = {100, 10}},
       100,
       {1, 1},
       {},
       {{{0, 0}, {0, 0, 100, 10}}, {{1, 0}, {0, 10, 100, 10}}},
       {std::nullopt, std::nullopt},
       20},
      {"zero-height items at zero line spacing fold to header and insets",
       {.itemSize = {300, 0}, .headerSize = {0, 30}, .sectionInset = {5, 0, 5, 0}},
       300,
       {4, 2},
       {},
       {{{0, 3}, {0, 35, 300, 0}}, {{1, 0}, {0, 75, 300, 0}}},
       {QRectF(0, 0, 300, 30), QRectF(0, 40, 300, 30)},
       80},
      {"a wrapping row spreads its spare width, the last keeps the minimum, items centred in the row",
       {.itemSize = {30, 10}, .lineSpacing = 4, .interitemSpacing = 5},
       110,
       {5},
       {{{0, 1}, {30, 20}}},
       {{{0, 0}, {0, 5, 30, 10}}, {{0, 1}, {40, 0, 30, 20}}, {{0, 2}, {80, 5, 30, 10}}, {{0, 3}, {0, 24, 30, 10}},
        {{0, 4}, {35, 24, 30, 10}}},
       {std::nullopt},
       34},
      {"an item too wide has a row of its own",
       {.itemSize = {50, 10}, .interitemSpacing = 5},
       100,
       {3},
       {{{0, 1}, {150, 20}}},
       {{{0, 0}, {0, 0, 50, 10}}, {{0, 1}, {0, 10, 150, 20}}, {{0, 2}, {0, 30, 50, 10}}},
       {std::nullopt},
       40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sizes sizes;
    sizes.sizes = c.sizes;
    FlowLayout layout(c.metrics);
    layout.delegate = &sizes;
    layout.prepare(c.width, c.counts);
    for (const auto& [path, frame] : c.frames) EXPECT_EQ(layout.itemFrame(path), frame) << path.section << "," << path.item;
    for (std::size_t s = 0; s < c.headers.size(); ++s) EXPECT_EQ(layout.headerFrame(static_cast<int>(s)), c.headers[s]);
    // The width stays the one given to prepare even where an item is wider, as the 150-point item
    // is at width 100.
    EXPECT_EQ(layout.contentSize(), QSizeF(c.width, c.height));
  }
}

TEST(FlowLayout, HitTestsAndDropProposals) {
  // Section 0: header 0-20, items 25-55 and 65-95, ends at 100; section 1 (empty): 100-130;
  // section 2: header 130-150, item 155-185, ends at 190.
  FlowLayout layout({.itemSize = {100, 30}, .headerSize = {0, 20}, .sectionInset = {5, 0, 5, 0}, .lineSpacing = 10});
  layout.prepare(100, {2, 0, 1});
  ASSERT_EQ(layout.contentSize().height(), 190);
  struct Case {
    const char* name;
    QPointF at;
    std::optional<IndexPath> item;
    IndexPath proposed;
  };
  // The two points on a row share y = 30, so only x against the centre at 50 decides between this
  // item and the next. A proposed index equal to the section's item count, as in {0, 2} and {2,
  // 1}, means its end.
  const std::vector<Case> cases{
      {"above the first section", {50, -10}, std::nullopt, {0, 0}},
      {"in a header", {50, 10}, std::nullopt, {0, 0}},
      {"on a row left of its centre", {20, 30}, IndexPath{0, 0}, {0, 0}},
      {"on a row right of its centre", {80, 30}, IndexPath{0, 0}, {0, 1}},
      {"between rows", {50, 60}, std::nullopt, {0, 1}},
      {"in the bottom inset", {50, 98}, std::nullopt, {0, 2}},
      {"an empty section", {50, 125}, std::nullopt, {1, 0}},
      {"past the end", {50, 500}, std::nullopt, {2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(layout.indexPathAt(c.at), c.item);
    EXPECT_EQ(layout.proposedDrop(c.at), (DropSpot{c.proposed, DropPosition::before}));
  }
  FlowLayout empty;
  empty.prepare(100, {});
  EXPECT_EQ(empty.proposedDrop({0, 0}), std::nullopt);

  std::vector<IndexPath> seen;
  std::vector<int> headers;
  // The rectangle spans y = 60 to 140: it misses the first item, which ends at 55, and the last,
  // which starts at 155, and cuts the headers at 100-120 and 130-150.
  layout.forEachIn(QRectF(0, 60, 100, 80), [&](IndexPath p, const QRectF&) { seen.push_back(p); },
                   [&](int s, const QRectF&) { headers.push_back(s); });
  EXPECT_EQ(seen, (std::vector<IndexPath>{{0, 1}}));
  EXPECT_EQ(headers, (std::vector<int>{1, 2}));
}
