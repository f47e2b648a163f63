#pragma once
// Activity at a glance: for each bird, its pecks and playbacks per hour over the last
// days. The server counts (GROUP BY bird, day, hour, peck or playback), so a year of
// rows costs one short answer; the model is plain data the view paints and tests read.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include "persistence/dataaccess.h"

namespace tirra::records {

// One group the server counted.
struct HourCount {
  QString bird;
  QDate date;
  int hour = 0;
  bool peck = false;  // a "keypeck event" row; every other row is a playback
  int count = 0;
};

// The counts of the days firstDay..lastDay (both included).
QVector<HourCount> readHourCounts(tirra::db::Connection& conn, const QDate& firstDay, const QDate& lastDay);

struct BirdActivity {
  QString bird;
  int channel = 0;            // 1..10; 0 for a bird no channel carries now
  QVector<int> pecks;         // days*24 hours, oldest first: index day*24 + hour
  QVector<int> playbacks;
  int totalPecks = 0;
  int totalPlaybacks = 0;
};

struct ActivityModel {
  QDate firstDay;
  int days = 0;
  int lightsOn = 0;   // hour the lights go on
  int lightsOff = 0;  // hour they go off
  QVector<BirdActivity> birds;  // channel birds in channel order, then the others by name
  int maxPerHour = 0;           // the largest count of one hour (pecks or playbacks)

  // The hour's counts of a bird (zero for hours outside the days shown).
  int pecksAt(int bird, const QDate& date, int hour) const;
  int playbacksAt(int bird, const QDate& date, int hour) const;
  int indexOf(const QString& bird) const;  // -1 when the bird is not shown
  bool lit(int hour) const;               // inside the light period
};

// channelBirds: the bird on each channel, channel 1 first (empty: none). Rows of the
// days outside firstDay..firstDay+days-1 are left out.
ActivityModel buildActivity(const QVector<HourCount>& counts, const QStringList& channelBirds, const QDate& lastDay,
                            int days, int lightsOn, int lightsOff);

}  // namespace tirra::records
