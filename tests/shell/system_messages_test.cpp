// "System Messages" on "Log & options": "Clear" empties the list.
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "support/station.h"

using tirra::test::Station;

namespace {

QStringList shownLines(const TForm1& f) { return f.messages->toPlainText().split('\n', Qt::SkipEmptyParts); }

TEST(SystemMessages, ClearEmptiesTheList) {
  Station st;
  st.start();
  TForm1& f = st.form();
  f.systemMessage("first notice");
  ASSERT_TRUE(shownLines(f).last().endsWith("first notice"));
  f.widget<QPushButton>("resetLights")->click();
  EXPECT_TRUE(f.messages->toPlainText().isEmpty());
  f.systemMessage("after clearing");
  EXPECT_EQ(shownLines(f), QStringList{"2026-03-02 10:00:00  after clearing"});
}

}  // namespace
