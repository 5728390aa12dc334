#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/TaskEditor/AttachmentPreviewWindow.hpp"
#include "app/Sources/TaskEditor/AttachmentRowView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Feature/FeatureTest.hpp"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace Vorna::Testing {
namespace {

using ZelCore::Attachment;
using ZelCore::AttachmentKind;

Attachment makeAttachment(AttachmentKind kind, std::string name, std::string url) {
  Attachment a;
  a.id = "A-" + name;
  a.kind = kind;
  a.name = std::move(name);
  a.url = std::move(url);
  return a;
}

struct RowStage {
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  } window;
  std::vector<AttachmentRowView*> rows;
  int removed = 0;

  explicit RowStage(std::vector<Attachment> attachments, ZelCore::Appearance appearance = ZelCore::Appearance::light) {
    Theme::setAppearance(window, appearance);
    auto* layout = new QVBoxLayout(&window);
    for (auto& a : attachments) {
      rows.push_back(new AttachmentRowView({.attachment = std::move(a), .onRemove = [this] { ++removed; }}, &window));
      layout->addWidget(rows.back());
    }
    layout->addStretch();
    harness().show(window, {360, 200});
    harness().settle();
  }
};

struct AttachmentRowTest : Platform::FeatureTest {};

TEST_F(AttachmentRowTest, HoverShowsTheButtonsOfTheKind) {
  RowStage stage({makeAttachment(AttachmentKind::link, "example.org", "https://example.org/plan"),
                  makeAttachment(AttachmentKind::image, "photo.png", "https://storage.example/photo"),
                  makeAttachment(AttachmentKind::link, "word", "word")});
  auto& link = *stage.rows[0];
  auto& image = *stage.rows[1];
  EXPECT_EQ(link.iconName(), "link");
  EXPECT_EQ(image.iconName(), "photo");
  EXPECT_EQ(stage.rows[2]->iconName(), "doc");  // a bare word is no address with a host
  EXPECT_FALSE(link.showsRemoveButton());
  Platform::UI::Testing::hover(link);
  harness().settle();
  EXPECT_TRUE(link.showsCopyButton());
  EXPECT_TRUE(link.showsRemoveButton());
  EXPECT_FALSE(link.showsDownloadButton());
  Platform::UI::Testing::unhover(link);
  Platform::UI::Testing::hover(image);
  harness().settle();
  EXPECT_TRUE(image.showsDownloadButton());
  EXPECT_FALSE(image.showsCopyButton());
  EXPECT_TRUE(image.showsRemoveButton());
  EXPECT_EQ(image.downloadButton()->accessibleName(), "Download");
  EXPECT_EQ(image.removeButton()->accessibleName(), "Remove attachment");
  Platform::UI::Testing::click(*image.removeButton());
  EXPECT_EQ(stage.removed, 1);
}

TEST_F(AttachmentRowTest, ACopiedLinkShowsTheCheckMarkForOnePointTwoSeconds) {
  RowStage stage({makeAttachment(AttachmentKind::link, "example.org", "https://example.org/plan")});
  auto& link = *stage.rows[0];
  link.copyLink();
  EXPECT_EQ(QApplication::clipboard()->text(), "https://example.org/plan");
  EXPECT_TRUE(link.didCopyLink());
  loop.advance(*clock, 1000ms);
  link.copyLink();  // a second copy does not put the first reset off
  loop.advance(*clock, 199ms);
  harness().settle();
  EXPECT_TRUE(link.didCopyLink());
  loop.advance(*clock, 1ms);
  harness().settle();
  EXPECT_FALSE(link.didCopyLink());
}

TEST_F(AttachmentRowTest, TheRingReportsItsShareAndSnapshotsInLightAndDark) {
  AttachmentProgressRing ring({.progress = 0.42});
  EXPECT_EQ(ring.accessibleName(), "Download progress");
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/task-editor").toLocal8Bit());
  }
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    RowStage stage({makeAttachment(AttachmentKind::link, "example.org", "https://example.org/plan"),
                    makeAttachment(AttachmentKind::file, "Quarterly report.pdf", "https://storage.example/report"),
                    makeAttachment(AttachmentKind::image, "Whiteboard.png", "https://storage.example/board")},
                   appearance);
    Platform::UI::Testing::hover(*stage.rows[1]);
    harness().settle();
    const std::string name = std::string("attachment-rows-") + (appearance == ZelCore::Appearance::light ? "light" : "dark");
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, name))) << name;
  }
}

TEST_F(AttachmentRowTest, ThePreviewWindowShowsImagesAndTextAndNeverStartsAProgram) {
  const fs::path folder = fs::path(home.path()) / "preview-a";
  fs::create_directories(folder);
  QImage picture(120, 80, QImage::Format_ARGB32);
  picture.fill(QColor(62, 149, 255));
  ASSERT_TRUE(picture.save(QString::fromStdString((folder / "board.png").string())));
  EXPECT_EQ(AttachmentPreviewWindow::present(folder / "board.png"), AttachmentPreviewWindow::Outcome::shownHere);
  auto* window = AttachmentPreviewWindow::current();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->showsImage());
  EXPECT_EQ(window->windowTitle(), "board.png");
  harness().settle();
  EXPECT_TRUE(QFile::exists(harness().snapshot(*window, "attachment-preview")));
  QTest::keyClick(window, Qt::Key_Escape);
  harness().settle();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(fs::exists(folder));  // the copy goes with its window

  const fs::path scripts = fs::path(home.path()) / "preview-b";
  fs::create_directories(scripts);
  std::ofstream(scripts / "run.desktop") << "[Desktop Entry]\nType=Application\nExec=true\n";
  EXPECT_TRUE(AttachmentPreviewWindow::isProgram(scripts / "run.desktop"));
  EXPECT_EQ(AttachmentPreviewWindow::present(scripts / "run.desktop"), AttachmentPreviewWindow::Outcome::refused);
}

}  // namespace
}  // namespace Vorna::Testing
