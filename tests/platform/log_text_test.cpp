// A log line stays one line whatever a name holds.
#include <gtest/gtest.h>

#include "platform/log_text.h"

namespace {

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

}  // namespace
