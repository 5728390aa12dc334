#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/EventEditor/AttendeeAvatarView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"

namespace Vorna::Testing {
namespace {

namespace DC = ZelCore::DesignColor;
using ZelCore::Appearance;

// A wide photo of one colour, twice as wide as high, so filling and fitting tell apart.
std::string widePhoto(QColor colour) {
  QImage image(80, 40, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png.toStdString();
}

bool near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
         std::abs(a.blue() - b.blue()) <= 12 && std::abs(a.alpha() - b.alpha()) <= 12;
}

struct AvatarTest : Platform::FeatureTest {
  Platform::HttpTestServer server;
  QWidget window;
  std::vector<AttendeeAvatarView*> avatars;

  AvatarTest() {
    if (const char* set = std::getenv("VORNA_SNAPSHOTS"); set == nullptr || *set == '\0') {
      qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/avatar").toLocal8Bit());
    }
    // Each reply closes its connection: a connection kept alive would hold the server's shutdown
    // for its whole keep-alive time at the end of every test.
    server.route("GET", "/orange.png",
                 Platform::TestResponse::bytes(widePhoto(QColor(255, 120, 0)), "image/png").header("Connection", "close"));
    server.route("GET", "/missing.png", Platform::TestResponse::withStatus(404).header("Connection", "close"));
  }
  AttendeeAvatarView& add(AttendeeAvatarView::Props props, QPoint at) {
    avatars.push_back(new AttendeeAvatarView(std::move(props), &window));  // owned by the window
    avatars.back()->move(at);
    avatars.back()->resize(avatars.back()->sizeHint());
    return *avatars.back();
  }
  // The avatar alone on a transparent image, without the window behind it.
  static QImage pixels(AttendeeAvatarView& avatar) {
    QImage image(avatar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    avatar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  }
  void waitForRequests(std::size_t count) {
    EXPECT_TRUE(QTest::qWaitFor([&] {
      loop.runUntilIdle();
      return server.requests().size() >= count;
    }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] {
      loop.runUntilIdle();
      harness().settle();
      return std::all_of(avatars.begin(), avatars.end(), [](auto* a) {
        return !a->props().imageURL || a->props().imageURL->path() != "/orange.png" || a->showsPhoto();
      });
    }, 10000));
  }
};

TEST_F(AvatarTest, WithoutAPhotoTheSymbolSitsOnAFilledCircleThatIsClippedRound) {
  for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
    SCOPED_TRACE(appearance == Appearance::light ? "light" : "dark");
    Theme::setAppearance(window, appearance);
    AttendeeAvatarView& avatar = add({.imageURL = std::nullopt, .size = 40, .iconSize = 20}, {0, 0});
    harness().show(window, {60, 60});
    EXPECT_EQ(avatar.sizeHint(), QSize(40, 40));
    const QImage image = pixels(avatar);
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "outside the circle";
    // Between the symbol's square and the circle's edge: the ring of the filled circle.
    EXPECT_TRUE(near(image.pixelColor(20, 5), Theme::resolve(DC::secondaryBackground(), appearance)));
    EXPECT_FALSE(avatar.showsPhoto());
    // The symbol is drawn in light grey somewhere inside its square.
    bool grey = false;
    const QColor lightGray = Theme::resolve(DC::lightGray(), appearance);
    for (int y = 10; y < 30 && !grey; ++y) {
      for (int x = 10; x < 30 && !grey; ++x) grey = near(image.pixelColor(x, y), lightGray);
    }
    EXPECT_TRUE(grey);
    delete avatars.back();
    avatars.pop_back();
  }
}

TEST_F(AvatarTest, APhotoFillsTheCircleAndAFailedOneKeepsTheFallback) {
  Theme::setAppearance(window, Appearance::light);
  // A unique query keeps another run's cached copy from answering without a request.
  const std::string run = std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                          std::to_string(reinterpret_cast<std::uintptr_t>(this));
  AttendeeAvatarView& photo =
      add({.imageURL = QUrl(QString::fromStdString(server.url("/orange.png?r=" + run))), .size = 40, .iconSize = 20},
          {0, 0});
  AttendeeAvatarView& failed =
      add({.imageURL = QUrl(QString::fromStdString(server.url("/missing.png?r=" + run))), .size = 24, .iconSize = 20},
          {50, 0});
  AttendeeAvatarView& none = add({.imageURL = std::nullopt, .size = 14, .iconSize = 14}, {80, 0});
  harness().show(window, {120, 60});
  waitForRequests(2);
  ASSERT_TRUE(photo.showsPhoto());
  const QImage image = pixels(photo);
  // Filled, not fitted: a 2:1 photo still reaches the circle's top and bottom, and its sides are cropped.
  EXPECT_TRUE(near(image.pixelColor(20, 2), QColor(255, 120, 0)));
  EXPECT_TRUE(near(image.pixelColor(20, 20), QColor(255, 120, 0)));
  EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
  EXPECT_FALSE(failed.showsPhoto());
  EXPECT_FALSE(none.showsPhoto());
  EXPECT_EQ(none.sizeHint(), QSize(14, 14));

  // Without a URL the photo goes at once and the fallback shows.
  photo.setProps({.imageURL = std::nullopt, .size = 40, .iconSize = 20});
  EXPECT_FALSE(photo.showsPhoto());
  EXPECT_TRUE(QFile::exists(harness().snapshot(window, "attendee-avatars-light")));
}

TEST(AttendeeAvatarURL, BlankAndSchemelessTextsGiveNoURL) {
  struct Row {
    std::optional<std::string> text;
    std::optional<QString> url;
  };
  const std::vector<Row> rows = {{std::nullopt, std::nullopt},
                                 {"", std::nullopt},
                                 {"   ", std::nullopt},
                                 {"no scheme", std::nullopt},
                                 {" https://x.org/a.png ", "https://x.org/a.png"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.value_or("(none)"));
    const auto url = AttendeeAvatarView::url(row.text);
    EXPECT_EQ(url.has_value(), row.url.has_value());
    if (url && row.url) EXPECT_EQ(url->toString(), *row.url);
  }
}

}  // namespace
}  // namespace Vorna::Testing
