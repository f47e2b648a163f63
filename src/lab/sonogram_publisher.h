#pragma once
// A kept recording's sonogram for the lab view: a small PNG, written with the station, the
// channel, the bird and the file's name to the station's own table `station_sonograms`,
// where each channel keeps its newest few (tirra::lab::kSonogramsPerChannel). Run off the
// window's thread; a picture the server does not take is lost, not kept for later.
#include <QByteArray>
#include <QString>

#include "persistence/dataaccess.h"

namespace tirra::lab {

// The published picture's size in pixels.
inline constexpr int kSonogramWidth = 320;
inline constexpr int kSonogramHeight = 100;

struct SonogramToPublish {
  tirra::db::ServerLogin login;  // the station's, with its current database
  QString station;
  int channel = 0;  // 1..10
  QString bird;
  QString keptAt;  // yyyy-MM-dd HH:mm:ss
  QString file;    // the kept recording, a local path
};

// The recording's sonogram as a PNG of kSonogramWidth x kSonogramHeight; empty, with the
// reason in why, when the file cannot be read.
QByteArray sonogramPng(const QString& file, QString& why);

// Makes the picture and writes it (the table made where missing), then removes the
// channel's older ones beyond the newest kSonogramsPerChannel. Empty when done, else why
// not. Any thread; a connection of its own.
QString publishSonogram(const SonogramToPublish& s);

}  // namespace tirra::lab
