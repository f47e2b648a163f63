// A log line stays one line whatever a name holds.
#include <gtest/gtest.h>

#include "platform/file_names.h"
#include "platform/log_text.h"

namespace {

// Newline, carriage return and tab get their short escapes; the other characters changed here
// become \x and their hex code, two digits for 7 and four for 0x2028. Since a backslash is not
// doubled, the shown text cannot be turned back into the original.
TEST(LogLineText, ControlCharactersAreShownEscaped) {
  const std::pair<QString, QString> cases[] = {
      {"Channel 2: cannot play a.wav", "Channel 2: cannot play a.wav"},
      {"bird Re\nd", "bird Re\\nd"},
      {"two\r\nlines", "two\\r\\nlines"},
      {"tab\there", "tab\\there"},
      {QString("bell") + QChar(7), "bell\\x07"},
      {QString("esc") + QChar(0x1b) + "[2J", "esc\\x1b[2J"},
      {QString("del") + QChar(0x7f), "del\\x7f"},
      {QString("sep") + QChar(0x2028) + "x", "sep\\x2028x"},
      {"c:\\tirra\\in1", "c:\\tirra\\in1"},  // a backslash stays as it is
      {QString::fromUtf8("Gr\xc3\xbcnfink \xe2\x80\x93 ok"), QString::fromUtf8("Gr\xc3\xbcnfink \xe2\x80\x93 ok")},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(tirra::logLineText(text), shown) << text.toStdString();
}

// Names on the disk, read and written back byte for byte.
TEST(FileNames, NamesComeBackToTheSameBytes) {
  // Apart from valid UTF-8, the list holds a stray 0xe9, a sequence cut short, an encoded
  // surrogate and an overlong form, none of which a strict decoder accepts.
  const QByteArray names[] = {
      "a1.wav", "caf\xc3\xa9.wav", "caf\xe9.wav", "\xff\xfe", "half \xe2\x80", "\xed\xa0\x80 surrogate",
      "\xc0\xaf overlong", "\xf0\x9f\x90\xa6 bird", "mixed \xc3\xa9 and \xe9", "a\\b.wav",
  };
  for (const QByteArray& n : names) {
    const QString read = tirra::nameFromDisk(n);
    EXPECT_EQ(tirra::nameOnDisk(read), n) << n.toHex().constData();
    // 0xDCE9 is 0xDC00 plus 0xE9, a lone low surrogate that stands for no character.
    EXPECT_FALSE(tirra::displayableName(read).contains(QChar(0xDCE9))) << n.toHex().constData();
  }
  // The round trip alone would pass with any reversible mapping; this pins valid UTF-8 to its
  // usual text.
  EXPECT_EQ(tirra::nameFromDisk("caf\xc3\xa9.wav"), QString::fromUtf8("caf\xc3\xa9.wav"));
  EXPECT_EQ(tirra::displayableName(tirra::nameFromDisk("caf\xe9.wav")),
            QString("caf") + QChar(QChar::ReplacementCharacter) + ".wav");
}

}  // namespace
