/*
 * Turns the key_pecks table into hourly counts for each bird. readHourCounts lets the server do
 * the grouping, and buildActivity spreads the groups over one zero-filled series of hours per
 * bird. Writing and reading both go through slot, so they agree on where an hour lies. The model
 * must have its first day and day count set before slot can place anything.
 */
#include "records/data/activity.h"

#include <algorithm>

#include "training/rules/session_schedule.h"

namespace tirra::records {

QVector<HourCount> readHourCounts(tirra::db::Connection& conn, const QDate& firstDay, const QDate& lastDay) {
  tirra::db::Query q(conn);
  q.open(
      "SELECT `bird_ID`, `date`, HOUR(`time`) AS h, (`song_played` = 'keypeck event') AS peck, COUNT(*) "
      "FROM `key_pecks` WHERE `date` BETWEEN ? AND ? GROUP BY `bird_ID`, `date`, h, peck",
      {firstDay, lastDay});
  QVector<HourCount> out;
  out.reserve(q.recordCount());
  for (q.first(); !q.eof(); q.next()) {
    HourCount c;
    c.bird = q.value(0).toString();
    c.date = q.value(1).toDate();
    c.hour = q.value(2).toInt();
    c.peck = q.value(3).toInt() != 0;
    c.count = q.value(4).toInt();
    out << c;
  }
  return out;
}

int ActivityModel::indexOf(const QString& bird) const {
  for (int i = 0; i < birds.size(); ++i)
    if (birds[i].bird == bird) return i;
  return -1;
}

namespace {
// Gives the place of an hour in a series, or -1 outside the days shown: with 7 days from 4 June,
// 10 June at 5 h is 6*24 + 5 = 149.
int slot(const ActivityModel& m, const QDate& date, int hour) {
  const qint64 day = m.firstDay.daysTo(date);
  if (day < 0 || day >= m.days || hour < 0 || hour > 23) return -1;
  return int(day) * 24 + hour;
}
}  // namespace

// Only the date and hour are checked; bird must be a valid index into birds, so not the -1 of
// indexOf.
int ActivityModel::pecksAt(int bird, const QDate& date, int hour) const {
  const int s = slot(*this, date, hour);
  return s < 0 ? 0 : birds[bird].pecks[s];
}

int ActivityModel::playbacksAt(int bird, const QDate& date, int hour) const {
  const int s = slot(*this, date, hour);
  return s < 0 ? 0 : birds[bird].playbacks[s];
}

bool ActivityModel::lit(int hour) const { return !tirra::training::nightTime(hour, lightsOn, lightsOff); }

ActivityModel buildActivity(const QVector<HourCount>& counts, const QStringList& channelBirds, const QDate& lastDay,
                            int days, int lightsOn, int lightsOff) {
  ActivityModel m;
  m.days = std::max(days, 1);
  m.firstDay = lastDay.addDays(1 - m.days);
  m.lightsOn = lightsOn;
  m.lightsOff = lightsOff;
  auto add = [&](const QString& bird, int channel) {
    BirdActivity b;
    b.bird = bird;
    b.channel = channel;
    b.pecks.fill(0, m.days * 24);
    b.playbacks.fill(0, m.days * 24);
    m.birds << b;
  };
  // A bird on two channels gets one entry, under the lower channel number.
  for (int c = 0; c < channelBirds.size(); ++c)
    if (!channelBirds[c].isEmpty() && m.indexOf(channelBirds[c]) < 0) add(channelBirds[c], c + 1);
  // Birds the table knows but no channel carries now: shown after the channels.
  QStringList others;
  // Runs before the dates are checked, so a bird whose counts all lie outside the days is still
  // listed, with zeros.
  for (const HourCount& c : counts)
    if (m.indexOf(c.bird) < 0 && !others.contains(c.bird)) others << c.bird;
  others.sort();
  for (const QString& bird : others) add(bird, 0);

  for (const HourCount& c : counts) {
    const int s = slot(m, c.date, c.hour);
    if (s < 0) continue;
    // The lookup can't fail, since the loops above gave each counted bird an entry.
    BirdActivity& b = m.birds[m.indexOf(c.bird)];
    QVector<int>& series = c.peck ? b.pecks : b.playbacks;
    series[s] += c.count;
    (c.peck ? b.totalPecks : b.totalPlaybacks) += c.count;
    // Taken after adding, so groups that share an hour count together.
    m.maxPerHour = std::max(m.maxPerHour, series[s]);
  }
  return m;
}

}  // namespace tirra::records
