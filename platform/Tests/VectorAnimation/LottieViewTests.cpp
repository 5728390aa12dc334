/*
 * Checks how LottieView reads, times, scales and draws an animation, using a small document built
 * in memory so that no fixture is read from disk. A global test environment creates the
 * QApplication before the tests run and destroys it after them, since a widget cannot be
 * constructed without one. The tests hand the text from one builder, optionally with an assets
 * list spliced in, either to a view or to its static asset filter.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "platform/Base/Json.hpp"
#include "platform/VectorAnimation/LottieView.hpp"

using Platform::UI::LottieView;

namespace {

class ApplicationEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  // QApplication keeps referring to argc and argv for as long as it lives, so they are members
  // here rather than locals of SetUp().
  int argc_ = 1;
  char name_[8] = "lottie";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};
// Registered during static initialisation, before the tests run; googletest takes ownership, so
// nothing here deletes it.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// A 40 by 20 animation of one filled square, 10 frames at 10 per second.
std::string square(const std::string& assets = "[]") {
  return R"({"v":"5.7.0","fr":10,"ip":0,"op":10,"w":40,"h":20,"nm":"t","ddd":0,"assets":)" + assets +
         R"(,"layers":[{"ddd":0,"ind":1,"ty":4,"nm":"s","sr":1,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},)"
         R"("p":{"a":0,"k":[20,10,0]},"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},"ao":0,)"
         R"("shapes":[{"ty":"gr","it":[{"ty":"rc","d":1,"p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[10,10]},"r":{"a":0,"k":0}},)"
         R"({"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100},"r":1},)"
         R"({"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}}]}],)"
         R"("ip":0,"op":10,"st":0,"bm":0}]})";
}

TEST(LottieView, PlaysLoopingFramesFittedAndCentred) {
  LottieView view(square(), "square");
  ASSERT_TRUE(view.isValid());
  EXPECT_EQ(view.totalFrames(), 10U);
  EXPECT_DOUBLE_EQ(view.frameRate(), 10);
  EXPECT_EQ(view.frameAt(0), 0U);
  // 0.55 s at 10 frames per second is 5.5, and the fraction is dropped.
  EXPECT_EQ(view.frameAt(0.55), 5U);
  // 1.25 s is frame 12.5, and 12 modulo 10 frames is 2.
  EXPECT_EQ(view.frameAt(1.25), 2U);  // looped
  view.resize(100, 100);
  // The scale is the smaller of 100/40 and 100/20, so 2.5; the height becomes 50 and the 50 left
  // over is split into 25 above and below.
  EXPECT_EQ(view.contentRect(), QRectF(0, 25, 100, 50));  // 40x20 fitted into 100x100
  const QImage frame = view.render(0, {40, 20});
  // The 10 by 10 square is centred on (20, 10), so it covers x 15 to 25 and y 5 to 15.
  EXPECT_EQ(qRed(frame.pixel(20, 10)), 255);    // the square in the middle
  EXPECT_EQ(qAlpha(frame.pixel(2, 2)), 0);       // nothing at the corner
}

TEST(LottieView, UnreadableTextLeavesTheViewEmpty) {
  // The last text is well-formed JSON without the animation's fields, so it shows that parsing as
  // JSON is not enough to make a view valid.
  for (const std::string text : {"", "not json", "{\"v\":1}"}) {
    LottieView view(text, "broken");
    EXPECT_FALSE(view.isValid()) << text;
    EXPECT_EQ(view.totalFrames(), 0U);
    EXPECT_EQ(view.frameAt(3), 0U);
    EXPECT_TRUE(view.render(0, {10, 10}).isNull());
  }
}

TEST(LottieView, AssetsOutsideTheFileAreDropped) {
  const std::string assets =
      R"([{"id":"a","w":1,"h":1,"u":"/etc/","p":"passwd"},{"id":"b","w":1,"h":1,"u":"","p":"https://example.com/x.png"},)"
      R"({"id":"c","w":1,"h":1,"u":"","p":"data:image/png;base64,AAAA","e":1},{"id":"comp","layers":[]}])";
  const auto cleaned = nlohmann::json::parse(LottieView::withoutOutsideAssets(square(assets)));
  // The path and the web address go; the embedded image and the asset that only holds layers stay,
  // in their old order.
  ASSERT_EQ(cleaned["assets"].size(), 2U);
  EXPECT_EQ(cleaned["assets"][0]["id"], "c");
  EXPECT_EQ(cleaned["assets"][1]["id"], "comp");
  EXPECT_EQ(LottieView::withoutOutsideAssets("not json"), "not json");
  EXPECT_EQ(LottieView::withoutOutsideAssets(square()), square());  // nothing to drop: the text as it was
  EXPECT_TRUE(LottieView(square(assets), "with-assets").isValid());
}

}  // namespace
