/*
 * Drives attachment rows, their preview window, the default-application check and the favicon
 * address builder through their public behaviour. The row tests build a RowStage, which shows real
 * rows in a themed window, then hover, click or copy and read the rows' state back after the
 * harness has settled. Time moves only when a test advances the clock, while the favicon test also
 * waits on a local HTTP server, so it has to pump both the Qt events and the feature loop. The
 * default-application and address checks are plain tables that need no fixture.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeDatabase>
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
#include "app/Sources/TaskEditor/FaviconAddress.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"
#include "platform/Shared/Shared.hpp"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace Vorna::Testing {
namespace {

using ZelCore::Attachment;
using ZelCore::AttachmentKind;

// The id is derived from the name, so it has to be built before the name is moved from. Two
// attachments with the same name get the same id: "word" gives "A-word".
Attachment makeAttachment(AttachmentKind kind, std::string name, std::string url) {
  Attachment a;
  a.id = "A-" + name;
  a.kind = kind;
  a.name = std::move(name);
  a.url = std::move(url);
  return a;
}

// Holds a window with one row per attachment. The rows are children of the window, which deletes
// them, so the pointers in rows are only borrowed and stay valid no longer than the stage. The
// remove callbacks capture the stage's address, so it must stay where it was built.
struct RowStage {
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      // Fills the whole area with the background of this window's own appearance, so light and
      // dark stages can be painted in the same process.
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  } window;
  std::vector<AttachmentRowView*> rows;
  int removed = 0;

  explicit RowStage(std::vector<Attachment> attachments, ZelCore::Appearance appearance = ZelCore::Appearance::light) {
    Theme::setAppearance(window, appearance);
    auto* layout = new QVBoxLayout(&window);
    for (auto& a : attachments) {
      // The callback only counts. The stage keeps the row and its pointer after a removal is asked
      // for, so a test can go on using both.
      rows.push_back(new AttachmentRowView({.attachment = std::move(a), .onRemove = [this] { ++removed; }}, &window));
      layout->addWidget(rows.back());
    }
    // Takes the spare height of the 200-pixel window, so the rows stay at the top instead of being
    // spread over it.
    layout->addStretch();
    harness().show(window, {360, 200});
    harness().settle();
  }
};

// Each case runs in a process of its own, so each names the snapshot folder.
struct AttachmentRowTest : Platform::FeatureTest {
  // Fills in a folder beside the test binary only when the variable is unset or empty; a folder
  // chosen by the caller wins.
  AttachmentRowTest() {
    if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
      qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/task-editor").toLocal8Bit());
    }
  }
};

// Covers which buttons a hover reveals: copy for a link, download for an image, remove for both.
// The third row is there only for its symbol.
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
  // The pointer leaves the link before it enters the image, so the two rows are not left hovered
  // together.
  Platform::UI::Testing::unhover(link);
  Platform::UI::Testing::hover(image);
  harness().settle();
  EXPECT_TRUE(image.showsDownloadButton());
  EXPECT_FALSE(image.showsCopyButton());
  EXPECT_TRUE(image.showsRemoveButton());
  EXPECT_EQ(image.downloadButton()->accessibleName(), "Download");
  EXPECT_EQ(image.removeButton()->accessibleName(), "Remove attachment");
  // Goes through the real button rather than the callback, which proves that a click reaches
  // onRemove exactly once.
  Platform::UI::Testing::click(*image.removeButton());
  EXPECT_EQ(stage.removed, 1);
}

TEST_F(AttachmentRowTest, ACopiedLinkShowsTheCheckMarkForOnePointTwoSeconds) {
  RowStage stage({makeAttachment(AttachmentKind::link, "example.org", "https://example.org/plan")});
  auto& link = *stage.rows[0];
  link.copyLink();
  EXPECT_EQ(QApplication::clipboard()->text(), "https://example.org/plan");
  EXPECT_TRUE(link.didCopyLink());
  // The reset is due 1200 ms after the first copy. The second copy comes at 1000 ms; had it
  // restarted the wait, the mark would last until 2200 ms and the final check would fail.
  loop.advance(*clock, 1000ms);
  link.copyLink();  // a second copy does not put the first reset off
  // 1000 + 199 = 1199 ms, the last millisecond at which the mark must still be there; one more
  // reaches the limit.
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
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    RowStage stage({makeAttachment(AttachmentKind::link, "example.org", "https://example.org/plan"),
                    makeAttachment(AttachmentKind::file, "Quarterly report.pdf", "https://storage.example/report"),
                    makeAttachment(AttachmentKind::image, "Whiteboard.png", "https://storage.example/board")},
                   appearance);
    // Hovering the middle row puts its hover state into the picture as well, with the plain rows
    // above and below for comparison.
    Platform::UI::Testing::hover(*stage.rows[1]);
    harness().settle();
    // The appearance is part of the name, so the dark picture does not overwrite the light one.
    const std::string name = std::string("attachment-rows-") + (appearance == ZelCore::Appearance::light ? "light" : "dark");
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, name))) << name;
  }
}

TEST_F(AttachmentRowTest, ThePreviewWindowShowsImagesAndTextAndNeverStartsAProgram) {
  // Each half of the test has a folder of its own, because closing the preview deletes this one
  // together with the file in it.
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
  // Escape closes the window, and the deferred deletion is then delivered by hand so that it has
  // happened before the folder is checked. The window pointer must not be used after that.
  QTest::keyClick(window, Qt::Key_Escape);
  harness().settle();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(fs::exists(folder));  // the copy goes with its window

  const fs::path scripts = fs::path(home.path()) / "preview-b";
  fs::create_directories(scripts);
  // Each stream is a temporary that closes at the end of its statement, so the content is on disk
  // before present() sees the file.
  std::ofstream(scripts / "run.desktop") << "[Desktop Entry]\nType=Application\nExec=true\n";
  std::ofstream(scripts / "install.sh") << "#!/bin/sh\ntrue\n";
  std::ofstream(scripts / "page.xhtml") << "<html xmlns=\"http://www.w3.org/1999/xhtml\"><script>x()</script></html>\n";
  // The zeros come from a counted string because a literal would end at its first zero byte. The
  // file is 4 + 60 = 64 bytes long.
  std::ofstream(scripts / "app.snap") << std::string("hsqs") + std::string(60, '\0');
  for (const char* name : {"run.desktop", "install.sh", "page.xhtml", "app.snap"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(AttachmentPreviewWindow::present(scripts / name), AttachmentPreviewWindow::Outcome::refused);
    EXPECT_TRUE(fs::exists(scripts / name));  // left to the caller, which removes it
  }
}

// Only passive documents go to the desktop's default application; a type not on the list (one
// whose handler may run or fetch code, or one nobody knows) is not opened.
TEST(AttachmentOpening, OnlyPassiveDocumentsOpenWithTheDefaultApplication) {
  // Each row pairs a file name with the expected answer. Near neighbours mark the border:
  // letter.docx opens but macro.docm does not, and photo.png opens but drawing.svg does not.
  const struct {
    const char* file;
    bool opens;
  } rows[] = {
      {"report.pdf", true},         {"letter.docx", true},       {"sheet.xlsx", true},
      {"slides.pptx", true},        {"letter.odt", true},        {"old.doc", true},
      {"table.ods", true},          {"memo.rtf", true},          {"photo.jpg", true},
      {"photo.png", true},          {"photo.heic", true},        {"scan.tiff", true},
      {"song.mp3", true},           {"voice.flac", true},        {"clip.mp4", true},
      {"clip.mkv", true},           {"clip.mov", true},          {"files.zip", true},
      {"files.tar.gz", true},       {"files.7z", true},          {"files.tar.xz", true},
      {"launch.jnlp", false},       {"repo.flatpakrepo", false}, {"app.flatpakref", false},
      {"app.snap", false},          {"desk.rdp", false},         {"page.xhtml", false},
      {"drawing.svg", false},       {"page.html", false},        {"run.desktop", false},
      {"install.sh", false},        {"setup.exe", false},        {"setup.msi", false},
      {"app.AppImage", false},      {"tool.jar", false},         {"package.deb", false},
      {"package.rpm", false},       {"macro.docm", false},       {"macro.xlsm", false},
      {"playlist.m3u", false},      {"playlist.pls", false},     {"script.py", false},
      {"script.js", false},         {"link.url", false},         {"unknown.xyz", false},
      {"no-extension", false},
  };
  const QMimeDatabase db;
  for (const auto& row : rows) {
    // Matching by extension alone never reads content, so none of these files has to exist. A name
    // that matches no pattern gets Qt's default type, which must be refused too.
    const QMimeType type = db.mimeTypeForFile(QString::fromLatin1(row.file), QMimeDatabase::MatchExtension);
    // The resolved type is part of the trace, so a failure shows whether the MIME database or the
    // list of accepted types gave the surprise.
    SCOPED_TRACE(std::string(row.file) + " " + type.name().toStdString());
    EXPECT_EQ(AttachmentPreviewWindow::opensWithDefaultApplication(type), row.opens);
  }
}

TEST(FaviconAddress, AsksTheServiceForThirtyTwoPixelsOfTheLinksHost) {
  struct Row {
    std::string service;
    std::string link;
    std::optional<std::string> address;
  };
  // Only the link's host is passed on: "/plan?q=1" is dropped. A service address that already has
  // a query is extended with "&" instead of "?", and an international host is sent in its ASCII
  // form. A link without a host, or a service that is not a web address, gives no address at all.
  const std::vector<Row> rows = {
      {"", "https://example.org/plan", std::nullopt},  // no service set: nothing is sent anywhere
      {"https://icons.test/get", "https://example.org/plan?q=1", "https://icons.test/get?sz=32&domain=example.org"},
      {"https://icons.test/get?v=2", "http://example.org", "https://icons.test/get?v=2&sz=32&domain=example.org"},
      {"https://icons.test/get", "https://b\u00fccher.de/", "https://icons.test/get?sz=32&domain=xn--bcher-kva.de"},
      {"https://icons.test/get", "word", std::nullopt},
      {"https://icons.test/get", "mailto:someone@example.org", std::nullopt},
      {"ftp://icons.test/get", "https://example.org", std::nullopt},
      {"icons.test", "https://example.org", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.service + " " + row.link);
    EXPECT_EQ(FaviconAddress::make(row.service, row.link), row.address);
  }
}

TEST_F(AttachmentRowTest, ALinksFaviconReplacesTheSymbolOnceLoadedAndAFailureKeepsIt) {
  Platform::HttpTestServer server;
  QImage icon(32, 32, QImage::Format_ARGB32);
  icon.fill(QColor(255, 120, 0));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  icon.save(&buffer, "PNG");
  // Answers with the icon for example.org alone. Any other or absent domain gets a 404, which lets
  // one server play both the success and the failure.
  server.route("GET", "/icon", [&](const Platform::RecordedRequest& request) {
    const auto domain = request.query.find("domain");
    if (domain == request.query.end() || domain->second != "example.org") return Platform::TestResponse::withStatus(404);
    return Platform::TestResponse::bytes(png.toStdString(), "image/png");
  });
  Platform::Shared service{SharedKeys::faviconServiceURL};

  service.set("");
  {
    // Built while the service is empty, and in a scope of its own so that this row is gone before
    // the service is set.
    RowStage quiet({makeAttachment(AttachmentKind::link, "example.org", "https://example.org/plan")});
    EXPECT_TRUE(quiet.rows[0]->favicon().isNull());
  }
  EXPECT_TRUE(server.requests().empty());

  service.set(server.url("/icon"));
  // The file row points at example.org too, a host the server has an icon for, so its missing
  // favicon cannot be put down to a failed request.
  RowStage stage({makeAttachment(AttachmentKind::link, "example.org", "https://example.org/plan"),
                  makeAttachment(AttachmentKind::link, "other", "https://unknown.test/x"),
                  makeAttachment(AttachmentKind::file, "notes.txt", "https://example.org/notes.txt")});
  // qWaitFor handles the Qt events while runUntilIdle runs the work queued on the feature loop;
  // the reply needs both to reach the row.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    loop.runUntilIdle();
    return !stage.rows[0]->favicon().isNull();
  }, 10000));
  // The first icon may arrive before the second link's request has been recorded, so that request
  // is waited for separately.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    loop.runUntilIdle();
    return server.requests().size() >= 2;
  }, 10000));
  loop.runUntilIdle();
  harness().settle();
  ASSERT_FALSE(server.requests().empty());
  // Either link's request may come first, so only the size is read here, which is the same for
  // both.
  const auto first = server.requests().front();
  ASSERT_EQ(first.query.count("sz"), 1u);
  EXPECT_EQ(first.query.find("sz")->second, "32");
  EXPECT_TRUE(stage.rows[1]->favicon().isNull());  // the service failed: the "link" symbol stays
  EXPECT_EQ(stage.rows[1]->iconName(), "link");
  EXPECT_TRUE(stage.rows[2]->favicon().isNull());  // only links ask for one
  // Counted after everything has settled: one request for each of the two links, and none from the
  // quiet row or the file row.
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, "attachment-rows-favicon")));
  service.set("");
}

}  // namespace
}  // namespace Vorna::Testing
