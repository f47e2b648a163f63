/*
 * Turns journal entries into checksummed text lines and reads a whole journal file back into the
 * state a restart needs. The line builders escape their values, join them with tabs and seal the
 * result; readJournal undoes these steps in reverse, telling record kinds apart by the first field
 * and the field count. A line that fails any step is kept as damaged and reading goes on with the
 * next. Writing and reading share no description of the fields, so their order and number must be
 * changed on both sides together.
 */
#include "operant/journal/journal_format.h"

#include "platform/file_names.h"

#include <QMap>
#include <QStringList>
#include <array>

namespace tirra::operant {

namespace {

// Entry n is the remainder of the single byte n after eight shifts, low bit first, so crc32Hex can
// take a whole byte per step.
constexpr std::array<quint32, 256> makeCrcTable() {
  std::array<quint32, 256> table{};
  for (quint32 n = 0; n < 256; ++n) {
    quint32 c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr auto kCrcTable = makeCrcTable();

QByteArray crc32Hex(const QByteArray& bytes) {
  // Starting from all ones makes leading zero bytes count; the result is inverted once more at the
  // end.
  quint32 c = 0xFFFFFFFFu;
  for (char ch : bytes) c = kCrcTable[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
  // Padded to eight digits, so 0x1a2b gives "00001a2b". The digits are lower case, and openSeal
  // compares them as text.
  return QByteArray::number(c ^ 0xFFFFFFFFu, 16).rightJustified(8, '0');
}

// Working byte by byte is sound because the bytes of a multi-byte UTF-8 character are all 0x80 or
// above and cannot be mistaken for a tab, newline, carriage return or backslash.
QByteArray escaped(const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  QByteArray out;
  out.reserve(utf8.size());
  for (char ch : utf8) {
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += ch;
    }
  }
  return out;
}

// Fails on a backslash at the end of the field or before an unknown letter, and then leaves value
// as it was.
bool unescaped(const QByteArray& field, QString& value) {
  QByteArray utf8;
  utf8.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      utf8 += field[i];
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case '\\': utf8 += '\\'; break;
      case 't': utf8 += '\t'; break;
      case 'n': utf8 += '\n'; break;
      case 'r': utf8 += '\r'; break;
      default: return false;
    }
  }
  value = QString::fromUtf8(utf8);
  return true;
}

// The line with its checksum and newline.
QByteArray sealed(const QByteArray& body) { return body + '\t' + crc32Hex(body) + '\n'; }

// The fields of a line whose checksum holds; empty when it does not.
QList<QByteArray> openSeal(const QByteArray& line) {
  // The checksum holds no tab, so the last tab is where the body ends. For "D\t7\t<crc>" the body
  // is "D\t7" and the result has two fields: the counts tested in readJournal leave the checksum
  // out.
  const qsizetype cut = line.lastIndexOf('\t');
  if (cut < 0) return {};
  const QByteArray body = line.left(cut);
  if (line.mid(cut + 1) != crc32Hex(body)) return {};
  return body.split('\t');
}

// Sequences start at 1, so zero and negative numbers fail, as do empty, non-numeric and
// overflowing fields.
bool readNumber(const QByteArray& field, qint64& n) {
  bool ok = false;
  n = field.toLongLong(&ok);
  return ok && n > 0;
}

}  // namespace

QByteArray escapedFields(const QStringList& fields) {
  QByteArrayList parts;
  for (const QString& f : fields) parts << escaped(f);
  return parts.join('\t');
}

QByteArray headerLine(const QString& journalId, qint64 nextSequence) {
  return sealed("J\t" + escaped(journalId) + '\t' + QByteArray::number(nextSequence));
}

// The first optional that is set decides the kind of line, and an entry with none set is a key
// peck. A changed field count makes lines already in a journal read back as damaged.
QByteArray rowLine(const JournalEntry& e) {
  if (e.beat) {
    return sealed("H\t" + QByteArray::number(e.sequence) + '\t' + escaped(e.database) + '\t' +
                  escaped(QString::fromUtf8(tirra::lab::toJson(*e.beat))));
  }
  if (e.feedback) {
    const FeedbackEventRow& v = *e.feedback;
    return sealed("F\t" + QByteArray::number(e.sequence) + '\t' +
                  escapedFields({e.database, v.station, QString::number(v.channel), v.bird, v.at, v.target,
                                 QString::number(v.score, 'g', 6), v.delivered ? QStringLiteral("1") : QStringLiteral("0"),
                                 QString::number(v.delayMs, 'f', 3), QString::number(v.arrivalMs, 'f', 3)}));
  }
  if (e.arrival) {
    const PlaybackArrivalRow& v = *e.arrival;
    return sealed("A\t" + QByteArray::number(e.sequence) + '\t' +
                  escapedFields({e.database, v.station, QString::number(v.channel), v.bird, v.playedAt, v.song,
                                 QString::number(v.arrivalMs, 'f', 3)}));
  }
  if (e.event) {
    const StationEventRow& v = *e.event;
    return sealed("E\t" + QByteArray::number(e.sequence) + '\t' +
                  escapedFields({e.database, v.station, QString::number(v.channel), v.kind, v.severity, v.began,
                                 v.ended, v.text, v.detail}));
  }
  const KeyPeckRow& r = e.row;
  return sealed("R\t" + QByteArray::number(e.sequence) + '\t' +
                escapedFields({e.database, r.bird, QString::number(r.key), r.song, r.date, r.time}));
}

// One mark covers all lower sequences too, so rows must be finished in sequence order.
QByteArray doneLine(qint64 upToSequence) { return sealed("D\t" + QByteArray::number(upToSequence)); }

QString songForRow(const QString& given) {
  // A name's bytes that are not UTF-8 show as "?": a server of any character set takes it.
  const QString song = tirra::displayableName(given, QLatin1Char('?'));
  // A name of exactly 80 characters stays whole; one of 81 keeps its first 77 and gains three
  // dots, which makes 80 again.
  if (song.size() <= kSongPlayedLength) return song;
  return song.left(kSongPlayedLength - 3) + QStringLiteral("...");
}

JournalContents readJournal(const QByteArray& bytes) {
  JournalContents c;
  // Sorted by sequence, whatever the order of the lines. Where a sequence appears twice, the first
  // row stays and the later line counts as damaged.
  QMap<qint64, JournalEntry> rows;
  qint64 headerNext = 1;
  qsizetype pos = 0;
  while (pos < bytes.size()) {
    const qsizetype end = bytes.indexOf('\n', pos);
    if (end < 0) {  // the last line was cut short
      c.cutShort = bytes.mid(pos);
      break;
    }
    const QByteArray line = bytes.mid(pos, end - pos);
    pos = end + 1;
    // Damaged lines are included in this length; a cut-short last line is not.
    c.intactBytes = pos;

    const QList<QByteArray> f = openSeal(line);
    bool read = false;
    // Once an id has been read, a further header fits no branch and counts as damaged.
    if (f.size() == 3 && f[0] == "J" && c.journalId.isEmpty()) {
      qint64 next = 0;
      QString id;
      read = unescaped(f[1], id) && !id.isEmpty() && readNumber(f[2], next);
      if (read) {
        c.journalId = id;
        headerNext = next;
      }
    } else if (f.size() == 8 && f[0] == "R") {
      JournalEntry e;
      QString key;
      bool keyOk = false;
      read = readNumber(f[1], e.sequence) && !rows.contains(e.sequence) && unescaped(f[2], e.database) &&
             unescaped(f[3], e.row.bird) && unescaped(f[4], key) && unescaped(f[5], e.row.song) &&
             unescaped(f[6], e.row.date) && unescaped(f[7], e.row.time);
      if (read) e.row.key = key.toInt(&keyOk);
      read = read && keyOk;
      if (read) rows.insert(e.sequence, e);
    } else if (f.size() == 11 && f[0] == "E") {
      JournalEntry e;
      StationEventRow v;
      QString channel;
      bool channelOk = false;
      read = readNumber(f[1], e.sequence) && !rows.contains(e.sequence) && unescaped(f[2], e.database) &&
             unescaped(f[3], v.station) && unescaped(f[4], channel) && unescaped(f[5], v.kind) &&
             unescaped(f[6], v.severity) && unescaped(f[7], v.began) && unescaped(f[8], v.ended) &&
             unescaped(f[9], v.text) && unescaped(f[10], v.detail);
      if (read) v.channel = channel.toInt(&channelOk);
      read = read && channelOk;
      if (read) {
        // Set only after the whole line has been read, since this optional is what marks the entry
        // as an event.
        e.event = v;
        rows.insert(e.sequence, e);
      }
    } else if (f.size() == 12 && f[0] == "F") {
      JournalEntry e;
      FeedbackEventRow v;
      QString channel, score, delivered, delay, arrival;
      read = readNumber(f[1], e.sequence) && !rows.contains(e.sequence) && unescaped(f[2], e.database) &&
             unescaped(f[3], v.station) && unescaped(f[4], channel) && unescaped(f[5], v.bird) &&
             unescaped(f[6], v.at) && unescaped(f[7], v.target) && unescaped(f[8], score) &&
             unescaped(f[9], delivered) && unescaped(f[10], delay) && unescaped(f[11], arrival);
      bool ok[4] = {false, false, false, false};
      if (read) {
        v.channel = channel.toInt(&ok[0]);
        v.score = score.toDouble(&ok[1]);
        v.delayMs = delay.toDouble(&ok[2]);
        v.arrivalMs = arrival.toDouble(&ok[3]);
        v.delivered = delivered == QLatin1String("1");
      }
      read = read && ok[0] && ok[1] && ok[2] && ok[3] &&
             (delivered == QLatin1String("1") || delivered == QLatin1String("0"));
      if (read) {
        e.feedback = v;
        rows.insert(e.sequence, e);
      }
    } else if (f.size() == 9 && f[0] == "A") {
      JournalEntry e;
      PlaybackArrivalRow v;
      QString channel, arrival;
      read = readNumber(f[1], e.sequence) && !rows.contains(e.sequence) && unescaped(f[2], e.database) &&
             unescaped(f[3], v.station) && unescaped(f[4], channel) && unescaped(f[5], v.bird) &&
             unescaped(f[6], v.playedAt) && unescaped(f[7], v.song) && unescaped(f[8], arrival);
      bool ok[2] = {false, false};
      if (read) {
        v.channel = channel.toInt(&ok[0]);
        v.arrivalMs = arrival.toDouble(&ok[1]);
      }
      read = read && ok[0] && ok[1];
      if (read) {
        e.arrival = v;
        rows.insert(e.sequence, e);
      }
    } else if (f.size() == 4 && f[0] == "H") {
      JournalEntry e;
      QString json;
      read = readNumber(f[1], e.sequence) && !rows.contains(e.sequence) && unescaped(f[2], e.database) &&
             unescaped(f[3], json);
      if (read) {
        e.beat = tirra::lab::fromJson(json.toUtf8());
        read = e.beat.has_value();
      }
      if (read) rows.insert(e.sequence, e);
    } else if (f.size() == 2 && f[0] == "D") {
      qint64 done = 0;
      read = readNumber(f[1], done);
      // A lower mark later in the file does not take back a higher one.
      if (read) c.doneUpTo = std::max(c.doneUpTo, done);
    }
    if (!read) c.damagedLines << line;
  }

  const qint64 lastRow = rows.isEmpty() ? 0 : rows.lastKey();
  // Each of the three can be the highest: the header alone after the file was written anew, the
  // last row, or a done mark whose row line is damaged. With header 5, rows 5 to 7 and done mark
  // 6, the next sequence is max(5, 8, 7) = 8 and row 7 waits.
  c.nextSequence = std::max({headerNext, lastRow + 1, c.doneUpTo + 1});
  // Done marks are applied after the loop, so their place among the rows does not matter;
  // upperBound skips the marked sequence itself.
  for (auto it = rows.upperBound(c.doneUpTo); it != rows.end(); ++it) c.waiting << it.value();
  return c;
}

}  // namespace tirra::operant
