/*
 * Converts file names between disk bytes and QString without losing any byte. nameFromDisk decodes
 * valid UTF-8 and turns each other byte into a lone low surrogate; nameOnDisk turns those back and
 * encodes the rest. The stat helpers all go through nameOnDisk, so a name read from a folder
 * reaches the same file.
 */
#include "platform/file_names.h"

#include <sys/stat.h>

namespace tirra {

namespace {
// The byte is added to this base: 0xE9 becomes U+DCE9.
constexpr char16_t kKeptByte = 0xDC00;  // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The code point of a valid UTF-8 sequence at bytes[i] and its length; 0 when invalid.
int decodeOne(const QByteArray& bytes, qsizetype i, char32_t& cp) {
  const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char b = at(i);
  int n = 0;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
  if (b >= 0xC2 && b <= 0xDF) n = 2, cp = b & 0x1F;
  else if (b >= 0xE0 && b <= 0xEF) n = 3, cp = b & 0x0F;
  else if (b >= 0xF0 && b <= 0xF4) n = 4, cp = b & 0x07;
  else return 0;
  if (i + n > bytes.size()) return 0;
  for (int k = 1; k < n; ++k) {
    if (!continuation(at(i + k))) return 0;
    cp = (cp << 6) | (at(i + k) & 0x3F);
  }
  // Overlong forms and encoded surrogates are invalid. Without this, ED B3 A9 would decode to
  // U+DCE9 and be written back as the single byte E9.
  if (n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
  if (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
  return n;
}

bool keptByte(const QString& s, qsizetype i) {
  const char16_t u = s[i].unicode();
  // A low surrogate of its own, not the second half of a pair.
  return u >= 0xDC80 && u <= 0xDCFF && (i == 0 || !s[i - 1].isHighSurrogate());
}
}  // namespace

QString nameFromDisk(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += QChar(b);
      ++i;
      continue;
    }
    char32_t cp = 0;
    const int n = decodeOne(bytes, i, cp);
    // Only one byte is consumed, so a valid sequence starting at the next byte is still decoded.
    if (n == 0) {
      out += QChar(char16_t(kKeptByte + b));
      ++i;
    } else {
      out += QString::fromUcs4(&cp, 1);
      i += n;
    }
  }
  return out;
}

QByteArray nameOnDisk(const QString& name) {
  QByteArray out;
  qsizetype run = 0;  // start of the run of ordinary text not yet written
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (!keptByte(name, i)) continue;
    // Kept bytes must bypass toUtf8, which cannot encode a lone surrogate.
    out += name.mid(run, i - run).toUtf8();
    out += char(name[i].unicode() - kKeptByte);
    run = i + 1;
  }
  out += name.mid(run).toUtf8();
  return out;
}

QString displayableName(const QString& name, QChar shown) {
  QString out = name;
  for (qsizetype i = 0; i < out.size(); ++i)
    if (keptByte(name, i)) out[i] = shown;
  return out;
}

bool isPlainFileOnDisk(const QString& local) {
  struct stat st {};
  return ::stat(nameOnDisk(local).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool existsOnDisk(const QString& local) {
  struct stat st {};
  return ::stat(nameOnDisk(local).constData(), &st) == 0;
}

// A failed stat gives -1, which keeps it apart from an empty file's 0.
qint64 sizeOnDisk(const QString& local) {
  struct stat st {};
  return ::stat(nameOnDisk(local).constData(), &st) == 0 ? qint64(st.st_size) : -1;
}

}  // namespace tirra
