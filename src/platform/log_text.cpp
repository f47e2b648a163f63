/*
 * Copies a text in one pass, replacing control characters and the Unicode line and paragraph
 * separators by visible escapes.
 */
#include "platform/log_text.h"

namespace tirra {

QString logLineText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u == '\n') {
      out += QStringLiteral("\\n");
    } else if (u == '\r') {
      out += QStringLiteral("\\r");
    } else if (u == '\t') {
      out += QStringLiteral("\\t");
    } else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029) {
      // Two hex digits, or four above 0xff: 0x07 becomes \x07, U+2028 becomes \x2028.
      out += QStringLiteral("\\x%1").arg(int(u), u > 0xff ? 4 : 2, 16, QLatin1Char('0'));
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace tirra
