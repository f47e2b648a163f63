// CSV text as spreadsheet programs and scripts read it.
#include <gtest/gtest.h>

#include "records/data/csv.h"
#include "support/qt_print.h"

namespace {

using tirra::records::csvDocument;
using tirra::records::csvField;

TEST(CsvText, FieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    QString value;
    QString written;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"O'Neil", "O'Neil"},  // an apostrophe is no quote
      {"a, b.wav", "\"a, b.wav\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
      {"crlf\r\n", "\"crlf\r\n\""},
      {" padded ", " padded "},  // blanks are kept as they are
      {"Björk", "Björk"},
      {"semi;colon", "semi;colon"},
  };
  for (const Case& c : cases) EXPECT_EQ(csvField(c.value), c.written) << c.value.toStdString();
}

TEST(CsvText, ADocumentIsBomHeaderAndCrlfLinesInUtf8) {
  const QByteArray doc = csvDocument({"bird_ID", "song_played"},
                                     {{"O'Neil", "a, b.wav"}, {"Björk", "x\"y"}, {"", "line\nbreak"}});
  const QByteArray expected =
      "\xEF\xBB\xBF"
      "bird_ID,song_played\r\n"
      "O'Neil,\"a, b.wav\"\r\n"
      "Bj\xC3\xB6rk,\"x\"\"y\"\r\n"
      ",\"line\nbreak\"\r\n";
  EXPECT_EQ(doc, expected);
  // No rows: the header alone.
  EXPECT_EQ(csvDocument({"a"}, {}), QByteArray("\xEF\xBB\xBF" "a\r\n"));
}

}  // namespace
