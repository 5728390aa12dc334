#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <string>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/TextBinding.hpp"
#include "platform/UI/ViewHost.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;

TEST(TextBinding, ReportsOnlyTheUsersEditsAndTakesOutsideTextOnlyWithoutFocus) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* line = new QLineEdit;
  auto* notes = new QPlainTextEdit;
  auto* other = new QLineEdit;
  layout->addWidget(line);
  layout->addWidget(notes);
  layout->addWidget(other);
  State<std::string> title(std::string("Buy"));
  State<std::string> body(std::string("Milk"));
  ViewHost host(window);
  QStringList edits;
  QStringList noteEdits;
  bindText(
      host, *line, title, [](const std::string& t) { return t; },
      [&](const QString& t) { edits << t; });
  bindText(
      host, *notes, body, [](const std::string& t) { return t; },
      [&](const QString& t) { noteEdits << t; });
  harness().show(window, {200, 200});
  EXPECT_EQ(line->text(), "Buy");  // seeded, not reported
  EXPECT_EQ(notes->toPlainText(), "Milk");
  EXPECT_TRUE(edits.isEmpty());
  EXPECT_TRUE(noteEdits.isEmpty());

  line->setFocus();
  QTest::keyClicks(line, " it");
  EXPECT_EQ(edits, (QStringList{"Buy ", "Buy i", "Buy it"}));  // each edit, the whole text
  line->setCursorPosition(2);
  title.set("Buy it");  // the owner's echo of the edit: equal, so the cursor stays
  harness().flush();
  EXPECT_EQ(line->cursorPosition(), 2);
  title.set("Sell");  // while focused, the user's text wins
  harness().flush();
  EXPECT_EQ(line->text(), "Buy it");

  other->setFocus();
  title.set("Sell it");  // without focus it is taken over, silently
  body.set("Bread");
  harness().flush();
  EXPECT_EQ(line->text(), "Sell it");
  EXPECT_EQ(notes->toPlainText(), "Bread");
  EXPECT_EQ(edits.size(), 3);
  EXPECT_TRUE(noteEdits.isEmpty());
  notes->setFocus();
  notes->moveCursor(QTextCursor::End);
  QTest::keyClicks(notes, "!");
  EXPECT_EQ(noteEdits, QStringList{"Bread!"});

  // Canonically equivalent text counts as equal: a decomposed "é" does not replace a composed one.
  other->setFocus();
  title.set("Caf\u00e9");
  harness().flush();
  title.set("Cafe\u0301");
  harness().flush();
  EXPECT_EQ(line->text(), QString::fromUtf8("Caf\u00e9"));
}
