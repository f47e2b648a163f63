// The morning report's rules without a database: which files are a channel's recordings
// of a day and how long they are, which session a playback counts for, and the wording a
// person reads.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <vector>

#include "records/data/morning_report.h"
#include "recording/component/wav_files.h"

namespace {

using tirra::records::describeChannels;
using tirra::records::describeSessionDay;
using tirra::records::describeSpan;
using tirra::records::formatDuration;
using tirra::records::parseRecordingName;
using tirra::records::SessionDay;
using tirra::records::sessionHolding;
using tirra::records::wavLength;

// Fixed rather than today's date, because the file names and wording below spell the day out as
// text. Moving it means rewriting those strings; the offsets count from it too, so two days back
// is 2026-02-28.
const QDate kDay(2026, 3, 2);

// Names the station's recorder gives its files are read back as it wrote them.
TEST(MorningReportRecordings, TheRecordersOwnNamesReadBackAsWritten) {
  struct Case {
    const char* bird;
    const char* letter;
    QDateTime start;
    const char* birdBack;  // as the name holds it (characters a name cannot hold become '-')
  } cases[] = {
      {"b12", "a", QDateTime(kDay, QTime(9, 15, 0, 7)), "b12"},
      {"O'Neil", "c", QDateTime(kDay, QTime(23, 59, 59, 999)), "O'Neil"},
      {"bird_with_underscores", "j", QDateTime(kDay, QTime(0, 0, 0, 0)), "bird_with_underscores"},
      {"Björk", "b", QDateTime(kDay.addDays(-1), QTime(12, 0)), "Björk"},
      {"a/b", "d", QDateTime(kDay, QTime(1, 2, 3, 4)), "a-b"},
      {"", "e", QDateTime(kDay, QTime(1, 2, 3, 4)), "bird"},
  };
  for (const Case& c : cases) {
    // The name comes from the recorder's own function, so writer and parser are held together: a
    // change to the format on one side alone fails here. The underscores in a bird's name mean the
    // parser cannot simply split at the first one; letter, date and time have to be found from the
    // end.
    const QString name = tirra::rec::recordingFileName(c.bird, c.letter, c.start);
    const auto back = parseRecordingName(name);
    // An assertion, not an expectation, since the next lines dereference the result.
    ASSERT_TRUE(back.has_value()) << name.toStdString();
    EXPECT_EQ(back->bird, QString(c.birdBack)) << name.toStdString();
    EXPECT_EQ(back->letter, QString(c.letter)) << name.toStdString();
    EXPECT_EQ(back->start, c.start) << name.toStdString();
    // A second file of the same moment gets "_2": still the same recording's moment.
    const QString second = name.chopped(4) + "_2.wav";
    // Cutting the last four characters drops ".wav", so the first case becomes
    // "b12_a_2026-03-02_09-15-00-007_2.wav". The suffix must not be read as part of the time, nor
    // push the letter and date out of place.
    ASSERT_TRUE(parseRecordingName(second).has_value()) << second.toStdString();
    EXPECT_EQ(parseRecordingName(second)->start, c.start);
  }
}

TEST(MorningReportRecordings, FilesTheStationDidNotNameAreNotRecordings) {
  // Each name misses in one respect. The 30th of February and hour 25 have the right number of
  // digits, so matching the pattern is not enough: date and time must also be valid.
  for (const char* name : {"notes.txt", "b12_a_2026-03-02_09-15-00-000.wav.part", "song.wav",
                           "b12_a_2026-02-30_09-15-00-000.wav",   // no such day
                           "b12_a_2026-03-02_25-15-00-000.wav",   // no such hour
                           "b12_2026-03-02_09-15-00-000.wav",     // no letter
                           "b12_a_2026-03-02_09-15-00.wav"}) {    // no milliseconds
    EXPECT_FALSE(parseRecordingName(name).has_value()) << name;
  }
  // The extension's case does not matter (a folder copied through another system).
  EXPECT_TRUE(parseRecordingName("b12_a_2026-03-02_09-15-00-000.WAV").has_value());
}

// A WAV file of chunks: "RIFF", size, "WAVE", then each chunk as given.
QByteArray riff(const std::vector<std::pair<QByteArray, QByteArray>>& chunks, quint32 riffSize = 0) {
  QByteArray body = "WAVE";
  for (const auto& [id, data] : chunks) {
    body += id;
    char size[4];
    // The size field holds the unpadded length. A 7-byte chunk says 7 yet takes up 8 bytes, so a
    // reader that skips only 7 lands one byte before the next chunk's id.
    qToLittleEndian<quint32>(quint32(data.size()), size);
    // The explicit length of 4 matters: size fields contain zero bytes, and appending the array as
    // a C string would stop at the first of them.
    body += QByteArray(size, 4) + data;
    if (data.size() % 2 == 1) body += '\0';  // chunks are padded to even sizes
  }
  char size[4];
  qToLittleEndian<quint32>(riffSize ? riffSize : quint32(body.size()), size);
  return "RIFF" + QByteArray(size, 4) + body;
}

// The 16-byte body of a format chunk, little-endian throughout. align is the bytes of one frame
// over all channels: stereo at 24 bits gives 2 * 24 / 8 = 6, and at 48000 Hz the byte rate is
// 288000.
QByteArray fmt(quint16 format, quint16 channels, quint32 rate, quint16 bits) {
  QByteArray f(16, '\0');
  const quint16 align = channels * bits / 8;
  qToLittleEndian<quint16>(format, f.data());
  qToLittleEndian<quint16>(channels, f.data() + 2);
  qToLittleEndian<quint32>(rate, f.data() + 4);
  qToLittleEndian<quint32>(rate * align, f.data() + 8);
  qToLittleEndian<quint16>(align, f.data() + 12);
  qToLittleEndian<quint16>(bits, f.data() + 14);
  return f;
}

// A data chunk whose size field says `declared` while `present` bytes follow.
QByteArray withDataSize(QByteArray file, quint32 declared) {
  const int at = file.indexOf("data");
  qToLittleEndian<quint32>(declared, file.data() + at + 4);
  return file;
}

TEST(MorningReportRecordings, LengthComesFromTheHeaders) {
  QTemporaryDir dir;
  // What the station's own writer leaves: 44100 Hz, 16-bit mono.
  {
    tirra::rec::WavWriter w;
    ASSERT_TRUE(w.open(dir.filePath("station.wav")));
    // 66150 samples at 44100 per second make the 1.5 s expected below.
    const std::vector<std::int16_t> samples(66150, 1000);
    ASSERT_TRUE(w.write(samples.data(), samples.size()));
    ASSERT_TRUE(w.close());
  }
  EXPECT_DOUBLE_EQ(wavLength(dir.filePath("station.wav")).seconds, 1.5);
  // An empty problem is how wavLength says that the seconds can be relied on; the table below
  // compares both fields for the same reason.
  EXPECT_EQ(wavLength(dir.filePath("station.wav")).problem, QString());

  const QByteArray second16(88200, '\0');  // one second of 16-bit mono at 44.1 kHz
  // Seconds are sound bytes over byte rate: 72000 / 288000 = 0.25 for the stereo case. A declared
  // size of 0 or of ten seconds both give 1.0, because the bytes really present decide. An empty
  // data chunk is a valid length of 0, while a missing one is a problem. Cutting at 24 bytes
  // leaves 12 of file header, 8 of chunk header and only 4 of the 16 format bytes.
  struct Case {
    const char* what;
    QByteArray file;
    double seconds;
    const char* problem;  // empty: a length is expected
  } cases[] = {
      {"plain", riff({{"fmt ", fmt(1, 1, 44100, 16)}, {"data", second16}}), 1.0, ""},
      {"a LIST chunk of odd size before the sound",
       riff({{"fmt ", fmt(1, 1, 44100, 16)}, {"LIST", QByteArray(7, 'x')}, {"data", second16}}), 1.0, ""},
      {"stereo 48 kHz 24-bit", riff({{"fmt ", fmt(1, 2, 48000, 24)}, {"data", QByteArray(48000 * 6 / 4, '\0')}}), 0.25,
       ""},
      {"32-bit float", riff({{"fmt ", fmt(3, 1, 44100, 32)}, {"data", QByteArray(44100 * 4 * 2, '\0')}}), 2.0, ""},
      {"the sound before the format", riff({{"data", second16}, {"fmt ", fmt(1, 1, 44100, 16)}}), 1.0, ""},
      {"a header never finished (sizes 0)",
       withDataSize(riff({{"fmt ", fmt(1, 1, 44100, 16)}, {"data", second16}}), 0), 1.0, ""},
      {"cut short: announces more than it holds",
       withDataSize(riff({{"fmt ", fmt(1, 1, 44100, 16)}, {"data", second16}}), 88200 * 10), 1.0, ""},
      {"no sound at all", riff({{"fmt ", fmt(1, 1, 44100, 16)}, {"data", {}}}), 0.0, ""},
      {"empty file", {}, 0, "not a WAV file"},
      {"another kind of file", QByteArray("ID3\x03 an mp3 file, not a wav"), 0, "not a WAV file"},
      {"no format chunk", riff({{"data", second16}}), 0, "no sound format in its header"},
      {"no data chunk", riff({{"fmt ", fmt(1, 1, 44100, 16)}}), 0, "no sound in it (no data chunk)"},
      {"header cut inside the format", riff({{"fmt ", fmt(1, 1, 44100, 16)}}).left(24), 0,
       "no sound format in its header"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString path = dir.filePath(QString("case%1.wav").arg(++n));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.file);
    // Closing flushes the buffered bytes to disk; wavLength opens the path on its own and could
    // otherwise see a shorter file.
    f.close();
    const auto length = wavLength(path);
    EXPECT_EQ(length.problem, QString(c.problem)) << c.what;
    EXPECT_DOUBLE_EQ(length.seconds, c.seconds) << c.what;
  }
  // Only the beginning is compared, so the rest of the message is left open here.
  EXPECT_TRUE(wavLength(dir.filePath("nothing-here.wav")).problem.startsWith("cannot be read"));
}

TEST(MorningReportSessions, APlaybackCountsForTheSessionWhoseWindowHoldsIt) {
  auto window = [](int sh, int sm, int eh, int em, bool enabled = true) {
    SessionRecord s;
    s.enabled = enabled;
    s.startHour = sh;
    s.startMinute = sm;
    s.endHour = eh;
    s.endMinute = em;
    return s;
  };
  const SessionRecord morning = window(9, 0, 12, 0);
  const SessionRecord afternoon = window(13, 30, 16, 0);
  // The end is earlier than the start, so this window runs over midnight: a time is inside when it
  // is at or after 22:00 or before 02:30.
  const SessionRecord night = window(22, 0, 2, 30);
  const SessionRecord wide = window(8, 0, 20, 0);
  // Equal start and end mean an empty window, not a whole day.
  const SessionRecord never = window(10, 0, 10, 0);
  // Hour 24 is accepted as an end, which lets a window include 23:59 although its end is itself
  // outside.
  const SessionRecord toMidnight = window(20, 0, 24, 0);
  const SessionRecord switchedOff = window(9, 0, 12, 0, false);
  // expected is 0 for the first session, 1 for the second and -1 for neither. Start minutes belong
  // to a window and end minutes do not, so 11:59 is in the morning and 12:00 is in nothing. Where
  // both windows hold the time the first wins, so a playback is counted once.
  struct Case {
    const char* what;
    SessionRecord first, second;
    int hour, minute;
    int expected;
  } cases[] = {
      {"before the first", morning, afternoon, 8, 59, -1},
      {"the first's start", morning, afternoon, 9, 0, 0},
      {"the first's last minute", morning, afternoon, 11, 59, 0},
      {"the first's end is outside it", morning, afternoon, 12, 0, -1},
      {"between the two", morning, afternoon, 13, 29, -1},
      {"the second's start", morning, afternoon, 13, 30, 1},
      {"the second's last minute", morning, afternoon, 15, 59, 1},
      {"after both", morning, afternoon, 16, 0, -1},
      {"overnight, before midnight", afternoon, night, 23, 15, 1},
      {"overnight, after midnight", afternoon, night, 2, 29, 1},
      {"overnight, its end", afternoon, night, 2, 30, -1},
      {"both hold it: the first", wide, morning, 10, 0, 0},
      {"only the second of two overlapping", morning, wide, 19, 0, 1},
      {"a window of no length holds nothing", never, never, 10, 0, -1},
      {"to midnight: 23:59", afternoon, toMidnight, 23, 59, 1},
      {"a switched-off session's window still holds its time", switchedOff, afternoon, 10, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sessionHolding(c.first, c.second, c.hour, c.minute), c.expected) << c.what;
}

TEST(MorningReportWording, DurationsReadAsAPersonSaysThem) {
  // Rounding comes before the choice of unit. 59.96 rounds to 60.0 and must read "1 min 00 s", not
  // "60.0 s"; 3599.6 likewise becomes an hour. From an hour on, seconds are rounded into the
  // minutes, so 2 h 3 min 29 s stays at 03 and 31 s moves to 04. Hours run on past 24, and a
  // negative length reads as nothing.
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "0 s"},          {-3, "0 s"},           {0.5, "0.5 s"},           {4.24, "4.2 s"},
      {59.9, "59.9 s"},    {59.96, "1 min 00 s"}, {62.2, "1 min 02 s"},     {605, "10 min 05 s"},
      {3599.4, "59 min 59 s"}, {3599.6, "1 h 00 min"}, {3600 * 2 + 3 * 60 + 29, "2 h 03 min"},
      {3600 * 2 + 3 * 60 + 31, "2 h 04 min"}, {3600 * 26, "26 h 00 min"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatDuration(c.seconds), QString(c.text)) << c.seconds;
}

TEST(MorningReportWording, ASessionsDayAgainstItsQuota) {
  auto day = [](bool enabled, bool quotaOn, int quota, int played) {
    SessionDay d;
    d.session.enabled = enabled;
    d.session.quotaEnabled = quotaOn;
    d.session.quota = quota;
    d.playbacks = played;
    return d;
  };
  // With a quota the noun follows the quota's number ("1 of 1 playback"), without one the count's.
  // Reaching the quota and passing it are worded apart: 53 of 50 is 3 over. A session that is off
  // does not mention its quota, but playbacks in its window are still told.
  struct Case {
    SessionDay day;
    const char* text;
  } cases[] = {
      {day(true, true, 50, 37), "37 of 50 playbacks"},
      {day(true, true, 50, 0), "0 of 50 playbacks"},
      {day(true, true, 50, 50), "50 of 50 playbacks, quota reached"},
      {day(true, true, 50, 53), "53 of 50 playbacks, 3 over the quota"},
      {day(true, true, 1, 1), "1 of 1 playback, quota reached"},
      {day(true, true, 0, 2), "2 of 0 playbacks, 2 over the quota"},
      {day(true, false, 50, 12), "12 playbacks, no quota"},
      {day(true, false, 50, 1), "1 playback, no quota"},
      {day(false, true, 50, 0), "off"},
      {day(false, true, 50, 3), "off, yet 3 playbacks in its window"},
      {day(false, false, 0, 1), "off, yet 1 playback in its window"},
  };
  for (const Case& c : cases) EXPECT_EQ(describeSessionDay(c.day), QString(c.text)) << c.text;
}

TEST(MorningReportWording, WhenAConditionWasOpenSeenFromTheDay) {
  auto at = [](int dayOffset, int h, int m) { return QDateTime(kDay.addDays(dayOffset), QTime(h, m)); };
  // A null end means the condition is still open. Each end of the span carries its date only when
  // it is not on the day reported, so the same 22:00 reads with "2026-03-01" when it lies on the
  // evening before.
  struct Case {
    QDateTime began, ended;
    const char* text;
  } cases[] = {
      {at(0, 9, 12), at(0, 11, 40), "09:12 \u2013 11:40"},
      {at(0, 9, 12), {}, "since 09:12, still open"},
      {at(-1, 22, 0), {}, "since 2026-03-01 22:00, still open"},
      {at(-1, 22, 0), at(0, 3, 10), "2026-03-01 22:00 \u2013 03:10"},
      {at(0, 23, 10), at(1, 1, 0), "23:10 \u2013 2026-03-03 01:00"},
      {at(-2, 8, 0), at(2, 8, 0), "2026-02-28 08:00 \u2013 2026-03-04 08:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(describeSpan(c.began, c.ended, kDay), QString(c.text)) << c.text;
}

TEST(MorningReportWording, ChannelNumbersReadAsAList) {
  // Three or more numbers in a row shrink to "7 to 10", while a pair stays "3 and 4". The last
  // item, single number or run, is joined with "and", the earlier ones with commas.
  struct Case {
    QVector<int> channels;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{3}, "3"},
      {{3, 5}, "3 and 5"},
      {{3, 4}, "3 and 4"},
      {{2, 5, 7, 8, 9, 10}, "2, 5 and 7 to 10"},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "1 to 10"},
      {{4, 6, 7, 8, 9, 10}, "4 and 6 to 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(describeChannels(c.channels), QString(c.text)) << c.text;
}

}  // namespace
