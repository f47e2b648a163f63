/*
 * Builds the JSON of one bird's page and fetches single sonogram images, straight from the
 * database on each call. birdJson() takes the date from the server, derives the range of days from
 * it, then fills one JSON object in three steps: hourly counts, the channel's sessions, and the
 * list of sonograms. That list carries ids only, and sonogramPng() turns such an id into the image
 * in a later call. Both look up which tables exist before they query them, so a missing table
 * shapes the answer instead of raising an error.
 */
#include "labview/bird_view.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "labview/sql_text.h"
#include "persistence/statements.h"
#include "records/data/activity.h"
#include "training/rules/session_schedule.h"
#include "training/rules/stored_session.h"

namespace tirra::labview {

namespace {

// The tables of the database: the lab's may lack the ones the stations make when they
// first need them.
QSet<QString> tablesOf(tirra::db::Connection& conn) {
  // The list is read anew on each call, so a table that a station creates while the program runs
  // is found at the next request. Names must match exactly, letter case included.
  tirra::db::Query q(conn);
  q.open(QStringLiteral("SHOW TABLES"));
  QSet<QString> names;
  for (q.first(); !q.eof(); q.next()) names.insert(q.firstColumn());
  return names;
}

// A number outside 0 to 3 is shown rather than hidden: 7 becomes "control 7".
QString controlText(int control) {
  switch (control) {
    case 0:
      return QStringLiteral("passive");
    case 1:
      return QStringLiteral("key 1");
    case 2:
      return QStringLiteral("key 2");
    case 3:
      return QStringLiteral("either key");
    default:
      return QStringLiteral("control %1").arg(control);
  }
}

QJsonArray series(const QVector<int>& v) {
  QJsonArray a;
  for (int n : v) a.append(n);
  return a;
}

}  // namespace

QByteArray birdJson(tirra::db::Connection& conn, const BirdRequest& r) {
  tirra::db::Query clock(conn);
  // Date and time come from one statement, so lastDay and serverTime cannot fall on different
  // sides of midnight, and this machine's clock plays no part.
  clock.open(QStringLiteral("SELECT CURDATE(), NOW()"));
  const QDate today = clock.value(0).toDate();
  // A request outside the range is pulled to its nearest end instead of being refused: 0 becomes 1
  // and 500 becomes 60. The answer's "days" holds the clamped value, which may differ from what
  // was asked.
  const int days = std::clamp(r.days, 1, kMaxDays);
  // Today counts as one of the days, hence the 1: with 7 days and today the 10th, the first day is
  // the 4th.
  const QDate first = today.addDays(1 - days);

  const QSet<QString> tables = tablesOf(conn);
  QVector<tirra::records::HourCount> counts;
  if (tables.contains(QStringLiteral("key_pecks"))) counts = tirra::records::readHourCounts(conn, first, today);
  // key_pecks keeps at most 16 characters of a bird's name.
  const QStringList names{r.bird};
  auto model = tirra::records::buildActivity(counts, names, today, days, 0, 0);
  int index = model.indexOf(r.bird);
  // The cut name is tried only when the full one has no entry or no counts at all. A name of 20
  // characters is then looked up by its first 16; up to 16 characters the cut would give the same
  // name again. If the cut name has no entry either, index stays as it was.
  if ((index < 0 || model.birds[index].totalPecks + model.birds[index].totalPlaybacks == 0) && r.bird.size() > 16) {
    const int cut = model.indexOf(r.bird.left(16));
    if (cut >= 0) index = cut;
  }
  QJsonObject o{{"station", r.station},
                {"channel", r.channel},
                {"bird", r.bird},
                {"days", days},
                {"firstDay", first.toString(Qt::ISODate)},
                {"lastDay", today.toString(Qt::ISODate)},
                {"serverTime", dateTimeText(clock.value(1))}};
  // An empty bird name takes the zero branch even if the model has an entry for it.
  if (index >= 0 && !r.bird.isEmpty()) {
    const auto& b = model.birds[index];
    o["pecks"] = series(b.pecks);
    o["playbacks"] = series(b.playbacks);
    o["totalPecks"] = b.totalPecks;
    o["totalPlaybacks"] = b.totalPlaybacks;
  } else {
    // Without counts the page still gets full-length series, one zero per hour: 7 days give 168
    // entries.
    o["pecks"] = series(QVector<int>(days * 24, 0));
    o["playbacks"] = series(QVector<int>(days * 24, 0));
    o["totalPecks"] = 0;
    o["totalPlaybacks"] = 0;
  }

  // Channel c's sessions are rows 2c-1 and 2c of `sessions` in key order, as the station
  // loads them.
  QJsonArray sessions;
  if (tables.contains(QStringLiteral("sessions"))) {
    tirra::db::Query q(conn);
    // The placeholder is an offset counted from 0: channel 1 skips no rows, channel 3 skips 4 and
    // reads the fifth and sixth. ORDER BY is what makes a position mean a channel, so it must
    // stay.
    q.open(QStringLiteral("SELECT `enabled`, `start_hour`, `start_min`, `end_hour`, `end_min`, "
                          "`enable_quota`, `quota`, `operant` FROM `sessions` "
                          "ORDER BY `session_ID` LIMIT ?, 2"),
           {2 * (r.channel - 1)});
    // The session number is the row's place in this result, 1 or 2, not its key in the table.
    int number = 1;
    for (q.first(); !q.eof(); q.next(), ++number) {
      SessionRecord s;
      s.enabled = q.value(0).toInt() != 0;
      s.startHour = q.value(1).toInt();
      s.startMinute = q.value(2).toInt();
      s.endHour = q.value(3).toInt();
      s.endMinute = q.value(4).toInt();
      s.quotaEnabled = q.value(5).toInt() != 0;
      s.quota = q.value(6).toInt();
      s.control = q.value(7).toInt();
      // This must come before the record is described and copied out, so that the window, quota
      // and trigger shown are the sanitized values and not the raw columns.
      tirra::training::sanitizeLoaded(s);
      sessions.append(QJsonObject{{"session", number},
                                  {"enabled", s.enabled},
                                  {"window", QString::fromStdString(tirra::training::describeWindow(s))},
                                  {"quotaEnabled", s.quotaEnabled},
                                  {"quota", s.quota},
                                  {"trigger", controlText(s.control)}});
    }
  } else {
    // The flag tells a missing table from one with no rows for this channel; "sessions" is an
    // empty array in both cases.
    o["sessionsTableMissing"] = true;
  }
  o["sessions"] = sessions;

  QJsonArray sonograms;
  if (tables.contains(QStringLiteral("station_sonograms"))) {
    tirra::db::Query q(conn);
    // The id settles the order of recordings kept at the same time. The image column is left out
    // to keep this answer small.
    q.open(QStringLiteral("SELECT `id`, `kept_at`, `file_name`, `bird` FROM `station_sonograms` "
                          "WHERE `station` = ? AND `channel` = ? ORDER BY `kept_at` DESC, `id` DESC "
                          "LIMIT 10"),
           {r.station, r.channel});
    for (q.first(); !q.eof(); q.next())
      sonograms.append(QJsonObject{{"id", q.value(0).toLongLong()},
                                   {"keptAt", dateTimeText(q.value(1))},
                                   {"fileName", q.value(2).toString()},
                                   {"bird", q.value(3).toString()}});
  }
  o["sonograms"] = sonograms;
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<QByteArray> sonogramPng(tirra::db::Connection& conn, qint64 id) {
  if (!tablesOf(conn).contains(QStringLiteral("station_sonograms"))) return std::nullopt;
  tirra::db::Query q(conn);
  q.open(QStringLiteral("SELECT `png` FROM `station_sonograms` WHERE `id` = ?"), {id});
  // No row gives nullopt, while a row whose image is NULL or empty gives an empty byte array, so a
  // caller can tell the two apart.
  if (q.recordCount() == 0) return std::nullopt;
  q.first();
  return q.value(0).toByteArray();
}

}  // namespace tirra::labview
